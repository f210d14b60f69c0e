#pragma once

#include "Clock.h"
#include "SimFaults.h"
#include "SimLibrary.h"

#include <optional>

namespace sim {

// One download started by the Download button. Everything it shows follows from the press
// times, the item, the fault knobs and the clock, so moving the clock moves the transfer.
struct Transfer {
    Item item;
    pelorin::TimePoint pressed;
    std::optional<pelorin::TimePoint> opened;
    bool alertDismissed = false;
    bool filesSaved = false;
};

// What a transfer shows at one moment.
struct TransferView {
    bool sheet = false;
    double value = 0;
    QString title;
    QString information;
    bool alert = false;
    bool openEnabled = false;
    // The item's file is saved by now.
    bool saved = false;
    // Nothing more will change: the transfer can be forgotten.
    bool over = false;
};

TransferView viewAt(const Transfer& transfer, const Faults& faults, pelorin::TimePoint now);

} // namespace sim
