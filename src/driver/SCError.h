#pragma once

#include "Error.h"

namespace pelorin {

// The driver's failure (and the queue's own texts): one Japanese text shown as is, and what
// kind of failure it is. What follows a failure (a run that starts again by itself, the
// connection check offered beside the message) is decided by the kind, never by the text.
class SCError : public Error {
public:
    enum class Kind {
        // Sportscode was not running, did not answer or could not be reached: a stop that may
        // pass once it answers again.
        unreachable,
        // The Team Library window is not as it should be (not open, its table or a control
        // not found): the connection check tells which step fails.
        libraryStructure,
        // A control of Sportscode did not take a press.
        press,
        other,
    };

    explicit SCError(QString message, Kind kind = Kind::other)
        : message_(std::move(message))
        , kind_(kind) {}
    static SCError unreachable(QString message) {
        return SCError(std::move(message), Kind::unreachable);
    }
    static SCError libraryStructure(QString message) {
        return SCError(std::move(message), Kind::libraryStructure);
    }
    QString description() const override { return message_; }
    const QString& message() const { return message_; }
    Kind kind() const { return kind_; }
    bool unreachable() const { return kind_ == Kind::unreachable; }
    // Whether the connection check is offered beside this failure's message.
    bool offersCheck() const { return offersCheck(kind_); }
    static bool offersCheck(Kind kind) { return kind == Kind::libraryStructure; }

private:
    QString message_;
    Kind kind_ = Kind::other;
};

} // namespace pelorin
