#pragma once

#include "Error.h"

namespace pelorin {

// The driver's failure (and the queue's own texts): one Japanese text shown as is.
class SCError : public Error {
public:
    explicit SCError(QString message)
        : message_(std::move(message)) {}
    QString description() const override { return message_; }
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace pelorin
