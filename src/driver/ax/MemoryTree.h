#pragma once

#include "Platform.h"

#include <QHash>
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace ax {

// An element tree held in memory that answers the accessibility port: the peer of the driver
// in tests and benchmarks, and the base of the simulated application.
//
// Every element is a node owned by the tree (Element owner = the tree, token = node id).
// A node holds named attributes; an attribute is either stored (a Value, possibly absent),
// computed by a read hook, or made to fail with an error code. Reading an attribute the node
// does not have gives errorAttributeUnsupported; an attribute stored as an absent Value gives
// errorNoValue; a removed node or a foreign handle gives errorInvalidElement.
//
// Thread safety: all state sits behind one mutex, so any thread may call any member. Hooks
// are copied out under the lock and called after it is released, so a hook may freely read
// or change the tree (including replacing itself); it must not assume the tree is unchanged
// between its return and the caller's next request.
//
// Delays: every request may carry a delay (a per-request delay for all requests, plus the
// delay of a failing attribute, e.g. a time-out). By default delays are only added up
// (virtualDelay()); with setRealDelays(true) the calling thread sleeps for them, outside the
// lock.
class MemoryTree : public Platform {
public:
    using Attribute = std::pair<QString, Value>;
    using Attributes = std::vector<Attribute>;
    // Decides what a read gives, instead of the stored value.
    using ReadHook = std::function<Reading()>;
    // Decides the error code of a write; to change what reads back, the hook writes the tree
    // (e.g. tree.set(element, attribute, something)). Without a hook a write stores the value
    // and succeeds.
    using SetHook = std::function<ErrorCode(const Value& requested)>;
    // Performs an action; its result is the action's error code.
    using ActionHook = std::function<ErrorCode()>;

    // The requests the port offers, for counting.
    enum class Op {
        isProcessTrusted,
        promptForTrust,
        runningApplications,
        applicationElement,
        setMessagingTimeout,
        copyAttributeValue,
        copyMultipleAttributeValues,
        copyAttributeNames,
        pid,
        setAttributeValue,
        performAction,
        openAccessibilitySettings,
        copyActionNames,
        applicationVersion,
        attributeValueCount,
        count_
    };

    MemoryTree();
    ~MemoryTree() override;
    MemoryTree(const MemoryTree&) = delete;
    MemoryTree& operator=(const MemoryTree&) = delete;

    // ---- building -------------------------------------------------------------------------

    // A new node with these attributes, in this order.
    Element node(Attributes attributes = {});
    // A new node appended to parent's "AXChildren".
    Element child(const Element& parent, Attributes attributes = {});
    // Stores a value (an absent Value reads as errorNoValue); clears an error set on it.
    void set(const Element& element, const QString& attribute, Value value);
    // Removes the attribute: reads give errorAttributeUnsupported.
    void unset(const Element& element, const QString& attribute);
    void setChildren(const Element& parent, std::vector<Element> children);
    void appendChild(const Element& parent, const Element& child);
    // The node stops existing and is freed: every request on it gives errorInvalidElement.
    // Handles are never reused, so a stale one never reaches a newer node.
    void remove(const Element& element);

    // The stored value (absent when none), without counting a request.
    Value peek(const Element& element, const QString& attribute) const;
    std::vector<Element> childrenOf(const Element& parent) const;
    bool contains(const Element& element) const;
    // Live nodes.
    std::size_t size() const;

    // ---- faults and hooks -----------------------------------------------------------------

    // Reads of this attribute give `code` after `delaySeconds`; success (0) removes the fault.
    void setError(const Element& element, const QString& attribute, ErrorCode code,
                  double delaySeconds = 0);
    // A read that times out: errorCannotComplete after the messaging time-out last set on any
    // element (defaultMessagingTimeout when none was set). A tree is one application's
    // interface, so that is the application's time-out for every element of it.
    void setTimeout(const Element& element, const QString& attribute);
    void clearError(const Element& element, const QString& attribute);
    void onRead(const Element& element, const QString& attribute, ReadHook hook);
    void onSet(const Element& element, const QString& attribute, SetHook hook);
    void onAction(const Element& element, const QString& action, ActionHook hook);
    // Errors of the two element-wide reads (0 restores normal answers).
    void setAttributeNamesError(const Element& element, ErrorCode code);
    void setPidError(const Element& element, ErrorCode code);

    // Delay added to every request; delays are virtual unless real delays are on.
    void setRequestDelay(double seconds);
    void setRealDelays(bool real);
    double virtualDelay() const;

    // ---- the running application ----------------------------------------------------------

    void setTrusted(bool trusted);
    // The running instances of an application; an empty list removes it.
    void setRunning(const QString& bundleID, std::vector<std::int32_t> pids);
    // The node that applicationElement(pid) returns, and whose pid() reads `pid`.
    void setApplication(std::int32_t pid, const Element& application);
    // What applicationVersion(pid) reads for the application set for `pid`; empty (the default)
    // reads as errorNoValue. It goes with the application's node.
    void setApplicationVersion(std::int32_t pid, const QString& version);
    int promptCount() const;
    int settingsOpenCount() const;
    // The last messaging time-out set on this element (none when never set).
    std::optional<double> messagingTimeout(const Element& element) const;

    // ---- counters and logs ----------------------------------------------------------------

    int requests(Op op) const;
    int totalRequests() const;
    // Reads of this attribute name on any element, alone or among several in one request.
    int reads(const QString& attribute) const;
    int reads(const Element& element, const QString& attribute) const;
    // Writes and actions requested, in order (also those that failed); the most recent
    // logLimit at least.
    static constexpr std::size_t logLimit = 4096;
    std::vector<std::pair<Element, QString>> actionLog() const;
    std::vector<std::pair<Element, QString>> setLog() const;
    void resetCounters();

    // ---- the port -------------------------------------------------------------------------

    bool isProcessTrusted() override;
    void promptForTrust() override;
    std::vector<std::int32_t> runningApplications(const QString& bundleID) override;
    Element applicationElement(std::int32_t pid) override;
    ErrorCode applicationVersion(std::int32_t pid, QString& version) override;
    void setMessagingTimeout(const Element& application, double seconds) override;
    Reading copyAttributeValue(const Element& element, const QString& attribute) override;
    // One request: each attribute answers exactly as its own read would (faults, hooks in
    // order, delays of failing attributes added up); the per-request delay counts once.
    std::vector<Reading> copyMultipleAttributeValues(const Element& element,
                                                     const QStringList& attributes) override;
    // One request of its own, not counted as a read of the attribute.
    ErrorCode attributeValueCount(const Element& element, const QString& attribute,
                                  std::int64_t& values) override;
    ErrorCode copyAttributeNames(const Element& element, QStringList& names) override;
    ErrorCode pid(const Element& element, std::int32_t& pid) override;
    ErrorCode setAttributeValue(const Element& element, const QString& attribute,
                                const Value& value) override;
    ErrorCode performAction(const Element& element, const QString& action) override;
    // The actions that have a hook (onAction).
    ErrorCode copyActionNames(const Element& element, QStringList& names) override;
    void openAccessibilitySettings() override;

private:
    struct Slot;
    struct Node;
    using Lock = std::unique_lock<std::mutex>;

    Node* find(const Element& element);
    const Node* find(const Element& element) const;
    Node& at(const Element& element);
    Slot& slot(Node& node, const QString& attribute);
    static const Slot* findSlot(const Node& node, const QString& attribute);
    void count(Op op);
    // One attribute's answer, under the lock: a reading, or the hook that gives it.
    struct Answer {
        Reading reading;
        std::shared_ptr<const ReadHook> hook;
        double delay = 0;
    };
    Answer answer(const Element& element, const QString& attribute, bool countRead = true);
    // Records the delay and, with real delays, sleeps for it after unlocking.
    void delay(Lock& lock, double seconds);

    mutable std::mutex mutex_;
    std::unordered_map<std::uint64_t, std::unique_ptr<Node>> nodes_; // live nodes only
    std::uint64_t lastToken_ = 0;
    std::array<int, static_cast<int>(Op::count_)> requests_{};
    QHash<QString, int> readsByName_;
    std::vector<std::pair<Element, QString>> actionLog_;
    std::vector<std::pair<Element, QString>> setLog_;
    QHash<QString, std::vector<std::int32_t>> running_;
    QHash<std::int32_t, Element> applications_;
    bool trusted_ = true;
    int prompts_ = 0;
    int settingsOpened_ = 0;
    double requestDelay_ = 0;
    bool realDelays_ = false;
    double virtualDelay_ = 0;
    double lastMessagingTimeout_ = defaultMessagingTimeout;
};

} // namespace ax
