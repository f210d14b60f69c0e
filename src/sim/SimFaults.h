#pragma once

#include "ax/Value.h"

#include <QString>
#include <limits>
#include <optional>

namespace sim {

// What setting "AXSelectedRows" does.
enum class Selection {
    Normal,     // the requested rows become selected
    Refused,    // the write fails with Faults::selectionError, nothing changes
    AnotherRow, // the row after the requested one becomes selected instead
    TwoRows,    // the requested row and the one after it become selected
    NoRow,      // the selection becomes empty
};

inline constexpr double never = std::numeric_limits<double>::infinity();

// Behaviour knobs, read whenever the simulator computes its state: set them before the
// Download press they should affect (changing one mid-transfer takes effect at once).
// Fractions are of the transfer (0 to 1); seconds follow the simulator's clock.
struct Faults {
    Selection selection = Selection::Normal;
    ax::ErrorCode selectionError = ax::errorCannotComplete;

    // The progress sheet appears this long after the Download press (never: it never does).
    double sheetDelaySeconds = 0;
    // The bar stops moving at this fraction, and stays there.
    std::optional<double> stallAt;
    // At this fraction the bar stops and the information line shows failureText.
    std::optional<double> failAt;
    QString failureText = QStringLiteral("Download failed: the connection was lost.");
    // At this fraction the bar stops and an alert sheet appears on the window.
    std::optional<double> alertAt;
    QString alertText = QStringLiteral("The item could not be downloaded.");
    // With alertAt: the alert appears alone, without the progress sheet, as when a download
    // fails at once.
    bool alertAlone = false;
    // At this fraction the progress sheet closes, and the item is never saved.
    std::optional<double> closeAt;
    // The sheet shows this title instead of the item's (empty: the item's).
    QString sheetTitle;
    // The open control is enabled this long after the bar is full (never: it never is).
    double openDelaySeconds = 0;
    // After open is pressed, the sheet stays this long (never: it never closes).
    double sheetCloseDelaySeconds = 0;
    // After open is pressed, the file is saved and its document window shown this long
    // later (never: neither ever happens).
    double fileDelaySeconds = 0;
    // The item is saved twice, under its own extension and under secondExtension, each
    // shown in a document window.
    bool twoFiles = false;
    QString secondExtension = QStringLiteral("mp4");

    // A selection shows, and reads back, only this long after it was asked for.
    double selectionDelaySeconds = 0;
    // Download is enabled only while exactly one row is selected.
    bool downloadNeedsOneRow = false;

    // Download, the progress sheet's open control and a document window's close button answer
    // their press this long after performing it, as AppKit applications answer a press that
    // opens a sheet, a modal or a document. Past the messaging time-out the press is done all
    // the same, but the port answers errorCannotComplete.
    double downloadAnswerSeconds = 0;
    double openAnswerSeconds = 0;
    double closeAnswerSeconds = 0;
};

} // namespace sim
