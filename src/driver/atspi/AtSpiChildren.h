#pragma once

#include "AtSpiReplies.h"
#include "AtSpiRounds.h"

#include <QDBusMessage>
#include <vector>

namespace ax::atspi {

// Up to this many children are asked in one GetChildren without a further question; a longer
// list is asked whole only of an element that does not manage its descendants (its state set
// says), else one index at a time.
constexpr std::int32_t childrenInOneCall = 1000;

// One element's children, read after its ChildCount in as few rounds as the count allows:
// GetChildren for a short list; for a long one its state set first, then GetChildren, or
// GetChildAtIndex for the first ones (at most childrenPerElement) when the element manages its
// descendants (a spreadsheet claims 2³¹−1 cells and builds every one it is asked for) or claims
// more than any list holds; at most `limit` are kept. When GetChildren lists fewer than the count
// (GTK 4's stacks), the children are read by index as well and the longer answer is kept. Each
// round's requests may travel in flight with those of other elements.
class ChildrenReading final : public Rounds {
public:
    ChildrenReading(Ref ref, const Decoded<std::int32_t>& count, std::size_t limit);

    void take(const std::vector<QDBusMessage>& replies) override;
    const Decoded<std::vector<Ref>>& result() const { return result_; }

private:
    enum class Step { listed, states, indexed, done };
    void askListed();
    void askIndexed(std::size_t limit);
    void finish(Decoded<std::vector<Ref>> children);
    void takeListed(const QDBusMessage& reply);
    void takeStates(const QDBusMessage& reply);
    void takeIndexed(const std::vector<QDBusMessage>& replies);

    Ref ref_;
    std::int32_t count_ = 0;
    std::size_t limit_;
    Step step_ = Step::done;
    std::vector<Ref> listed_; // what GetChildren gave, while the indexed reading checks it
    Decoded<std::vector<Ref>> result_;
};

} // namespace ax::atspi
