/*
 * Reads an element's children as a small state machine. The constructor picks the first round from
 * the child count; each take() then consumes one round's replies and either queues the next round
 * or ends in finish(). step_ says which kind of replies requests_ will bring, so the two change
 * together.
 */
#include "AtSpiChildren.h"

#include "AtSpiBus.h"
#include "AtSpiRoles.h"

namespace ax::atspi {

ChildrenReading::ChildrenReading(Ref ref, const Decoded<std::int32_t>& count, std::size_t limit)
    : ref_(std::move(ref))
    , count_(count.value)
    , limit_(limit) {
    // Nothing is left to ask: a count of 0 gives an empty list, and a failed count passes on its
    // code.
    if (!count.ok() || count_ == 0) {
        finish({count.ok() ? success : count.code, {}});
        return;
    }
    if (count_ <= childrenInOneCall) {
        askListed();
        return;
    }
    step_ = Step::states;
    requests_ = {Bus::request(ref_, accessibleInterface, QStringLiteral("GetState"))};
}

void ChildrenReading::askListed() {
    step_ = Step::listed;
    requests_ = {Bus::request(ref_, accessibleInterface, QStringLiteral("GetChildren"))};
}

void ChildrenReading::askIndexed(std::size_t limit) {
    step_ = Step::indexed;
    requests_.clear();
    const std::size_t wanted = std::min(std::size_t(count_), limit);
    requests_.reserve(wanted);
    for (std::size_t i = 0; i < wanted; ++i)
        requests_.push_back(
            Bus::request(ref_, accessibleInterface, QStringLiteral("GetChildAtIndex"), {int(i)}));
}

void ChildrenReading::finish(Decoded<std::vector<Ref>> children) {
    step_ = Step::done;
    requests_.clear();
    // GetChildren cannot be told a limit, so its surplus is cut here.
    if (children.ok() && children.value.size() > limit_)
        children.value.resize(limit_);
    result_ = std::move(children);
}

void ChildrenReading::take(const std::vector<QDBusMessage>& replies) {
    switch (step_) {
    case Step::listed:
        return takeListed(replies.front());
    case Step::states:
        return takeStates(replies.front());
    case Step::indexed:
        return takeIndexed(replies);
    case Step::done:
        return;
    }
}

void ChildrenReading::takeListed(const QDBusMessage& reply) {
    Decoded<std::vector<Ref>> children = decodeChildren(reply);
    // With count 5 and limit 100, a list of 1 is short and the 5 are asked by index; with limit 1
    // it is enough. Above childrenInOneCall the list is taken as it comes.
    if (!children.ok() || children.value.size() >= std::min(std::size_t(count_), limit_) ||
        count_ > childrenInOneCall)
        return finish(std::move(children));
    listed_ = std::move(children.value);
    askIndexed(limit_);
}

void ChildrenReading::takeStates(const QDBusMessage& reply) {
    const Decoded<std::uint64_t> states = decodeStates(reply);
    if (!states.ok())
        return finish({states.code, {}});
    const bool managed = state::has(states.value, state::managesDescendants);
    if (!managed && std::size_t(count_) <= maxChildren)
        return askListed();
    // A smaller limit still gets its first children by index, despite the implausible count.
    if (limit_ > childrenPerElement && !managed)
        return finish({errorFailure, {}}); // a table claiming more rows than any holds
    askIndexed(std::min(limit_, childrenPerElement));
}

// A child that vanished meanwhile is left out; a lost answer fails the list.
void ChildrenReading::takeIndexed(const std::vector<QDBusMessage>& replies) {
    Decoded<std::vector<Ref>> children{success, {}};
    for (const QDBusMessage& reply : replies) {
        Decoded<Ref> child = decodeChild(reply);
        if (child.ok())
            children.value.push_back(std::move(child.value));
        else if (child.code != errorNoValue && child.code != errorInvalidElement)
            return finish(listed_.empty() ? Decoded<std::vector<Ref>>{child.code, {}}
                                          : Decoded<std::vector<Ref>>{success, listed_});
    }
    // If 3 were listed and only 2 came by index, the 3 are kept; on a tie the indexed answer
    // stays.
    if (children.value.size() < listed_.size())
        children.value = std::move(listed_);
    finish(std::move(children));
}

} // namespace ax::atspi
