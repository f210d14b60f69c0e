#pragma once

#include <QString>

namespace pelorin::desktop {

// What the notice at the end of a run says: how it ended and how many items it saved, and
// for a stop the reason as the window's message line shows it.
struct RunNotice {
    QString title;
    QString body;

    // `message` is the model's message once the run has ended.
    static RunNotice after(const QString& message, int saved);
};

} // namespace pelorin::desktop
