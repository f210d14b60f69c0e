#pragma once

#include "QueueModel.h"

#include <QString>

namespace pelorin::desktop {

// What the notice at the end of a run says: how it ended and how many items it saved, and
// for a stop the reason as the window's message line shows it.
struct RunNotice {
    QString title;
    QString body;

    // `end` and `message` are the model's once the run has ended.
    static RunNotice after(QueueModel::RunEnd end, const QString& message, int saved);
};

} // namespace pelorin::desktop
