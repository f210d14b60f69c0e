/*
 * Setters through which the run records each stage of its current item; a setter overwrites only
 * its own fields, so the others keep earlier values.
 */
#include "ItemUnderWay.h"

namespace pelorin {

void ItemUnderWay::begin(const QString& id, TimePoint now) {
    id_ = id;
    pressSent_ = false;
    unconfirmed_ = false;
    began_ = lastChange_ = now;
    lastProgress_ = -1.0;
}

void ItemUnderWay::documentsOpen(SCUI::UrlSet documents, std::optional<SCUI::Elements> windows) {
    previouslyOpen_ = std::move(documents);
    windowsBefore_ = std::move(windows);
}

void ItemUnderWay::pressed(const SCUI::Started& started, TimePoint now) {
    pressSent_ = true;
    pressedAt_ = now;
    libraryWindow_ = started.window;
    libraryPid_ = started.pid;
    unconfirmed_ = started.press == SCUI::Pressed::unconfirmed;
}

void ItemUnderWay::reading(double fraction, TimePoint now) {
    // begin() sets -1, so a first reading of 0 already counts as a change.
    if (fraction != lastProgress_) {
        lastChange_ = now;
        lastProgress_ = fraction;
    }
}

void ItemUnderWay::openPressed(SCUI::Pressed press, TimePoint now) {
    unconfirmed_ = press == SCUI::Pressed::unconfirmed;
    // From here began_ no longer tells when the item was taken.
    began_ = now;
}

} // namespace pelorin
