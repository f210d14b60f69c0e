#pragma once

#include <QString>
#include <functional>

namespace pelorin::desktop {

// Posts a desktop notification about a run.
class RunNotifier {
public:
    virtual ~RunNotifier() = default;
    // A run begins: a notifier that needs the user's permission asks for it now (at the first
    // run, never at start-up), so that the notice at the end can be posted.
    virtual void prepare() {}
    // `onClick` runs on the main thread when the user clicks the notice.
    virtual void post(const QString& title, const QString& body, std::function<void()> onClick) = 0;
};

class NullRunNotifier final : public RunNotifier {
public:
    void post(const QString&, const QString&, std::function<void()>) override {}
};

} // namespace pelorin::desktop
