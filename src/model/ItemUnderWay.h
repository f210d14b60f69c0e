#pragma once

#include "Clock.h"
#include "SCUI.h"

#include <optional>

namespace pelorin {

// The item the run is processing and what the run has learnt of it: whether its Download
// press was sent, where, the times its limits are measured from, and the documents and
// windows open before its press. The library window outlives the item: the next item's ticks
// watch it too.
class ItemUnderWay {
public:
    explicit ItemUnderWay(TimePoint now)
        : began_(now)
        , lastChange_(now) {}

    // Absent between items.
    const std::optional<QString>& id() const { return id_; }

    // The run takes `id`: nothing pressed yet, its clocks start now.
    void begin(const QString& id, TimePoint now);
    void end() { id_.reset(); }

    void documentsOpen(SCUI::UrlSet documents, std::optional<SCUI::Elements> windows);
    // Download was pressed and Sportscode told where.
    void pressed(const SCUI::Started& started, TimePoint now);
    // The press failed; `sent` tells whether it reached Sportscode all the same.
    void pressFailed(bool sent) { pressSent_ = sent; }
    // A stop now interrupts the item: its press was sent, so it is never pressed again.
    bool pressSent() const { return id_ && pressSent_; }

    // A reading of the transfer; the stall limit counts from its last change.
    void reading(double fraction, TimePoint now);
    // The sheet's open control was pressed: the completion limit counts from now.
    void openPressed(SCUI::Pressed press, TimePoint now);
    // Whether the last press answered with the messaging time-out's code; asked once, by the
    // next reading of the sheet, which decides whether it took.
    bool takeUnconfirmed() { return std::exchange(unconfirmed_, false); }

    TimePoint began() const { return began_; }
    TimePoint lastChange() const { return lastChange_; }
    TimePoint pressedAt() const { return pressedAt_; }
    const SCUI::UrlSet& previouslyOpen() const { return previouslyOpen_; }
    // Read only when the item's document window is to be closed.
    const std::optional<SCUI::Elements>& windowsBefore() const { return windowsBefore_; }
    const ax::Element& libraryWindow() const { return libraryWindow_; }
    std::int32_t libraryPid() const { return libraryPid_; }

private:
    std::optional<QString> id_;
    bool pressSent_ = false;
    bool unconfirmed_ = false;
    TimePoint began_;
    TimePoint lastChange_;
    TimePoint pressedAt_;
    double lastProgress_ = -1.0;
    SCUI::UrlSet previouslyOpen_;
    std::optional<SCUI::Elements> windowsBefore_;
    ax::Element libraryWindow_;
    std::int32_t libraryPid_ = 0;
};

} // namespace pelorin
