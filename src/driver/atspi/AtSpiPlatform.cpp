#include "AtSpiPlatform.h"

#include "AtSpiActions.h"
#include "AtSpiChildren.h"
#include "AtSpiElement.h"
#include "AtSpiRoles.h"
#include "ax/Names.h"

#include <QDBusArgument>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>

namespace ax {

using atspi::Bus;
using atspi::Ref;

namespace {

const Ref registryRoot{QStringLiteral("org.a11y.atspi.Registry"),
                       QStringLiteral("/org/a11y/atspi/accessible/root")};
// Asked for the process behind a bus name, which works even while the application itself hangs.
const Ref busDaemon{QStringLiteral("org.freedesktop.DBus"),
                    QStringLiteral("/org/freedesktop/DBus")};

enum Need : unsigned {
    needRole = 1,
    needName = 2,
    needDescription = 4,
    needChildren = 8,
    needStates = 16,
    needRows = 32,   // the children read whole: a table's rows
    needActions = 64 // the action names (GetActions, then each one's GetName)
};

unsigned needsOf(const QString& attribute) {
    static const QHash<QString, unsigned> needs{
        {attr::role, needRole},
        {attr::title, needName},
        {attr::value, needRole | needName},
        {attr::identifier, needDescription},
        {attr::description, needDescription},
        {attr::enabled, needStates},
        {attr::children, needChildren},
        {attr::rows, needRole | needChildren | needRows},
        {attr::selectedRows, needRole | needChildren | needRows},
        {attr::actionNames, needActions},
        {attr::windows, needRole | needChildren},
        {attr::focusedWindow, needRole | needChildren},
        {attr::mainWindow, needRole | needChildren},
        {attr::sheets, needRole | needChildren},
        {attr::document, needRole | needChildren},
        {attr::closeButton, needRole | needChildren},
    };
    return needs.value(attribute, 0);
}

QDBusMessage roleRequest(const Ref& ref) {
    return Bus::request(ref, atspi::accessibleInterface, QStringLiteral("GetRole"));
}
QDBusMessage stateRequest(const Ref& ref) {
    return Bus::request(ref, atspi::accessibleInterface, QStringLiteral("GetState"));
}
QDBusMessage childrenRequest(const Ref& ref) {
    return Bus::request(ref, atspi::accessibleInterface, QStringLiteral("GetChildren"));
}
QDBusMessage childCountRequest(const Ref& ref) {
    return Bus::property(ref, atspi::accessibleInterface, QStringLiteral("ChildCount"));
}
QDBusMessage nameRequest(const Ref& ref) {
    return Bus::property(ref, atspi::accessibleInterface, QStringLiteral("Name"));
}
QDBusMessage descriptionRequest(const Ref& ref) {
    return Bus::property(ref, atspi::accessibleInterface, QStringLiteral("Description"));
}

// The same question put to each object, the requests in flight together; a reply per object.
std::vector<QDBusMessage> askEach(Bus& bus, const std::vector<Ref>& refs,
                                  QDBusMessage (*request)(const Ref&),
                                  const QDeadlineTimer& deadline) {
    std::vector<QDBusMessage> requests;
    requests.reserve(refs.size());
    for (const Ref& ref : refs)
        requests.push_back(request(ref));
    // Callers pair reply i with refs[i], so the requests follow the order of refs with none left
    // out.
    return bus.callAll(requests, deadline);
}

// The value stays default, so callers must look at the code first.
Reading failed(ErrorCode code) {
    return {code, {}};
}

// A text that is empty reads as no value, as an unset string attribute does.
Reading textOf(const atspi::Decoded<QString>& text, bool emptyIsNoValue) {
    if (!text.ok())
        return failed(text.code);
    // Titles and name-like values pass false and keep an empty string as a success; descriptions
    // pass true and read as errorNoValue.
    if (text.value.isEmpty() && emptyIsNoValue)
        return failed(errorNoValue);
    return {success, text.value};
}

// What a failed request says about its object: every accessible object answers the Accessible
// interface, so one that does not may have vanished.
bool mayBeGone(ErrorCode code) {
    // errorCannotComplete is left out: a time-out does not tell whether the object still exists,
    // so it stays a time-out.
    return code == errorAttributeUnsupported || code == errorInvalidElement;
}

} // namespace

struct AtSpiPlatform::Facts {
    unsigned asked = 0;
    atspi::Decoded<std::uint32_t> role;
    atspi::Decoded<QString> name, description;
    atspi::Decoded<std::int32_t> childCount;
    atspi::Decoded<std::vector<Ref>> children; // read after the count
    atspi::Decoded<std::uint64_t> states;
    QDBusMessage actionsReply;
    atspi::Decoded<QStringList> actions; // read after the list of actions
    // Set by settle() alone; it stays false for an object that raised no doubt.
    bool defunct = false;

    ErrorCode code(unsigned bit) const {
        switch (bit) {
        case needActions:
            return actions.code == errorAttributeUnsupported ? success : actions.code;
        case needRole:
            return role.code;
        case needName:
            return name.code;
        case needDescription:
            return description.code;
        case needChildren:
            return childCount.ok() ? children.code : childCount.code;
        default:
            return states.code;
        }
    }
};

AtSpiPlatform::AtSpiPlatform() = default;
AtSpiPlatform::~AtSpiPlatform() = default;

// The identifier is compared as it stands with the name an application gives on the bus.
QString AtSpiPlatform::applicationName(const QString& bundleID) {
    return bundleID;
}

// ---- trust and applications -----------------------------------------------------------------

bool AtSpiPlatform::isProcessTrusted() {
    // No answer about the switch counts as not trusted.
    return bus_.isEnabled().value_or(false);
}

void AtSpiPlatform::promptForTrust() {
    // Sets the switch itself and does not report the outcome; isProcessTrusted() reads it back.
    bus_.setEnabled(true);
}

// The registry's children are the applications; the bus daemon knows their processes. An
// application's name is asked once per bus name (unique names are not reused on one
// connection), so that a hung application is still found, as a running process is, and its
// requests time out later.
std::vector<AtSpiPlatform::Application>
AtSpiPlatform::applications(bool withNames, const QDeadlineTimer& deadline) {
    const auto refs = atspi::decodeChildren(bus_.call(childrenRequest(registryRoot), deadline));
    if (!refs.ok())
        return {};
    const std::uint64_t generation = bus_.generation();
    QHash<QString, QString> known;
    {
        std::lock_guard lock(namesMutex_);
        if (namesGeneration_ != generation) {
            names_.clear();
            matched_.clear();
            namesGeneration_ = generation;
        }
        for (const Ref& ref : refs.value)
            if (names_.contains(ref.service))
                known.insert(ref.service, names_.value(ref.service));
    }
    std::vector<QDBusMessage> requests;
    std::vector<std::size_t> asked;
    for (const Ref& ref : refs.value)
        requests.push_back(Bus::request(busDaemon, QStringLiteral("org.freedesktop.DBus"),
                                        QStringLiteral("GetConnectionUnixProcessID"),
                                        {ref.service}));
    for (std::size_t i = 0; withNames && i < refs.value.size(); ++i)
        if (!known.contains(refs.value[i].service)) {
            requests.push_back(nameRequest(refs.value[i]));
            asked.push_back(i);
        }
    const std::vector<QDBusMessage> replies = bus_.callAll(requests, deadline);
    const std::size_t count = refs.value.size();
    std::vector<std::int32_t> silent;
    for (std::size_t k = 0; k < asked.size(); ++k) {
        if (const auto name = atspi::decodeText(replies[count + k]); name.ok())
            known.insert(refs.value[asked[k]].service, name.value);
        else if (const auto pid = atspi::decodePid(replies[asked[k]]);
                 pid.ok() && atspi::codeOf(replies[count + k]) == errorCannotComplete)
            silent.push_back(pid.value);
    }
    std::vector<Application> found;
    for (std::size_t i = 0; i < count; ++i) {
        const auto pid = atspi::decodePid(replies[i]);
        found.push_back(
            {refs.value[i], pid.ok() ? pid.value : 0, known.value(refs.value[i].service)});
    }
    if (withNames) {
        std::lock_guard lock(namesMutex_);
        if (namesGeneration_ == generation)
            names_ = std::move(known); // only the applications registered now
        silent_ = std::move(silent);
    }
    return found;
}

std::vector<std::int32_t> AtSpiPlatform::runningApplications(const QString& bundleID) {
    const std::vector<Application> apps = applications(true, bus_.deadline());
    std::vector<std::int32_t> pids;
    QHash<std::int32_t, Ref> matched;
    for (const Application& app : apps)
        if (app.name == applicationName(bundleID) && app.pid > 0) {
            pids.push_back(app.pid);
            // A process with several matching entries is remembered by its first, the one
            // applicationElement() will prefer.
            if (!matched.contains(app.pid))
                matched.insert(app.pid, app.ref);
        }
    std::lock_guard lock(namesMutex_);
    // Merged, not replaced, so matches found for other identifiers stay usable; a new match for
    // the same pid takes over.
    for (auto it = matched.cbegin(); it != matched.cend(); ++it)
        matched_.insert(it.key(), it.value());
    return pids;
}

std::vector<std::int32_t> AtSpiPlatform::silentApplications() {
    std::lock_guard lock(namesMutex_);
    return silent_;
}

// The entry found for the bundle identifier with this pid (a process may register more than
// one), else the first with the pid. An application that has gone gives a handle that answers
// errorInvalidElement.
Element AtSpiPlatform::applicationElement(std::int32_t pid) {
    // Names are not needed to find a pid, so no application has to answer for itself here.
    const std::vector<Application> apps = applications(false, bus_.deadline());
    Ref matched;
    {
        std::lock_guard lock(namesMutex_);
        matched = matched_.value(pid);
    }
    const auto entry = [&](bool onlyMatched) {
        return std::find_if(apps.begin(), apps.end(), [&](const Application& app) {
            return app.pid == pid && (!onlyMatched || app.ref == matched);
        });
    };
    // The remembered reference comes first, so a process with several entries yields the one whose
    // name matched. When that entry is no longer registered, or none was remembered, the pid alone
    // decides.
    auto found = entry(true);
    if (found == apps.end())
        found = entry(false);
    return atspi::elementOf(this, found == apps.end() ? Ref{} : found->ref);
}

// The Application interface's Version is the toolkit's (Qt answers qVersion(), whatever the
// application's own version is), and AT-SPI has nothing else that tells it.
ErrorCode AtSpiPlatform::applicationVersion(std::int32_t, QString&) {
    return errorNotImplemented;
}

// One time-out for every request of every element: the driver sets the same on every
// application it reaches, so each application's requests return within its time-out.
void AtSpiPlatform::setMessagingTimeout(const Element&, double seconds) {
    bus_.setTimeout(seconds);
}

// Asks the bus daemon and not the object, so the application need not respond. `pid` is written
// only on success.
ErrorCode AtSpiPlatform::pid(const Element& element, std::int32_t& pid) {
    const Ref ref = atspi::refOf(this, element);
    if (ref.isNull())
        return errorInvalidElement;
    const auto found = atspi::decodePid(
        bus_.call(Bus::request(busDaemon, QStringLiteral("org.freedesktop.DBus"),
                               QStringLiteral("GetConnectionUnixProcessID"), {ref.service}),
                  bus_.deadline()));
    // No attribute was asked for, so a refusal that decodes as errorAttributeUnsupported is
    // reported as a general failure.
    if (!found.ok())
        return found.code == errorAttributeUnsupported ? errorFailure : found.code;
    pid = found.value;
    return success;
}

// ---- reading ----------------------------------------------------------------------------------

unsigned AtSpiPlatform::needsOfAll(const QStringList& attributes) {
    // Unknown attributes add nothing, so a list of only those gives 0 and causes no request.
    unsigned needs = 0;
    for (const QString& attribute : attributes)
        needs |= needsOf(attribute);
    return needs;
}

const AtSpiPlatform::Question AtSpiPlatform::questions[] = {
    {needRole, roleRequest,
     [](Facts& facts, const QDBusMessage& reply) { facts.role = atspi::decodeRole(reply); }},
    {needName, nameRequest,
     [](Facts& facts, const QDBusMessage& reply) { facts.name = atspi::decodeText(reply); }},
    {needDescription, descriptionRequest,
     [](Facts& facts, const QDBusMessage& reply) { facts.description = atspi::decodeText(reply); }},
    {needChildren, childCountRequest,
     [](Facts& facts, const QDBusMessage& reply) { facts.childCount = atspi::decodeCount(reply); }},
    {needStates, stateRequest,
     [](Facts& facts, const QDBusMessage& reply) {
         facts.states = atspi::decodeStates(reply);
         settle(facts, reply);
     }},
    {needActions, atspi::actionsRequest,
     [](Facts& facts, const QDBusMessage& reply) { facts.actionsReply = reply; }},
};

void AtSpiPlatform::appendRequests(const Ref& ref, unsigned needs,
                                   std::vector<QDBusMessage>& requests) {
    for (const Question& question : questions)
        if (needs & question.need)
            requests.push_back(question.request(ref));
}

// The replies to appendRequests(), in its order.
AtSpiPlatform::Facts AtSpiPlatform::factsFrom(unsigned needs, const QDBusMessage* replies) {
    Facts facts;
    facts.asked = needs;
    for (const Question& question : questions)
        if (needs & question.need)
            question.take(facts, *replies++);
    return facts;
}

// The rounds that follow the first: the children after their count, the action names after
// the list of actions, of every element together.
void AtSpiPlatform::followUp(const std::vector<std::pair<Ref, Facts*>>& elements,
                             const atspi::Send& send) {
    std::vector<std::pair<Facts*, std::unique_ptr<atspi::ChildrenReading>>> children;
    std::vector<std::pair<Facts*, std::unique_ptr<atspi::ActionNamesReading>>> actions;
    std::vector<atspi::Rounds*> all;
    for (const auto& element : elements) {
        Facts* facts = element.second;
        if (facts->defunct)
            continue;
        if (facts->asked & needChildren) {
            const std::size_t limit = (facts->asked & needRows) ? rowsPerTable : childrenPerElement;
            children.emplace_back(facts, std::make_unique<atspi::ChildrenReading>(
                                             element.first, facts->childCount, limit));
            all.push_back(children.back().second.get());
        }
        if (facts->asked & needActions) {
            actions.emplace_back(facts, std::make_unique<atspi::ActionNamesReading>(
                                            element.first, facts->actionsReply));
            all.push_back(actions.back().second.get());
        }
    }
    atspi::runRounds(all, send);
    for (const auto& [facts, reading] : children)
        facts->children = reading->result();
    for (const auto& [facts, reading] : actions)
        facts->actions = reading->result();
}

// A request refused as if its object were gone is checked against the object's state set.
bool AtSpiPlatform::needsStateCheck(const Facts& facts) {
    // With the states among the needs, factsFrom() has already settled the question.
    if (facts.defunct || (facts.asked & needStates))
        return false;
    // One doubtful code is enough. A time-out is not doubtful in this sense, so an application
    // that failed to answer is not asked once more.
    for (const unsigned bit : {needRole, needName, needDescription, needChildren})
        if ((facts.asked & bit) && mayBeGone(facts.code(bit)))
            return true;
    return false;
}

// An object is defunct when its state set says so, or when it does not answer for one.
void AtSpiPlatform::settle(Facts& facts, const QDBusMessage& states) {
    const auto decoded = atspi::decodeStates(states);
    // A check that times out leaves the object not defunct, and the attribute then keeps the code
    // of its first refusal.
    facts.defunct = decoded.ok() ? atspi::state::has(decoded.value, atspi::state::defunct)
                                 : mayBeGone(decoded.code);
}

AtSpiPlatform::Facts AtSpiPlatform::gather(const Ref& ref, unsigned needs,
                                           const QDeadlineTimer& deadline) {
    std::vector<QDBusMessage> requests;
    appendRequests(ref, needs, requests);
    if (requests.empty())
        return {};
    const std::vector<QDBusMessage> replies = bus_.callAll(requests, deadline);
    Facts facts = factsFrom(needs, replies.data());
    if (needsStateCheck(facts))
        settle(facts, bus_.call(stateRequest(ref), deadline));
    followUp({{ref, &facts}},
             [&](const std::vector<QDBusMessage>& round) { return bus_.callAll(round, deadline); });
    return facts;
}

Reading AtSpiPlatform::copyAttributeValue(const Element& element, const QString& attribute) {
    // front() is valid because the list read returns one reading per attribute, for a null
    // reference too.
    return copyMultipleAttributeValues(element, {attribute}).front();
}

std::vector<Reading> AtSpiPlatform::copyMultipleAttributeValues(const Element& element,
                                                                const QStringList& attributes) {
    // Taken once and handed to gather() and to each derive(), so the follow-up rounds of
    // attributes such as windows share a single time-out with the first round.
    const QDeadlineTimer deadline = bus_.deadline();
    std::vector<Reading> readings;
    const Ref ref = atspi::refOf(this, element);
    if (ref.isNull()) {
        readings.assign(std::size_t(attributes.size()), failed(errorInvalidElement));
        return readings;
    }
    const Facts facts = gather(ref, needsOfAll(attributes), deadline);
    for (const QString& attribute : attributes)
        readings.push_back(derive(facts, attribute, deadline));
    return readings;
}

// Every element's requests go out before the first answer is awaited, as many at a time as the
// bus's in-flight window allows; each element is answered as a single read of it would be, and
// all of it, the later rounds included, within one budget.
std::vector<std::vector<Reading>>
AtSpiPlatform::copyMultipleAttributeValuesOfEach(const std::vector<Element>& elements,
                                                 const QStringList& attributes) {
    const QDeadlineTimer budget = bus_.budget();
    const unsigned needs = needsOfAll(attributes);
    std::vector<Ref> refs;
    std::vector<std::vector<QDBusMessage>> groups;
    for (const Element& element : elements) {
        refs.push_back(atspi::refOf(this, element));
        groups.emplace_back();
        if (!refs.back().isNull())
            appendRequests(refs.back(), needs, groups.back());
    }
    const std::vector<std::vector<QDBusMessage>> replies = bus_.callPipelined(groups, budget);
    std::vector<Facts> facts(elements.size());
    std::vector<std::size_t> unsure;
    std::vector<std::vector<QDBusMessage>> checks;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (refs[i].isNull() || replies[i].empty())
            continue;
        facts[i] = factsFrom(needs, replies[i].data());
        if (needsStateCheck(facts[i])) {
            unsure.push_back(i);
            checks.push_back({stateRequest(refs[i])});
        }
    }
    const std::vector<std::vector<QDBusMessage>> states = bus_.callPipelined(checks, budget);
    for (std::size_t k = 0; k < unsure.size(); ++k)
        settle(facts[unsure[k]], states[k].front());
    std::vector<std::pair<Ref, Facts*>> answered;
    for (std::size_t i = 0; i < elements.size(); ++i)
        if (!refs[i].isNull() && !replies[i].empty())
            answered.emplace_back(refs[i], &facts[i]);
    // Each request a group of its own: a long list read by index must not share one deadline.
    followUp(answered, [&](const std::vector<QDBusMessage>& round) {
        std::vector<std::vector<QDBusMessage>> singles;
        singles.reserve(round.size());
        for (const QDBusMessage& request : round)
            singles.push_back({request});
        std::vector<QDBusMessage> answers;
        answers.reserve(round.size());
        for (std::vector<QDBusMessage>& single : bus_.callPipelined(singles, budget))
            answers.push_back(std::move(single.front()));
        return answers;
    });

    std::vector<std::vector<Reading>> readings(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (refs[i].isNull()) {
            readings[i].assign(std::size_t(attributes.size()), failed(errorInvalidElement));
            continue;
        }
        // For attributes of several rounds.
        const QDeadlineTimer deadline = Bus::within(bus_.deadline(), budget);
        for (const QString& attribute : attributes)
            readings[i].push_back(derive(facts[i], attribute, deadline));
    }
    return readings;
}

Reading AtSpiPlatform::derive(const Facts& facts, const QString& attribute,
                              const QDeadlineTimer& deadline) {
    const unsigned needs = needsOf(attribute);
    if (needs == 0)
        return failed(errorAttributeUnsupported);
    if (facts.defunct)
        return failed(errorInvalidElement);
    for (const unsigned bit :
         {needRole, needName, needDescription, needChildren, needStates, needActions})
        if ((needs & bit) && facts.code(bit) != success)
            return failed(facts.code(bit));

    const uint role = facts.role.value;
    if (attribute == attr::role)
        return {success, atspi::axRoleOf(role)};
    if (attribute == attr::title)
        return textOf(facts.name, false);
    if (attribute == attr::value) {
        if (role == atspi::role::progressBar) {
            bool ok = false;
            const double number = facts.name.value.toDouble(&ok);
            return ok ? Reading{success, number} : failed(errorNoValue);
        }
        return atspi::valueIsName(role) ? textOf(facts.name, false)
                                        : failed(errorAttributeUnsupported);
    }
    if (attribute == attr::identifier || attribute == attr::description)
        return textOf(facts.description, true);
    if (attribute == attr::enabled) {
        const std::uint64_t states = facts.states.value;
        const bool enabled = atspi::state::has(states, atspi::state::enabled) ||
                             atspi::state::has(states, atspi::state::sensitive);
        return {success, enabled ? 1.0 : 0.0};
    }
    if (attribute == attr::actionNames)
        return {success, pressNamed(facts.actions.value)};
    const std::vector<Ref>& childRefs = facts.children.value;
    if (attribute == attr::children || attribute == attr::rows) {
        if (attribute == attr::rows && !atspi::isTableRole(role))
            return failed(errorAttributeUnsupported);
        const std::size_t count = attribute == attr::rows
                                      ? childRefs.size()
                                      : std::min(childRefs.size(), childrenPerElement);
        std::vector<Element> children;
        children.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            children.push_back(atspi::elementOf(this, childRefs[i]));
        return {success, std::move(children)};
    }
    if (attribute == attr::selectedRows)
        return atspi::isTableRole(role) ? elementsWhere(childRefs, atspi::state::selected, deadline)
                                        : failed(errorAttributeUnsupported);
    if (role == atspi::role::application) {
        if (attribute == attr::windows)
            return windowsOf(facts, deadline);
        if (attribute == attr::focusedWindow || attribute == attr::mainWindow)
            return firstWindowOf(facts, attribute == attr::mainWindow, deadline);
    }
    if (atspi::isWindowRole(role)) {
        if (attribute == attr::sheets)
            return sheetsOf(facts, deadline);
        if (attribute == attr::document)
            return documentOf(facts, deadline);
        if (attribute == attr::closeButton)
            return closeButtonOf(facts, deadline);
    }
    return failed(errorAttributeUnsupported);
}

// The children whose state set holds the bit, asked all at once. A child that vanished in
// the meantime is left out; a time-out or a malformed answer fails the whole list.
Reading AtSpiPlatform::elementsWhere(const std::vector<Ref>& refs, int stateBit,
                                     const QDeadlineTimer& deadline) {
    const std::vector<QDBusMessage> replies = askEach(bus_, refs, stateRequest, deadline);
    std::vector<Element> found;
    for (std::size_t i = 0; i < refs.size(); ++i) {
        const auto states = atspi::decodeStates(replies[i]);
        if (!states.ok() && !mayBeGone(states.code))
            return failed(states.code);
        // A child that answers but calls itself defunct is dropped like one that vanished.
        if (states.ok() && atspi::state::has(states.value, stateBit) &&
            !atspi::state::has(states.value, atspi::state::defunct))
            found.push_back(atspi::elementOf(this, refs[i]));
    }
    // No match is still a success with an empty list, which suits selected rows; windowsOf() turns
    // it into errorNoValue.
    return {success, std::move(found)};
}

// Every window of a toolkit is a child of its application, hidden ones too: the shown ones
// are listed.
Reading AtSpiPlatform::windowsOf(const Facts& facts, const QDeadlineTimer& deadline) {
    Reading shown = elementsWhere(facts.children.value, atspi::state::visible, deadline);
    // Only a successful reading is known to hold the vector that std::get asks for, so the code is
    // tested first.
    if (shown.code == success && std::get<std::vector<Element>>(shown.value).empty())
        return failed(errorNoValue);
    return shown;
}

// The active window; the main window is the first shown one when none is active. One round
// of state reads answers both.
Reading AtSpiPlatform::firstWindowOf(const Facts& facts, bool mainWindow,
                                     const QDeadlineTimer& deadline) {
    const std::vector<Ref>& children = facts.children.value;
    const std::vector<QDBusMessage> replies = askEach(bus_, children, stateRequest, deadline);
    // Both are tracked to the end, because an active window may follow the first shown one and
    // takes precedence. With child 0 shown and child 2 active, both attributes give child 2. With
    // none active, the main window is child 0 and the focused window is errorNoValue.
    std::optional<Ref> active, shown;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const auto states = atspi::decodeStates(replies[i]);
        // The loop does not stop at an active window, so a time-out of a later child still fails
        // the reading.
        if (!states.ok() && !mayBeGone(states.code))
            return failed(states.code);
        if (!states.ok() || atspi::state::has(states.value, atspi::state::defunct))
            continue;
        if (!active && atspi::state::has(states.value, atspi::state::active))
            active = children[i];
        if (!shown && atspi::state::has(states.value, atspi::state::visible))
            shown = children[i];
    }
    if (active)
        return {success, atspi::elementOf(this, *active)};
    if (mainWindow && shown)
        return {success, atspi::elementOf(this, *shown)};
    return failed(errorNoValue);
}

// Sheets are the dialogs drawn inside the window: its children with a dialog or alert role.
Reading AtSpiPlatform::sheetsOf(const Facts& facts, const QDeadlineTimer& deadline) {
    const std::vector<Ref>& children = facts.children.value;
    const std::vector<QDBusMessage> replies = askEach(bus_, children, roleRequest, deadline);
    std::vector<Element> sheets;
    for (std::size_t i = 0; i < children.size(); ++i) {
        const auto role = atspi::decodeRole(replies[i]);
        if (!role.ok() && !mayBeGone(role.code))
            return failed(role.code);
        if (role.ok() && atspi::isSheetRole(role.value))
            sheets.push_back(atspi::elementOf(this, children[i]));
    }
    // A window without sheets gives an empty list, not errorNoValue as windowsOf() does.
    return {success, std::move(sheets)};
}

// A document window names its file as a file URL in the description of its first child.
Reading AtSpiPlatform::documentOf(const Facts& facts, const QDeadlineTimer& deadline) {
    const std::vector<Ref>& children = facts.children.value;
    if (children.empty())
        return failed(errorNoValue);
    const Reading description =
        textOf(atspi::decodeText(bus_.call(descriptionRequest(children.front()), deadline)), true);
    // These codes speak of the child or the bus and are passed on. Others, such as errorNoValue
    // for an empty description, only mean that the window names no document.
    if (description.code == errorInvalidElement || description.code == errorCannotComplete ||
        description.code == errorFailure)
        return description;
    if (description.code != success ||
        !std::get<QString>(description.value).startsWith(QLatin1String("file:")))
        return failed(errorNoValue);
    // The URL is returned as it was received, not converted to a path.
    return description;
}

// A window's close button is the push button among its children described "close"; the
// roles and descriptions of the children are asked together.
Reading AtSpiPlatform::closeButtonOf(const Facts& facts, const QDeadlineTimer& deadline) {
    const std::vector<Ref>& children = facts.children.value;
    // Two requests per child: child i has its role at 2 * i and its description at 2 * i + 1, so
    // child 3 is answered by replies 6 and 7.
    std::vector<QDBusMessage> requests;
    for (const Ref& child : children) {
        requests.push_back(roleRequest(child));
        requests.push_back(descriptionRequest(child));
    }
    const std::vector<QDBusMessage> replies = bus_.callAll(requests, deadline);
    for (std::size_t i = 0; i < children.size(); ++i) {
        const auto role = atspi::decodeRole(replies[2 * i]);
        const auto description = atspi::decodeText(replies[2 * i + 1]);
        // The search ends at the first match, so a failed role counts only when it comes before
        // the button.
        if (!role.ok() && !mayBeGone(role.code))
            return failed(role.code);
        // The description must match exactly, case included.
        if (role.ok() && role.value == atspi::role::pushButton && description.ok() &&
            description.value == QLatin1String("close"))
            return {success, atspi::elementOf(this, children[i])};
    }
    return failed(errorNoValue);
}

// Needs just the role. The groups below mirror the role tests in derive(), so a change to one must
// be made in the other. `names` is left as it was on failure.
ErrorCode AtSpiPlatform::copyAttributeNames(const Element& element, QStringList& names) {
    const Ref ref = atspi::refOf(this, element);
    if (ref.isNull())
        return errorInvalidElement;
    const auto role = atspi::decodeRole(bus_.call(roleRequest(ref), bus_.deadline()));
    if (!role.ok())
        return role.code;
    // derive() tests no role for these, so they are offered for every object that answers.
    names = QStringList{attr::role,        attr::title,   attr::identifier,
                        attr::description, attr::enabled, attr::children};
    if (role.value == atspi::role::application)
        names << attr::windows << attr::focusedWindow << attr::mainWindow;
    if (atspi::isWindowRole(role.value))
        names << attr::sheets << attr::document << attr::closeButton;
    if (atspi::isTableRole(role.value))
        names << attr::rows << attr::selectedRows;
    // The progress bar is named apart because derive() parses its value as a number without
    // consulting valueIsName().
    if (atspi::valueIsName(role.value) || role.value == atspi::role::progressBar)
        names << attr::value;
    return success;
}

// ---- writing and actions ----------------------------------------------------------------------

atspi::Decoded<QStringList> AtSpiPlatform::actionNamesOf(const Ref& ref,
                                                         const QDeadlineTimer& deadline) {
    atspi::ActionNamesReading reading(ref, bus_.call(atspi::actionsRequest(ref), deadline));
    atspi::runRounds({&reading}, [&](const std::vector<QDBusMessage>& round) {
        return bus_.callAll(round, deadline);
    });
    return reading.result();
}

QStringList AtSpiPlatform::pressNamed(const QStringList& names) {
    QStringList shown;
    for (const QString& name : names) {
        const QString one = atspi::isPressName(name) ? ax::action::press : name;
        if (!shown.contains(one))
            shown.append(one);
    }
    return shown;
}

// Performs the action at `index`; a refused action cannot complete.
ErrorCode AtSpiPlatform::doAction(const Ref& ref, int index, const QDeadlineTimer& deadline) {
    const auto accepted = atspi::decodeAccepted(bus_.call(
        Bus::request(ref, atspi::actionInterface, QStringLiteral("DoAction"), {index}), deadline));
    if (!accepted.ok())
        return accepted.code == errorAttributeUnsupported ? errorActionUnsupported : accepted.code;
    return accepted.value ? success : errorCannotComplete;
}

namespace {

// The first action (in the element's order) whose name passes the test; -1 when none does.
int indexOf(const QStringList& names, const std::function<bool(const QString&)>& test) {
    for (int i = 0; i < names.size(); ++i)
        if (test(names[i]))
            return i;
    return -1;
}

} // namespace

// The press is found by the action's own name, never by the one shown to the user: GTK
// translates it (「クリック」) and LibreOffice often leaves it empty.
ErrorCode AtSpiPlatform::performAction(const Element& element, const QString& action) {
    const Ref ref = atspi::refOf(this, element);
    if (ref.isNull())
        return errorInvalidElement;
    if (action != ax::action::press)
        return errorActionUnsupported;
    const QDeadlineTimer deadline = bus_.deadline();
    const auto names = actionNamesOf(ref, deadline);
    if (!names.ok())
        return names.code == errorAttributeUnsupported ? errorActionUnsupported : names.code;
    const int index = indexOf(names.value, atspi::isPressName);
    return index < 0 ? errorActionUnsupported : doAction(ref, index, deadline);
}

// The element's actions; the ones performAction() presses with read as the press.
ErrorCode AtSpiPlatform::copyActionNames(const Element& element, QStringList& names) {
    const Ref ref = atspi::refOf(this, element);
    if (ref.isNull())
        return errorInvalidElement;
    const auto offered = actionNamesOf(ref, bus_.deadline());
    names.clear();
    if (offered.code == errorAttributeUnsupported) // no action interface: no actions
        return success;
    if (!offered.ok())
        return offered.code;
    names = pressNamed(offered.value);
    return success;
}

// Selecting one row is moving the focus onto it, as keyboard navigation would: the table
// selects its focused row. Only a single row can be selected this way.
ErrorCode AtSpiPlatform::setAttributeValue(const Element& element, const QString& attribute,
                                           const Value& value) {
    const Ref table = atspi::refOf(this, element);
    if (table.isNull())
        return errorInvalidElement;
    if (attribute != attr::selectedRows)
        return errorAttributeUnsupported;
    const auto* rows = std::get_if<std::vector<Element>>(&value);
    if (!rows || rows->size() != 1)
        return errorIllegalArgument;
    const Ref row = atspi::refOf(this, rows->front());
    if (row.isNull() || row.service != table.service)
        return errorIllegalArgument;
    const QDeadlineTimer deadline = bus_.deadline();
    const auto names = actionNamesOf(row, deadline);
    if (!names.ok())
        return names.code == errorAttributeUnsupported ? errorActionUnsupported : names.code;
    const int index = indexOf(names.value, [](const QString& name) {
        return name.compare(QLatin1String("SetFocus"), Qt::CaseInsensitive) == 0;
    });
    return index < 0 ? errorActionUnsupported : doAction(row, index, deadline);
}

// The desktop's accessibility settings where a known settings program is installed;
// otherwise nothing happens (the mapping document says where the switch is).
void AtSpiPlatform::openAccessibilitySettings() {
    // An empty result means the program was not found. A detached start does not wait for the
    // program, which may outlive this process.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gnome-control-center"));
    if (!program.isEmpty())
        QProcess::startDetached(program, {QStringLiteral("universal-access")});
}

} // namespace ax
