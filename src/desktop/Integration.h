#pragma once

#include "RunObserver.h"
#include "SavedFileReveal.h"
#include "SingleInstance.h"

class QQuickWindow;

namespace pelorin::desktop {

// The running program's ties to the desktop: its runs seen by the session (awake, progress on
// the launcher entry, a notice at the end), a later start raising the window, a saved item's
// file shown in the file manager, and a word in the log at the first frame.
class Integration {
public:
    Integration(QueueModel& model, QQuickWindow& window, SingleInstance& instance);

private:
    RunObserver observer_;
    SavedFileReveal reveal_;
};

} // namespace pelorin::desktop
