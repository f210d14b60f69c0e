/*
 * Reads the application's accessibility tree through the platform port and turns raw answers into
 * texts, lists, flags and windows. Single-attribute readers pass through valueOf(), where a lost
 * answer becomes an exception and other failures an absent value; batch readers return raw
 * readings for the caller to put through valueOf(). Two bounded breadth-first searches build on
 * these, one visiting elements and one stopping at the first match. connection() checks permission
 * and process before windows() gathers windows from several attributes.
 */
#include "SCUI.h"

#include "SearchBounds.h"

#include <unordered_set>

namespace pelorin {

namespace {

constexpr double messagingTimeout = 2.0;

} // namespace

SCUI::SCUI(ax::Platform& platform, ExtensionFlag& flag)
    : platform_(&platform)
    , flag_(&flag) {}

// ---- readers ------------------------------------------------------------------------------

SCError connectionError(ax::ErrorCode code) {
    return SCError::unreachable(
        QStringLiteral("Sportscodeへの接続に失敗しました（AX ") + QString::number(code) +
        QStringLiteral("）。許可直後の場合はこのアプリを再起動してください。"));
}

SCError notAnswering() {
    return SCError::unreachable(
        QStringLiteral("Sportscodeが応答しません。Sportscodeが固まっていないか確かめ、"
                       "直らない場合はSportscodeを再起動してください。"));
}

bool SCUI::lostAnswer(ax::ErrorCode code) {
    return code == ax::errorCannotComplete || code == ax::errorInvalidElement;
}

ax::Value SCUI::valueOf(ax::Reading reading) {
    // Thrown rather than read as absent, so a walk stops instead of taking an element that timed
    // out for one without children.
    if (lostAnswer(reading.code))
        throw connectionError(reading.code);
    return reading.code == ax::success ? std::move(reading.value) : ax::Value{};
}

ax::Value SCUI::attribute(const ax::Element& element, const QString& name) const {
    return valueOf(platform_->copyAttributeValue(element, name));
}

QString SCUI::string(const ax::Element& element, const QString& name) const {
    ax::Value value = attribute(element, name);
    auto* text = std::get_if<QString>(&value);
    return text ? std::move(*text) : QString();
}

namespace {

// A failed reading holds no value; a missing answer reads as no value.
void normalise(std::vector<ax::Reading>& readings, qsizetype count) {
    // Pads a short answer and cuts a long one, so readings[i] belongs to names[i]. With two names
    // and one reading returned, the second becomes errorNoValue, which valueOf() reads as absent.
    readings.resize(std::size_t(count), ax::Reading{ax::errorNoValue, {}});
    for (ax::Reading& reading : readings)
        if (reading.code != ax::success)
            reading.value = ax::Value{};
}

} // namespace

std::vector<ax::Reading> SCUI::readings(const ax::Element& element,
                                        const QStringList& names) const {
    std::vector<ax::Reading> result = platform_->copyMultipleAttributeValues(element, names);
    normalise(result, names.size());
    return result;
}

// A port call ends within a budget of a few time-outs however many elements it reads, so a
// large library is read in calls of at most this many elements: a slow but answering
// application (each request of a synchronous backend in turn) never comes near the budget.
constexpr std::size_t elementsPerCall = 256;

std::vector<std::vector<ax::Reading>> SCUI::readingsOfEach(const Elements& elements,
                                                           const QStringList& names) const {
    if (elements.size() <= elementsPerCall) {
        std::vector<std::vector<ax::Reading>> result =
            platform_->copyMultipleAttributeValuesOfEach(elements, names);
        // An element the platform gave no list for gets an empty one, which normalise() then
        // fills, so result[i] still stands for elements[i].
        result.resize(elements.size());
        for (std::vector<ax::Reading>& readings : result)
            normalise(readings, names.size());
        return result;
    }
    std::vector<std::vector<ax::Reading>> result;
    result.reserve(elements.size());
    // 600 elements go out as slices of 256, 256 and 88. Each slice fits the limit, so the inner
    // call takes the branch above and the recursion is one level deep.
    for (std::size_t begin = 0; begin < elements.size(); begin += elementsPerCall) {
        const auto from = elements.begin() + std::ptrdiff_t(begin);
        const auto to =
            elements.begin() + std::ptrdiff_t(std::min(elements.size(), begin + elementsPerCall));
        for (std::vector<ax::Reading>& readings : readingsOfEach(Elements(from, to), names))
            result.push_back(std::move(readings));
    }
    return result;
}

SCUI::Elements SCUI::children(const ax::Element& element, const QString& name) const {
    ax::Value value = attribute(element, name);
    auto* list = std::get_if<Elements>(&value);
    return list ? std::move(*list) : Elements{};
}

bool SCUI::enabled(const ax::Element& element) const {
    ax::Value value = attribute(element, ax::attr::enabled);
    // The flag arrives as a number; an absent value reads as disabled, so press() refuses such an
    // element.
    auto* number = std::get_if<double>(&value);
    return number && *number != 0;
}

// ---- searches -----------------------------------------------------------------------------

void SCUI::visitWalk(const ax::Element& root, WalkOptions options, const Visit& visit) const {
    // Used as a queue that is not shortened: next moves along while children are appended at the
    // end. The root is level 0, so levels 0 to walkDepthLimit - 1 are visited.
    std::vector<std::pair<ax::Element, int>> work{{root, 0}};
    std::unordered_set<ax::Element> visited;
    std::size_t returned = 0;
    for (std::size_t next = 0; next < work.size() && returned < walkLimit;) {
        // Copied, not referenced, because emplace_back() below may reallocate work.
        const auto [element, level] = work[next++];
        // A repeat is dropped before it counts towards walkLimit, which also ends cycles. Levels
        // come in ascending order, so an element is first met at its shallowest level.
        if (level >= walkDepthLimit || !visited.insert(element).second)
            continue;
        ++returned;
        const QString role = string(element, ax::attr::role);
        visit(element, role);
        if (options.skipTables && ax::isTableRole(role))
            continue;
        for (const ax::Element& child : children(element))
            work.emplace_back(child, level + 1);
        // A sheet listed both here and among the children is still visited once, thanks to
        // visited.
        if (role == ax::role::window)
            for (const ax::Element& sheet : children(element, ax::attr::sheets))
                work.emplace_back(sheet, level + 1);
    }
}

SCUI::Elements SCUI::walk(const ax::Element& root, WalkOptions options) const {
    Elements result;
    visitWalk(root, options,
              [&](const ax::Element& element, const QString&) { result.push_back(element); });
    return result;
}

std::optional<ax::Element> SCUI::find(const ax::Element& root,
                                      const std::function<bool(const ax::Element&)>& test) const {
    Elements work{root};
    std::unordered_set<ax::Element> visited;
    int taken = 0;
    // Unlike in visitWalk(), repeats count towards the limit and depth is not bounded. An empty
    // result can therefore also mean that findLimit was reached first.
    for (std::size_t next = 0; next < work.size() && taken < findLimit;) {
        const ax::Element element = work[next++];
        ++taken;
        if (!visited.insert(element).second)
            continue;
        if (test(element))
            return element;
        // A table can match by itself, but the search does not go into it, so a long list does not
        // use up findLimit and nothing is found by way of its rows.
        if (!ax::isTableRole(string(element, ax::attr::role)))
            for (const ax::Element& child : children(element))
                work.push_back(child);
    }
    return std::nullopt;
}

// ---- the application and its windows ------------------------------------------------------

ax::Element SCUI::app() const {
    return connection().application;
}

SCUI::Connection SCUI::connection() const {
    // The order decides the message: missing permission first, then an application that is there
    // but silent, then none running. The last two are of kind unreachable, the first is not.
    if (!platform_->isProcessTrusted())
        throw SCError(QStringLiteral(
            "アクセシビリティの許可が必要です。「操作を許可」を押して設定してください。"));
    const std::vector<std::int32_t> pids = platform_->runningApplications(bundleID);
    if (pids.empty() && !platform_->silentApplications().empty())
        throw notAnswering(); // where only an answer tells which application it is
    if (pids.empty())
        throw SCError::unreachable(
            QStringLiteral("Sportscodeを起動し、Team Libraryを開いてください。"));
    // With several processes the first one listed is used. The time-out is set on each call, since
    // the element is obtained anew here.
    ax::Element application = platform_->applicationElement(pids.front());
    platform_->setMessagingTimeout(application, messagingTimeout);
    return {application, pids.front()};
}

QString SCUI::applicationVersion(std::int32_t pid) const {
    QString version;
    if (platform_->applicationVersion(pid, version) != ax::success)
        version.clear();
    return version;
}

namespace {

// Keeps the order of first meeting, which matters because library() returns the first window that
// fits.
void appendOnce(SCUI::Elements& list, const ax::Element& element) {
    if (std::find(list.begin(), list.end(), element) == list.end())
        list.push_back(element);
}

// ["AXRole", "AXChildren"]
QString quotedList(const QStringList& names) {
    QStringList quoted;
    quoted.reserve(names.size());
    for (const QString& name : names)
        quoted.append(u'"' + name + u'"');
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

} // namespace

SCUI::Elements SCUI::windows() const {
    const ax::Element application = app();

    // Read without valueOf() because the rule here is stricter: a missing value or unsupported
    // attribute counts as no list, and any other failure throws, even one valueOf() would read as
    // absent.
    ax::Reading listed = platform_->copyAttributeValue(application, ax::attr::windows);
    if (listed.code != ax::success && listed.code != ax::errorNoValue &&
        listed.code != ax::errorAttributeUnsupported)
        throw connectionError(listed.code);

    Elements list;
    if (auto* elements = std::get_if<Elements>(&listed.value); elements && listed.code == 0)
        list = std::move(*elements);

    for (const QString& name : {ax::attr::focusedWindow, ax::attr::mainWindow}) {
        const ax::Value value = attribute(application, name);
        if (auto* window = std::get_if<ax::Element>(&value))
            appendOnce(list, *window);
    }
    // One batch for the children's roles: Sportscode keeps a window for every saved file, and
    // one request each would make every reading here grow with them.
    const Elements all = children(application);
    const auto roles = readingsOfEach(all, {ax::attr::role});
    for (std::size_t i = 0; i < all.size(); ++i) {
        // front() exists because readingsOfEach() gives one reading per name. A lost role throws,
        // so a window is not quietly left out.
        const ax::Value role = valueOf(roles[i].front());
        const auto* text = std::get_if<QString>(&role);
        if (text && *text == ax::role::window)
            appendOnce(list, all[i]);
    }
    if (!list.empty())
        return list;

    // These values just fill the error text: a failed call leaves PID 0 or an empty name list and
    // does not replace the failure being reported.
    std::int32_t pid = 0;
    if (platform_->pid(application, pid) != ax::success)
        pid = 0;
    QStringList names;
    if (platform_->copyAttributeNames(application, names) != ax::success)
        names.clear();
    // A Sportscode that has just been started again shows no window yet.
    throw SCError::unreachable(QStringLiteral("Sportscodeのウィンドウが取得できません。PID ") +
                               QString::number(pid) + QStringLiteral("、属性 ") +
                               quotedList(names) +
                               QStringLiteral("。Team Libraryを前面にして再読込してください。"));
}

void SCUI::requestPermission() const {
    platform_->promptForTrust();
    platform_->openAccessibilitySettings();
}

} // namespace pelorin
