#pragma once

#include "Error.h"

namespace pelorin {

// The driver's failure (and the queue's own texts): one Japanese text shown as is.
class SCError : public Error {
public:
    explicit SCError(QString message)
        : message_(std::move(message)) {}
    // Sportscode was not running, did not answer or could not be reached: a stop that may pass
    // once it answers again.
    static SCError unreachable(QString message) {
        SCError error(std::move(message));
        error.unreachable_ = true;
        return error;
    }
    QString description() const override { return message_; }
    const QString& message() const { return message_; }
    bool unreachable() const { return unreachable_; }

private:
    QString message_;
    bool unreachable_ = false;
};

} // namespace pelorin
