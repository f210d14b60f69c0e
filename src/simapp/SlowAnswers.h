#pragma once

#include <QObject>

namespace simapp {

// A busy application: every accessibility request waits this long before it is answered, and
// requests are answered one at a time, as the toolkit serves them on the main thread. Installed
// as an application event filter: the bus hands each request to its object as a call event.
class SlowAnswers final : public QObject {
public:
    explicit SlowAnswers(int milliseconds)
        : milliseconds_(milliseconds) {}
    void setMilliseconds(int milliseconds) { milliseconds_ = milliseconds; }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    int milliseconds_;
};

} // namespace simapp
