/*
 * A tagged value whose fraction or message has meaning for one kind only. The constructor is
 * private, so signals are made through the named factories, which fill the unused payload with
 * zero or an empty text. Equality looks only at the payload that the kind uses.
 */
#pragma once

#include <QString>
#include <optional>
#include <variant>

namespace pelorin {

// What one reading of the progress sheet means.
class TransferSignal {
public:
    enum class Kind { Downloading, Failed, Waiting, Completed };

    // Does not check the range; transferSignal() passes values from 0.0 up to, but not including,
    // 1.0.
    static TransferSignal downloading(double fraction) { return {Kind::Downloading, fraction, {}}; }
    static TransferSignal failed(QString message) { return {Kind::Failed, 0, std::move(message)}; }
    static TransferSignal waiting() { return {Kind::Waiting, 0, {}}; }
    static TransferSignal completed() { return {Kind::Completed, 0, {}}; }

    Kind kind() const { return kind_; }
    double fraction() const { return fraction_; }       // Downloading only
    const QString& message() const { return message_; } // Failed only

    friend bool operator==(const TransferSignal& a, const TransferSignal& b);

private:
    TransferSignal(Kind k, double f, QString m)
        : kind_(k)
        , fraction_(f)
        , message_(std::move(m)) {}
    Kind kind_;
    double fraction_;
    QString message_;
};

inline const QString alertShownText =
    QStringLiteral("Sportscodeに確認画面が表示されています。内容を確認してください。");

// Classifies (value, information line, alert) of one reading.
TransferSignal transferSignal(std::optional<double> progress, const QString& message,
                              bool hasAlert);

} // namespace pelorin
