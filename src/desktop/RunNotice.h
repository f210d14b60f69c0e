#pragma once

#include "QueueModel.h"

#include <QString>

namespace pelorin::desktop {

// What the notice at the end of a run says: how it ended, how many items it saved and how many
// times it started again by itself, for a run through its queue how many ticked items it left
// unsaved, and for a stop the reason as the window's message line shows it.
struct RunNotice {
    QString title;
    QString body;

    // `end` and `message` are the model's once the run has ended.
    // `left`: the ticked items still unsaved.
    static RunNotice after(QueueModel::RunEnd end, const QString& message, int saved,
                           int resumes = 0, int left = 0);
};

} // namespace pelorin::desktop
