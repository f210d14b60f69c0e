#pragma once

#include "QueueModel.h"

namespace pelorin {

// What tests read of the model beyond its interface, through the one friend it names for them.
struct QueueModelProbe {
    // Driver calls posted that have neither come back nor been dropped.
    static int pendingDriverCalls(const QueueModel& model) { return model.pendingCalls_; }
    // Driver calls posted that the driver thread has not begun.
    static int queuedDriverCalls(const QueueModel& model) { return model.driverThread_->queued(); }
};

// None once the driver thread has fallen quiet.
inline int pendingDriverCalls(const QueueModel& model) {
    return QueueModelProbe::pendingDriverCalls(model);
}

} // namespace pelorin
