#include "AtSpiPlatform.h"

#include "AtSpiRoles.h"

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
const Ref busDaemon{QStringLiteral("org.freedesktop.DBus"),
                    QStringLiteral("/org/freedesktop/DBus")};

enum Need : unsigned {
    needRole = 1,
    needName = 2,
    needDescription = 4,
    needChildren = 8,
    needStates = 16
};

unsigned needsOf(const QString& attribute) {
    static const QHash<QString, unsigned> needs{
        {QStringLiteral("AXRole"), needRole},
        {QStringLiteral("AXTitle"), needName},
        {QStringLiteral("AXValue"), needRole | needName},
        {QStringLiteral("AXIdentifier"), needDescription},
        {QStringLiteral("AXDescription"), needDescription},
        {QStringLiteral("AXEnabled"), needStates},
        {QStringLiteral("AXChildren"), needChildren},
        {QStringLiteral("AXRows"), needRole | needChildren},
        {QStringLiteral("AXSelectedRows"), needRole | needChildren},
        {QStringLiteral("AXWindows"), needRole | needChildren},
        {QStringLiteral("AXFocusedWindow"), needRole | needChildren},
        {QStringLiteral("AXMainWindow"), needRole | needChildren},
        {QStringLiteral("AXSheets"), needRole | needChildren},
        {QStringLiteral("AXDocument"), needRole | needChildren},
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
QDBusMessage nameRequest(const Ref& ref) {
    return Bus::property(ref, atspi::accessibleInterface, QStringLiteral("Name"));
}
QDBusMessage descriptionRequest(const Ref& ref) {
    return Bus::property(ref, atspi::accessibleInterface, QStringLiteral("Description"));
}

Reading failed(ErrorCode code) {
    return {code, {}};
}

// A text that is empty reads as no value, as an unset string attribute does.
Reading textOf(const QDBusMessage& reply, bool emptyIsNoValue) {
    if (const ErrorCode code = atspi::codeOf(reply))
        return failed(code);
    const auto value = atspi::propertyOf(reply);
    const QString text = value ? value->toString() : QString();
    if (text.isEmpty() && emptyIsNoValue)
        return failed(errorNoValue);
    return {success, text};
}

std::optional<uint> roleOf(const QDBusMessage& reply) {
    const auto value = atspi::firstArgument(reply);
    if (!value)
        return std::nullopt;
    return value->toUInt();
}

} // namespace

struct AtSpiPlatform::Facts {
    std::optional<QDBusMessage> role, name, description, children, states;

    ErrorCode code(const std::optional<QDBusMessage>& reply) const {
        return reply ? atspi::codeOf(*reply) : errorFailure;
    }
    uint roleValue() const { return role ? roleOf(*role).value_or(0) : 0; }
    std::vector<Ref> childRefs() const {
        return children ? atspi::refsOf(*children) : std::vector<Ref>{};
    }
};

AtSpiPlatform::AtSpiPlatform() = default;
AtSpiPlatform::~AtSpiPlatform() = default;

namespace {

// A handle's payload: the object's bus name and path, compared as a pair.
struct ObjectPath final : ElementPayload {
    explicit ObjectPath(Ref r)
        : ref(std::move(r)) {}
    bool equals(const ElementPayload& other) const override {
        const Ref& that = static_cast<const ObjectPath&>(other).ref;
        return ref.service == that.service && ref.path == that.path;
    }
    std::size_t hash() const override { return qHash(ref.service) ^ (qHash(ref.path) << 1); }
    const Ref ref;
};

} // namespace

Element AtSpiPlatform::elementOf(const Ref& ref) const {
    return Element(this, std::make_shared<const ObjectPath>(ref));
}

// The object a handle of this platform names; a null reference for any other handle.
Ref AtSpiPlatform::refOf(const Element& element) const {
    const auto* path = element.payload<ObjectPath>(this);
    return path ? path->ref : Ref{};
}

QString AtSpiPlatform::applicationName(const QString& bundleID) {
    return bundleID;
}

// ---- trust and applications -----------------------------------------------------------------

bool AtSpiPlatform::isProcessTrusted() {
    return bus_.isEnabled().value_or(false);
}

void AtSpiPlatform::promptForTrust() {
    bus_.setEnabled(true);
}

// The registry's children are the applications; the bus daemon knows their processes. An
// application's name is asked once per bus name (unique names are never reused), so that a
// hung application is still found, as a running process is, and its requests time out later.
std::vector<AtSpiPlatform::Application> AtSpiPlatform::applications(bool withNames,
                                                                    std::vector<QString>* names) {
    std::vector<Application> found;
    const std::vector<Ref> refs = atspi::refsOf(bus_.call(childrenRequest(registryRoot)));
    QHash<QString, QString> known;
    {
        std::lock_guard lock(namesMutex_);
        for (const Ref& ref : refs)
            if (names_.contains(ref.service))
                known.insert(ref.service, names_.value(ref.service));
    }
    std::vector<QDBusMessage> requests;
    std::vector<std::size_t> asked;
    for (const Ref& ref : refs)
        requests.push_back(Bus::request(busDaemon, QStringLiteral("org.freedesktop.DBus"),
                                        QStringLiteral("GetConnectionUnixProcessID"),
                                        {ref.service}));
    for (std::size_t i = 0; withNames && i < refs.size(); ++i)
        if (!known.contains(refs[i].service)) {
            requests.push_back(nameRequest(refs[i]));
            asked.push_back(i);
        }
    const std::vector<QDBusMessage> replies = bus_.callAll(requests);
    for (std::size_t k = 0; k < asked.size(); ++k)
        if (const auto name = atspi::propertyOf(replies[refs.size() + k]))
            known.insert(refs[asked[k]].service, name->toString());
    for (std::size_t i = 0; i < refs.size(); ++i) {
        const auto pid = atspi::firstArgument(replies[i]);
        found.push_back({refs[i], pid ? std::int32_t(pid->toUInt()) : 0});
        if (names)
            names->push_back(known.value(refs[i].service));
    }
    if (withNames) {
        std::lock_guard lock(namesMutex_);
        names_ = std::move(known); // only the applications registered now
    }
    return found;
}

std::vector<std::int32_t> AtSpiPlatform::runningApplications(const QString& bundleID) {
    std::vector<QString> names;
    const std::vector<Application> apps = applications(true, &names);
    std::vector<std::int32_t> pids;
    for (std::size_t i = 0; i < apps.size(); ++i)
        if (names[i] == applicationName(bundleID) && apps[i].pid > 0)
            pids.push_back(apps[i].pid);
    return pids;
}

// An application that has gone gives a handle that answers errorInvalidElement.
Element AtSpiPlatform::applicationElement(std::int32_t pid) {
    for (const Application& app : applications(false))
        if (app.pid == pid)
            return elementOf(app.ref);
    return elementOf({});
}

// One time-out for every request of every element: the driver sets the same on every
// application it reaches, so each application's requests return within its time-out.
void AtSpiPlatform::setMessagingTimeout(const Element&, double seconds) {
    bus_.setTimeout(seconds);
}

ErrorCode AtSpiPlatform::pid(const Element& element, std::int32_t& pid) {
    const Ref ref = refOf(element);
    if (ref.isNull())
        return errorInvalidElement;
    const QDBusMessage reply =
        bus_.call(Bus::request(busDaemon, QStringLiteral("org.freedesktop.DBus"),
                               QStringLiteral("GetConnectionUnixProcessID"), {ref.service}));
    if (const ErrorCode code = atspi::codeOf(reply))
        return code == errorAttributeUnsupported ? errorFailure : code;
    pid = std::int32_t(atspi::firstArgument(reply)->toUInt());
    return success;
}

// ---- reading ----------------------------------------------------------------------------------

unsigned AtSpiPlatform::needsOfAll(const QStringList& attributes) {
    unsigned needs = 0;
    for (const QString& attribute : attributes)
        needs |= needsOf(attribute);
    return needs;
}

void AtSpiPlatform::appendRequests(const Ref& ref, unsigned needs,
                                   std::vector<QDBusMessage>& requests) {
    if (needs & needRole)
        requests.push_back(roleRequest(ref));
    if (needs & needName)
        requests.push_back(nameRequest(ref));
    if (needs & needDescription)
        requests.push_back(descriptionRequest(ref));
    if (needs & needChildren)
        requests.push_back(childrenRequest(ref));
    if (needs & needStates)
        requests.push_back(stateRequest(ref));
}

AtSpiPlatform::Facts AtSpiPlatform::factsFrom(unsigned needs,
                                              std::vector<QDBusMessage>::iterator& replies) {
    Facts facts;
    for (auto [bit, slot] : {std::pair{needRole, &facts.role},
                             {needName, &facts.name},
                             {needDescription, &facts.description},
                             {needChildren, &facts.children},
                             {needStates, &facts.states}})
        if (needs & bit)
            *slot = std::move(*replies++);
    return facts;
}

AtSpiPlatform::Facts AtSpiPlatform::gather(const Ref& ref, const QStringList& attributes) {
    const unsigned needs = needsOfAll(attributes);
    std::vector<QDBusMessage> requests;
    appendRequests(ref, needs, requests);
    std::vector<QDBusMessage> replies = bus_.callAll(requests);
    auto next = replies.begin();
    return factsFrom(needs, next);
}

Reading AtSpiPlatform::copyAttributeValue(const Element& element, const QString& attribute) {
    return copyMultipleAttributeValues(element, {attribute}).front();
}

std::vector<Reading> AtSpiPlatform::copyMultipleAttributeValues(const Element& element,
                                                                const QStringList& attributes) {
    std::vector<Reading> readings;
    const Ref ref = refOf(element);
    if (ref.isNull() || element.owner() != this) {
        readings.assign(std::size_t(attributes.size()), failed(errorInvalidElement));
        return readings;
    }
    const Facts facts = gather(ref, attributes);
    for (const QString& attribute : attributes)
        readings.push_back(derive(ref, facts, attribute));
    return readings;
}

// Every element's requests are sent before the first answer is awaited, a bounded number of
// elements at a time; each request keeps its own time-out.
std::vector<std::vector<Reading>>
AtSpiPlatform::copyMultipleAttributeValuesOfEach(const std::vector<Element>& elements,
                                                 const QStringList& attributes) {
    constexpr std::size_t inFlight = 128; // elements whose requests are out together
    const unsigned needs = needsOfAll(attributes);
    std::vector<std::vector<Reading>> readings(elements.size());
    for (std::size_t first = 0; first < elements.size(); first += inFlight) {
        const std::size_t last = std::min(elements.size(), first + inFlight);
        std::vector<Ref> refs;
        std::vector<QDBusMessage> requests;
        for (std::size_t i = first; i < last; ++i) {
            refs.push_back(refOf(elements[i]));
            if (!refs.back().isNull())
                appendRequests(refs.back(), needs, requests);
        }
        std::vector<QDBusMessage> replies = bus_.callAll(requests);
        auto next = replies.begin();
        for (std::size_t i = first; i < last; ++i) {
            const Ref& ref = refs[i - first];
            if (ref.isNull()) {
                readings[i].assign(std::size_t(attributes.size()), failed(errorInvalidElement));
                continue;
            }
            const Facts facts = factsFrom(needs, next);
            for (const QString& attribute : attributes)
                readings[i].push_back(derive(ref, facts, attribute));
        }
    }
    return readings;
}

Reading AtSpiPlatform::derive(const Ref&, const Facts& facts, const QString& attribute) {
    const unsigned needs = needsOf(attribute);
    if (needs == 0)
        return failed(errorAttributeUnsupported);
    for (auto [bit, reply] : {std::pair{needRole, &facts.role},
                              {needName, &facts.name},
                              {needDescription, &facts.description},
                              {needChildren, &facts.children},
                              {needStates, &facts.states}})
        if ((needs & bit) && facts.code(*reply) != success)
            return failed(facts.code(*reply));

    const uint role = facts.roleValue();
    if (attribute == QLatin1String("AXRole"))
        return {success, atspi::axRoleOf(role)};
    if (attribute == QLatin1String("AXTitle"))
        return textOf(*facts.name, false);
    if (attribute == QLatin1String("AXValue")) {
        if (role == atspi::role::progressBar) {
            const Reading name = textOf(*facts.name, false);
            bool ok = false;
            const double number =
                name.code == success ? std::get<QString>(name.value).toDouble(&ok) : 0;
            return ok ? Reading{success, number} : failed(errorNoValue);
        }
        return atspi::valueIsName(role) ? textOf(*facts.name, false)
                                        : failed(errorAttributeUnsupported);
    }
    if (attribute == QLatin1String("AXIdentifier") || attribute == QLatin1String("AXDescription"))
        return textOf(*facts.description, true);
    if (attribute == QLatin1String("AXEnabled")) {
        const auto states = atspi::statesOf(*facts.states);
        const bool enabled = states && (atspi::state::has(*states, atspi::state::enabled) ||
                                        atspi::state::has(*states, atspi::state::sensitive));
        return {success, enabled ? 1.0 : 0.0};
    }
    std::vector<Element> children;
    for (const Ref& child : facts.childRefs())
        children.push_back(elementOf(child));
    if (attribute == QLatin1String("AXChildren"))
        return {success, std::move(children)};
    if (attribute == QLatin1String("AXRows"))
        return atspi::isTableRole(role) ? Reading{success, std::move(children)}
                                        : failed(errorAttributeUnsupported);
    if (attribute == QLatin1String("AXSelectedRows"))
        return atspi::isTableRole(role) ? elementsWhere(facts.childRefs(), atspi::state::selected)
                                        : failed(errorAttributeUnsupported);
    if (role == atspi::role::application) {
        if (attribute == QLatin1String("AXWindows"))
            return windowsOf(facts);
        if (attribute == QLatin1String("AXFocusedWindow") ||
            attribute == QLatin1String("AXMainWindow"))
            return firstWindowOf(facts, attribute == QLatin1String("AXMainWindow"));
    }
    if (atspi::isWindowRole(role)) {
        if (attribute == QLatin1String("AXSheets"))
            return sheetsOf(facts);
        if (attribute == QLatin1String("AXDocument"))
            return documentOf(facts);
    }
    return failed(errorAttributeUnsupported);
}

// The children whose state set holds the bit, asked all at once.
Reading AtSpiPlatform::elementsWhere(const std::vector<Ref>& refs, int stateBit) {
    std::vector<QDBusMessage> requests;
    for (const Ref& ref : refs)
        requests.push_back(stateRequest(ref));
    const std::vector<QDBusMessage> replies = bus_.callAll(requests);
    std::vector<Element> found;
    for (std::size_t i = 0; i < refs.size(); ++i) {
        const auto states = atspi::statesOf(replies[i]);
        if (states && atspi::state::has(*states, stateBit))
            found.push_back(elementOf(refs[i]));
    }
    return {success, std::move(found)};
}

// Every window of a toolkit is a child of its application, hidden ones too: the shown ones
// are listed.
Reading AtSpiPlatform::windowsOf(const Facts& facts) {
    Reading shown = elementsWhere(facts.childRefs(), atspi::state::visible);
    if (std::get<std::vector<Element>>(shown.value).empty())
        return failed(errorNoValue);
    return shown;
}

// The active window; the main window is the first shown one when none is active.
Reading AtSpiPlatform::firstWindowOf(const Facts& facts, bool mainWindow) {
    const Reading active = elementsWhere(facts.childRefs(), atspi::state::active);
    if (const auto& list = std::get<std::vector<Element>>(active.value); !list.empty())
        return {success, list.front()};
    if (mainWindow)
        if (const Reading shown = windowsOf(facts); shown.code == success)
            return {success, std::get<std::vector<Element>>(shown.value).front()};
    return failed(errorNoValue);
}

// Sheets are the dialogs drawn inside the window: its children with a dialog or alert role.
Reading AtSpiPlatform::sheetsOf(const Facts& facts) {
    const std::vector<Ref> children = facts.childRefs();
    std::vector<QDBusMessage> requests;
    for (const Ref& child : children)
        requests.push_back(roleRequest(child));
    const std::vector<QDBusMessage> replies = bus_.callAll(requests);
    std::vector<Element> sheets;
    for (std::size_t i = 0; i < children.size(); ++i)
        if (atspi::isSheetRole(roleOf(replies[i]).value_or(0)))
            sheets.push_back(elementOf(children[i]));
    return {success, std::move(sheets)};
}

// A document window names its file as a file URL in the description of its first child.
Reading AtSpiPlatform::documentOf(const Facts& facts) {
    const std::vector<Ref> children = facts.childRefs();
    if (children.empty())
        return failed(errorNoValue);
    const Reading description = textOf(bus_.call(descriptionRequest(children.front())), true);
    if (description.code != success)
        return failed(description.code == errorInvalidElement ? errorInvalidElement : errorNoValue);
    if (!std::get<QString>(description.value).startsWith(QLatin1String("file:")))
        return failed(errorNoValue);
    return description;
}

ErrorCode AtSpiPlatform::copyAttributeNames(const Element& element, QStringList& names) {
    const Ref ref = refOf(element);
    if (ref.isNull())
        return errorInvalidElement;
    const QDBusMessage reply = bus_.call(roleRequest(ref));
    if (const ErrorCode code = atspi::codeOf(reply))
        return code;
    const uint role = roleOf(reply).value_or(0);
    names = QStringList{QStringLiteral("AXRole"),       QStringLiteral("AXTitle"),
                        QStringLiteral("AXIdentifier"), QStringLiteral("AXDescription"),
                        QStringLiteral("AXEnabled"),    QStringLiteral("AXChildren")};
    if (role == atspi::role::application)
        names << QStringLiteral("AXWindows") << QStringLiteral("AXFocusedWindow")
              << QStringLiteral("AXMainWindow");
    if (atspi::isWindowRole(role))
        names << QStringLiteral("AXSheets") << QStringLiteral("AXDocument");
    if (atspi::isTableRole(role))
        names << QStringLiteral("AXRows") << QStringLiteral("AXSelectedRows");
    if (atspi::valueIsName(role) || role == atspi::role::progressBar)
        names << QStringLiteral("AXValue");
    return success;
}

// ---- writing and actions ----------------------------------------------------------------------

// Performs the first of the named actions that the element offers.
ErrorCode AtSpiPlatform::doAction(const Ref& ref, const QStringList& names) {
    const QDBusMessage actions =
        bus_.call(Bus::request(ref, atspi::actionInterface, QStringLiteral("GetActions")));
    if (const ErrorCode code = atspi::codeOf(actions))
        return code == errorAttributeUnsupported ? errorActionUnsupported : code;
    const auto value = atspi::firstArgument(actions);
    const QDBusArgument argument = value->value<QDBusArgument>();
    int index = -1;
    argument.beginArray();
    for (int i = 0; !argument.atEnd(); ++i) {
        QString name, description, keys;
        argument.beginStructure();
        argument >> name >> description >> keys;
        argument.endStructure();
        if (index < 0 && names.contains(name, Qt::CaseInsensitive))
            index = i;
    }
    argument.endArray();
    if (index < 0)
        return errorActionUnsupported;
    const QDBusMessage done =
        bus_.call(Bus::request(ref, atspi::actionInterface, QStringLiteral("DoAction"), {index}));
    if (const ErrorCode code = atspi::codeOf(done))
        return code == errorAttributeUnsupported ? errorActionUnsupported : code;
    const auto accepted = atspi::firstArgument(done);
    return accepted && accepted->toBool() ? success : errorCannotComplete;
}

ErrorCode AtSpiPlatform::performAction(const Element& element, const QString& action) {
    const Ref ref = refOf(element);
    if (ref.isNull() || element.owner() != this)
        return errorInvalidElement;
    if (action != QLatin1String("AXPress"))
        return errorActionUnsupported;
    return doAction(ref, {QStringLiteral("Press"), QStringLiteral("click")});
}

// Selecting one row is moving the focus onto it, as keyboard navigation would: the table
// selects its focused row. Only a single row can be selected this way.
ErrorCode AtSpiPlatform::setAttributeValue(const Element& element, const QString& attribute,
                                           const Value& value) {
    const Ref table = refOf(element);
    if (table.isNull() || element.owner() != this)
        return errorInvalidElement;
    if (attribute != QLatin1String("AXSelectedRows"))
        return errorAttributeUnsupported;
    const auto* rows = std::get_if<std::vector<Element>>(&value);
    if (!rows || rows->size() != 1)
        return errorIllegalArgument;
    const Ref row = refOf(rows->front());
    if (row.isNull() || row.service != table.service)
        return errorIllegalArgument;
    return doAction(row, {QStringLiteral("SetFocus")});
}

// The desktop's accessibility settings where a known settings program is installed;
// otherwise nothing happens (the mapping document says where the switch is).
void AtSpiPlatform::openAccessibilitySettings() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gnome-control-center"));
    if (!program.isEmpty())
        QProcess::startDetached(program, {QStringLiteral("universal-access")});
}

} // namespace ax
