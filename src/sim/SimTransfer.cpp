/*
 * Computes what a download shows at a given time from its arguments alone, keeping no state
 * between calls. viewAt() covers the time up to the open press; afterOpen() takes over once the
 * transfer has an opened time, and there the stall, failure, alert and close fractions no longer
 * count.
 */
#include "SimTransfer.h"

#include <algorithm>
#include <cmath>

namespace sim {
namespace {

// The fraction at which the bar stops for good: the lowest knob that stops it, else 1.
double ceilingOf(const Faults& faults) {
    double ceiling = 1;
    for (const auto& stop : {faults.stallAt, faults.failAt, faults.alertAt, faults.closeAt})
        if (stop)
            ceiling = std::min(ceiling, *stop);
    return ceiling;
}

bool reached(const std::optional<double>& knob, double fraction) {
    return knob && fraction >= *knob;
}

TransferView afterOpen(const Transfer& transfer, const Faults& faults, pelorin::TimePoint now) {
    const double since = pelorin::secondsBetween(*transfer.opened, now);
    TransferView view;
    view.sheet = since < faults.sheetCloseDelaySeconds;
    view.value = 1;
    view.title = faults.sheetTitle.isEmpty() ? transfer.item.title : faults.sheetTitle;
    view.information = QStringLiteral("Download complete");
    view.openEnabled = true;
    view.saved = since >= faults.fileDelaySeconds;
    // An infinite file delay means no file will come, so the sheet's closing alone ends the
    // transfer.
    view.over = !view.sheet && (view.saved || std::isinf(faults.fileDelaySeconds));
    return view;
}

} // namespace

TransferView viewAt(const Transfer& transfer, const Faults& faults, pelorin::TimePoint now) {
    if (transfer.opened)
        return afterOpen(transfer, faults, now);

    TransferView view;
    const double running =
        pelorin::secondsBetween(transfer.pressed, now) - faults.sheetDelaySeconds;
    if (running < 0)
        return view;
    // Thresholds are tested on this value, which keeps growing past the bar's stop: with stallAt
    // 0.4 and failAt 0.7 the bar rests at 0.4 and the failure text still appears at 0.7.
    const double raw = transfer.item.seconds > 0 ? running / transfer.item.seconds : 1;
    if (reached(faults.closeAt, raw) || transfer.alertDismissed) {
        view.over = true;
        return view;
    }

    view.sheet = true;
    view.value = std::clamp(std::min(raw, ceilingOf(faults)), 0.0, 1.0);
    view.title = faults.sheetTitle.isEmpty() ? transfer.item.title : faults.sheetTitle;
    view.alert = reached(faults.alertAt, raw);
    if (view.alert && faults.alertAlone) {
        view.sheet = false;
        return view;
    }
    const bool complete = view.value >= 1;
    if (reached(faults.failAt, raw))
        view.information = faults.failureText;
    else if (complete)
        view.information = QStringLiteral("Download complete");
    else
        view.information =
            QStringLiteral("Downloading %1%").arg(static_cast<int>(std::floor(view.value * 100)));
    const double sinceComplete = running - transfer.item.seconds;
    // A bar stopped below 1 is never complete. With a 1 second sheet delay, a 4 second item and a
    // 2 second open delay, the control is enabled 7 seconds after the press.
    view.openEnabled = complete && sinceComplete >= faults.openDelaySeconds;
    return view;
}

} // namespace sim
