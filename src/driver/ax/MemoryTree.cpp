#include "MemoryTree.h"

#include "BoundedLog.h"
#include "Names.h"

#include <chrono>
#include <thread>

namespace ax {

// One attribute of a node. A read tries the fields in a fixed order: error first, then the read
// hook, then the stored value. A slot may exist with stored == false, because registering a hook
// or an error creates it too. The hooks are shared pointers so that a request can keep one alive
// after the lock is released, even if it is replaced or its node is removed meanwhile.
struct MemoryTree::Slot {
    QString name;
    Value value;
    bool stored = false;
    ErrorCode error = success;
    double errorDelay = 0;
    bool timesOut = false;
    std::shared_ptr<const ReadHook> read;
    std::shared_ptr<const SetHook> write;
};

struct MemoryTree::Node {
    std::vector<Slot> attributes;
    // Past indexedFrom attributes, where each name's first slot is among the first `indexed`
    // slots: extended as slots are appended, rebuilt after one is removed.
    mutable QHash<QString, std::size_t> index;
    mutable std::size_t indexed = 0;
    QHash<QString, int> reads; // reads by attribute, alone or among several in one request
    std::vector<std::pair<QString, std::shared_ptr<const ActionHook>>> actions;
    ErrorCode namesError = success;
    ErrorCode pidError = success;
    std::optional<std::int32_t> pid;
    QString version; // of an application node
    std::optional<double> messagingTimeout;
};

// Both are defined here, not in the header, because the map owns its nodes through
// unique_ptr<Node> and Node is complete only in this file.
MemoryTree::MemoryTree() = default;
MemoryTree::~MemoryTree() = default;

// ---- internals ----------------------------------------------------------------------------

MemoryTree::Node* MemoryTree::find(const Element& element) {
    // Tokens are counted per tree, so token 1 of another tree would otherwise match this tree's
    // first node.
    if (element.owner() != this)
        return nullptr;
    const auto found = nodes_.find(element.token());
    return found == nodes_.end() ? nullptr : found->second.get();
}

// The cast is sound because the non-const find() changes nothing; it only hands out a mutable
// pointer, which becomes const again on return.
const MemoryTree::Node* MemoryTree::find(const Element& element) const {
    return const_cast<MemoryTree*>(this)->find(element);
}

// The strict lookup for setup calls: a dead or foreign handle there throws, while the port calls
// use find() and answer with an error code.
MemoryTree::Node& MemoryTree::at(const Element& element) {
    Node* node = find(element);
    if (!node)
        throw std::invalid_argument("MemoryTree: element is not a live node of this tree");
    return *node;
}

namespace {

// A node with this many attributes looks them up by an index, so that one with very many (a
// replayed file may hold any number) is built and read in linear time.
constexpr std::size_t indexedFrom = 32;

template <class Node> std::ptrdiff_t positionIn(const Node& node, const QString& attribute) {
    const auto& list = node.attributes;
    if (list.size() < indexedFrom) {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].name == attribute)
                return std::ptrdiff_t(i);
        return -1;
    }
    for (; node.indexed < list.size(); ++node.indexed)
        if (!node.index.contains(list[node.indexed].name))
            node.index.insert(list[node.indexed].name, node.indexed);
    const auto found = node.index.constFind(attribute);
    return found == node.index.cend() ? -1 : std::ptrdiff_t(*found);
}

} // namespace

MemoryTree::Slot& MemoryTree::slot(Node& node, const QString& attribute) {
    if (const std::ptrdiff_t at = positionIn(node, attribute); at >= 0)
        return node.attributes[std::size_t(at)];
    node.attributes.push_back(Slot{attribute, {}, false, success, 0, false, {}, {}});
    return node.attributes.back();
}

const MemoryTree::Slot* MemoryTree::findSlot(const Node& node, const QString& attribute) {
    const std::ptrdiff_t at = positionIn(node, attribute);
    return at >= 0 ? &node.attributes[std::size_t(at)] : nullptr;
}

void MemoryTree::count(Op op) {
    ++requests_[static_cast<int>(op)];
}

// Must be the last step that needs the lock: it comes back unlocked, so the caller may no longer
// touch tree state. The total and the realDelays_ flag are handled before unlocking, and the sleep
// comes after it so that other threads can use the tree meanwhile.
void MemoryTree::delay(Lock& lock, double seconds) {
    virtualDelay_ += seconds;
    const bool sleep = realDelays_ && seconds > 0;
    lock.unlock();
    if (sleep)
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// ---- building -----------------------------------------------------------------------------

Element MemoryTree::node(Attributes attributes) {
    // Built before locking, since no other thread can reach the node until it is in the map.
    auto node = std::make_unique<Node>();
    node->attributes.reserve(attributes.size());
    for (auto& [name, value] : attributes)
        node->attributes.push_back(Slot{name, std::move(value), true, success, 0, false, {}, {}});
    Lock lock(mutex_);
    // Incremented before use, so the first node gets token 1 and 0 never names a node;
    // applicationElement() relies on that for unknown processes.
    const std::uint64_t token = ++lastToken_;
    nodes_.emplace(token, std::move(node));
    return Element(this, token);
}

Element MemoryTree::child(const Element& parent, Attributes attributes) {
    // Two separate lock periods, as node() and appendChild() each take the mutex. Another thread
    // may see the new node before it is in the parent's list.
    Element made = node(std::move(attributes));
    appendChild(parent, made);
    return made;
}

// Hooks on the attribute stay in place, so a read hook still outranks the value stored here.
void MemoryTree::set(const Element& element, const QString& attribute, Value value) {
    Lock lock(mutex_);
    Slot& s = slot(at(element), attribute);
    s.value = std::move(value);
    s.stored = true;
    s.error = success;
    s.timesOut = false;
}

void MemoryTree::unset(const Element& element, const QString& attribute) {
    Lock lock(mutex_);
    Node& node = at(element);
    std::erase_if(node.attributes, [&](const Slot& s) { return s.name == attribute; });
    node.index.clear();
    node.indexed = 0;
}

void MemoryTree::setChildren(const Element& parent, std::vector<Element> children) {
    set(parent, ax::attr::children, std::move(children));
}

void MemoryTree::appendChild(const Element& parent, const Element& child) {
    Lock lock(mutex_);
    Slot& s = slot(at(parent), ax::attr::children);
    // A new slot, or one holding some other kind of value, starts again as an empty list; std::get
    // below would throw otherwise.
    if (!std::holds_alternative<std::vector<Element>>(s.value))
        s.value = std::vector<Element>{};
    std::get<std::vector<Element>>(s.value).push_back(child);
    s.stored = true;
}

// Frees this one node. Its children stay live, and lists elsewhere that hold its handle keep it;
// requests through that handle then give errorInvalidElement.
void MemoryTree::remove(const Element& element) {
    Lock lock(mutex_);
    // Called just for its check: it throws on a handle that is not live before anything is erased.
    at(element);
    nodes_.erase(element.token());
    // Process entries that point at the node go too, so applicationElement() falls back to the
    // handle with token 0.
    for (auto it = applications_.begin(); it != applications_.end();)
        it = it.value() == element ? applications_.erase(it) : std::next(it);
}

// Looks past errors and read hooks to the stored value, and gives an absent Value for a dead
// handle instead of throwing.
Value MemoryTree::peek(const Element& element, const QString& attribute) const {
    Lock lock(mutex_);
    const Node* node = find(element);
    const Slot* s = node ? findSlot(*node, attribute) : nullptr;
    return s && s->stored ? s->value : Value{};
}

std::vector<Element> MemoryTree::childrenOf(const Element& parent) const {
    // peek() returns a copy, so the list can be examined without the lock. A value that is not a
    // list counts as no children.
    Value value = peek(parent, ax::attr::children);
    auto* list = std::get_if<std::vector<Element>>(&value);
    return list ? *list : std::vector<Element>{};
}

bool MemoryTree::contains(const Element& element) const {
    Lock lock(mutex_);
    return find(element) != nullptr;
}

std::size_t MemoryTree::size() const {
    Lock lock(mutex_);
    return nodes_.size();
}

// ---- faults and hooks ---------------------------------------------------------------------

void MemoryTree::setError(const Element& element, const QString& attribute, ErrorCode code,
                          double delaySeconds) {
    Lock lock(mutex_);
    Slot& s = slot(at(element), attribute);
    s.error = code;
    s.errorDelay = delaySeconds;
    // Ends an earlier setTimeout(), so the fixed delay given here applies instead of the messaging
    // time-out.
    s.timesOut = false;
}

void MemoryTree::setTimeout(const Element& element, const QString& attribute) {
    Lock lock(mutex_);
    Slot& s = slot(at(element), attribute);
    s.error = errorCannotComplete;
    // Only a flag is kept; the wait is looked up at each read. With no time-out set a read costs
    // 6.0 s, and after setMessagingTimeout(app, 0.5) the same attribute costs 0.5 s.
    s.timesOut = true;
}

void MemoryTree::clearError(const Element& element, const QString& attribute) {
    // The stored value and hooks were never touched by the fault, so reads answer from them again.
    setError(element, attribute, success);
}

// An empty hook removes the current one. A request already running the old hook holds its own
// pointer and finishes with it.
void MemoryTree::onRead(const Element& element, const QString& attribute, ReadHook hook) {
    Lock lock(mutex_);
    slot(at(element), attribute).read =
        hook ? std::make_shared<const ReadHook>(std::move(hook)) : nullptr;
}

void MemoryTree::onSet(const Element& element, const QString& attribute, SetHook hook) {
    Lock lock(mutex_);
    slot(at(element), attribute).write =
        hook ? std::make_shared<const SetHook>(std::move(hook)) : nullptr;
}

void MemoryTree::onAction(const Element& element, const QString& action, ActionHook hook) {
    Lock lock(mutex_);
    auto& actions = at(element).actions;
    // Keeps at most one entry per action. Registering an action again moves it to the end of the
    // list that copyActionNames() gives; an empty hook just removes it.
    std::erase_if(actions, [&](const auto& entry) { return entry.first == action; });
    if (hook)
        actions.emplace_back(action, std::make_shared<const ActionHook>(std::move(hook)));
}

void MemoryTree::setAttributeNamesError(const Element& element, ErrorCode code) {
    Lock lock(mutex_);
    at(element).namesError = code;
}

void MemoryTree::setPidError(const Element& element, ErrorCode code) {
    Lock lock(mutex_);
    at(element).pidError = code;
}

void MemoryTree::setRequestDelay(double seconds) {
    Lock lock(mutex_);
    requestDelay_ = seconds;
}

void MemoryTree::setRealDelays(bool real) {
    Lock lock(mutex_);
    realDelays_ = real;
}

double MemoryTree::virtualDelay() const {
    Lock lock(mutex_);
    return virtualDelay_;
}

// ---- the running application --------------------------------------------------------------

void MemoryTree::setTrusted(bool trusted) {
    Lock lock(mutex_);
    trusted_ = trusted;
}

void MemoryTree::setRunning(const QString& bundleID, std::vector<std::int32_t> pids) {
    Lock lock(mutex_);
    if (pids.empty())
        running_.remove(bundleID);
    else
        running_.insert(bundleID, std::move(pids));
}

void MemoryTree::setApplication(std::int32_t pid, const Element& application) {
    Lock lock(mutex_);
    // Comes first because at() throws on a dead handle, which leaves the process table unchanged.
    at(application).pid = pid;
    applications_.insert(pid, application);
}

void MemoryTree::setApplicationVersion(std::int32_t pid, const QString& version) {
    Lock lock(mutex_);
    const auto found = applications_.constFind(pid);
    if (found == applications_.cend())
        throw std::invalid_argument("MemoryTree: no application is set for this pid");
    at(found.value()).version = version;
}

int MemoryTree::promptCount() const {
    Lock lock(mutex_);
    return prompts_;
}

int MemoryTree::settingsOpenCount() const {
    Lock lock(mutex_);
    return settingsOpened_;
}

std::optional<double> MemoryTree::messagingTimeout(const Element& element) const {
    Lock lock(mutex_);
    const Node* node = find(element);
    return node ? node->messagingTimeout : std::nullopt;
}

// ---- counters and logs --------------------------------------------------------------------

int MemoryTree::requests(Op op) const {
    Lock lock(mutex_);
    return requests_[static_cast<int>(op)];
}

int MemoryTree::totalRequests() const {
    Lock lock(mutex_);
    int total = 0;
    for (int n : requests_)
        total += n;
    return total;
}

int MemoryTree::reads(const QString& attribute) const {
    Lock lock(mutex_);
    return readsByName_.value(attribute);
}

int MemoryTree::reads(const Element& element, const QString& attribute) const {
    Lock lock(mutex_);
    const Node* node = find(element);
    return node ? node->reads.value(attribute) : 0;
}

std::vector<std::pair<Element, QString>> MemoryTree::actionLog() const {
    Lock lock(mutex_);
    return actionLog_;
}

std::vector<std::pair<Element, QString>> MemoryTree::setLog() const {
    Lock lock(mutex_);
    return setLog_;
}

// Clears request and read counts, both logs and the summed delay. The prompt and settings counts,
// faults, hooks and time-outs survive.
void MemoryTree::resetCounters() {
    Lock lock(mutex_);
    requests_ = {};
    readsByName_.clear();
    for (auto& [token, node] : nodes_)
        node->reads.clear();
    actionLog_.clear();
    setLog_.clear();
    virtualDelay_ = 0;
}

// ---- the port -----------------------------------------------------------------------------

bool MemoryTree::isProcessTrusted() {
    Lock lock(mutex_);
    count(Op::isProcessTrusted);
    // Copied while still locked, because delay() unlocks before the return.
    const bool trusted = trusted_;
    delay(lock, requestDelay_);
    return trusted;
}

void MemoryTree::promptForTrust() {
    Lock lock(mutex_);
    count(Op::promptForTrust);
    ++prompts_;
}

std::vector<std::int32_t> MemoryTree::runningApplications(const QString& bundleID) {
    Lock lock(mutex_);
    count(Op::runningApplications);
    auto pids = running_.value(bundleID);
    delay(lock, requestDelay_);
    return pids;
}

Element MemoryTree::applicationElement(std::int32_t pid) {
    Lock lock(mutex_);
    count(Op::applicationElement);
    // An unknown process still gives a handle, which answers errorInvalidElement.
    return applications_.value(pid, Element(this, 0));
}

ErrorCode MemoryTree::applicationVersion(std::int32_t pid, QString& version) {
    Lock lock(mutex_);
    count(Op::applicationVersion);
    const auto found = applications_.constFind(pid);
    const Node* node = found == applications_.cend() ? nullptr : find(found.value());
    const ErrorCode code = !node                     ? errorInvalidElement
                           : node->version.isEmpty() ? errorNoValue
                                                     : success;
    if (code == success)
        version = node->version;
    delay(lock, requestDelay_);
    return code;
}

void MemoryTree::setMessagingTimeout(const Element& application, double seconds) {
    Lock lock(mutex_);
    count(Op::setMessagingTimeout);
    // The node's copy serves messagingTimeout() alone; the tree-wide value below is what timed-out
    // reads wait for.
    if (Node* node = find(application))
        node->messagingTimeout = seconds;
    lastMessagingTimeout_ = seconds;
}

MemoryTree::Answer MemoryTree::answer(const Element& element, const QString& attribute,
                                      bool countRead) {
    if (countRead) {
        ++readsByName_[attribute];
        if (Node* counted = find(element))
            ++counted->reads[attribute];
    }
    const Node* node = find(element);
    if (!node)
        return {{errorInvalidElement, {}}, {}, 0};
    const Slot* s = findSlot(*node, attribute);
    if (!s)
        return {{errorAttributeUnsupported, {}}, {}, 0};
    if (s->error != success)
        return {{s->error, {}}, {}, s->timesOut ? lastMessagingTimeout_ : s->errorDelay};
    if (s->read)
        return {{}, s->read, 0};
    if (!s->stored)
        return {{errorAttributeUnsupported, {}}, {}, 0};
    return {{std::holds_alternative<std::monostate>(s->value) ? errorNoValue : success, s->value},
            {},
            0};
}

Reading MemoryTree::copyAttributeValue(const Element& element, const QString& attribute) {
    Lock lock(mutex_);
    count(Op::copyAttributeValue);
    Answer a = answer(element, attribute);
    // The wait comes before the hook runs, so the hook sees the tree as it is after the delay. A
    // request delay of 0.1 s and an error delay of 0.5 s add up to 0.6 s.
    delay(lock, requestDelay_ + a.delay);
    return a.hook ? (*a.hook)() : std::move(a.reading);
}

std::vector<Reading> MemoryTree::copyMultipleAttributeValues(const Element& element,
                                                             const QStringList& attributes) {
    std::vector<Reading> readings;
    readings.reserve(std::size_t(attributes.size()));
    Lock lock(mutex_);
    count(Op::copyMultipleAttributeValues);
    // Starts with the request delay, once for the batch. At 0.1 s, with two of three attributes
    // failing after 0.5 s each, the total is 1.1 s.
    double seconds = requestDelay_;
    for (const QString& attribute : attributes) {
        Answer a = answer(element, attribute);
        seconds += a.delay;
        if (a.hook) {
            // Outside the lock, in order: a hook may change what the next attribute reads.
            lock.unlock();
            readings.push_back((*a.hook)());
            // The next answer() needs the lock and looks the element up afresh, so nothing found
            // earlier is used after a hook. If the hook removed the node, the remaining attributes
            // read errorInvalidElement.
            lock.lock();
        } else {
            readings.push_back(std::move(a.reading));
        }
    }
    // Here the summed wait follows the hooks, unlike in copyAttributeValue(), where it precedes
    // the hook.
    delay(lock, seconds);
    return readings;
}

ErrorCode MemoryTree::attributeValueCount(const Element& element, const QString& attribute,
                                          std::int64_t& values) {
    Lock lock(mutex_);
    count(Op::attributeValueCount);
    Answer a = answer(element, attribute, false);
    delay(lock, requestDelay_ + a.delay);
    return countOf(a.hook ? (*a.hook)() : std::move(a.reading), values);
}

ErrorCode MemoryTree::copyAttributeNames(const Element& element, QStringList& names) {
    Lock lock(mutex_);
    count(Op::copyAttributeNames);
    const Node* node = find(element);
    ErrorCode code = node ? node->namesError : errorInvalidElement;
    // On an error the caller's list is left as it was. On success it also names slots that hold
    // only a hook or a fault.
    if (code == success) {
        names.clear();
        for (const Slot& s : node->attributes)
            names.append(s.name);
    }
    delay(lock, requestDelay_);
    return code;
}

ErrorCode MemoryTree::pid(const Element& element, std::int32_t& pid) {
    Lock lock(mutex_);
    count(Op::pid);
    const Node* node = find(element);
    // Order of precedence: dead handle, forced error, known process identifier. A live node that
    // was never given to setApplication() ends at errorFailure.
    ErrorCode code = !node            ? errorInvalidElement
                     : node->pidError ? node->pidError
                     : node->pid      ? success
                                      : errorFailure;
    if (code == success)
        pid = *node->pid;
    delay(lock, requestDelay_);
    return code;
}

ErrorCode MemoryTree::setAttributeValue(const Element& element, const QString& attribute,
                                        const Value& value) {
    Lock lock(mutex_);
    count(Op::setAttributeValue);
    // Logged before the lookup, so writes to dead handles appear in the log too.
    appendBounded(setLog_, std::pair(element, attribute), logLimit);
    Node* node = find(element);
    if (!node) {
        delay(lock, requestDelay_);
        return errorInvalidElement;
    }
    // Writing an attribute the node lacks adds it, so such a write succeeds.
    Slot& s = slot(*node, attribute);
    if (s.write) {
        // A copy of the pointer, because once delay() unlocks, another thread may move or free the
        // slot that s refers to. The value is not stored on this path; the hook does that if
        // wanted.
        auto hook = s.write;
        delay(lock, requestDelay_);
        return (*hook)(value);
    }
    // Unlike set(), this leaves an error on the attribute in place, so reads keep failing until it
    // is cleared.
    s.value = value;
    s.stored = true;
    delay(lock, requestDelay_);
    return success;
}

ErrorCode MemoryTree::performAction(const Element& element, const QString& action) {
    Lock lock(mutex_);
    count(Op::performAction);
    appendBounded(actionLog_, std::pair(element, action), logLimit);
    const Node* node = find(element);
    if (!node) {
        delay(lock, requestDelay_);
        return errorInvalidElement;
    }
    // Holds the hook past the unlock, so it stays valid even if it removes its own node or
    // registers a replacement.
    std::shared_ptr<const ActionHook> hook;
    for (const auto& [name, registered] : node->actions)
        if (name == action)
            hook = registered;
    // An action without a hook pays the delay as well, before errorActionUnsupported is returned.
    delay(lock, requestDelay_);
    return hook ? (*hook)() : errorActionUnsupported;
}

ErrorCode MemoryTree::copyActionNames(const Element& element, QStringList& names) {
    Lock lock(mutex_);
    count(Op::copyActionNames);
    const Node* node = find(element);
    // For a dead handle the caller's list is not cleared.
    if (node) {
        names.clear();
        for (const auto& entry : node->actions)
            names.append(entry.first);
    }
    delay(lock, requestDelay_);
    return node ? success : errorInvalidElement;
}

// Opens nothing; the call is just counted, for settingsOpenCount() and requests().
void MemoryTree::openAccessibilitySettings() {
    Lock lock(mutex_);
    count(Op::openAccessibilitySettings);
    ++settingsOpened_;
}

} // namespace ax
