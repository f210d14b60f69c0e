#include "TransferSignal.h"

#include "Film.h"
#include "TextRules.h"
#include "Unicode.h"

#include <cmath>
#include <unicode/locid.h>

namespace pelorin {
namespace {

bool reportsFailure(const QString& message) {
    const QString lower = nfc(fromIcu(toIcu(message).toLower(icu::Locale::getRoot())));
    for (const char16_t* word : {u"failed", u"unable", u"error"})
        if (lower.contains(QString::fromUtf16(word)))
            return true;
    const QString composed = nfc(message);
    for (const char16_t* word : {u"失敗", u"エラー", u"できません"})
        if (composed.contains(QString::fromUtf16(word)))
            return true;
    return false;
}

} // namespace

bool operator==(const TransferSignal& a, const TransferSignal& b) {
    if (a.kind_ != b.kind_)
        return false;
    switch (a.kind_) {
    case TransferSignal::Kind::Downloading:
        return a.fraction_ == b.fraction_;
    case TransferSignal::Kind::Failed:
        return canonicallyEqual(a.message_, b.message_);
    default:
        return true;
    }
}

TransferSignal transferSignal(std::optional<double> progress, const QString& message,
                              bool hasAlert) {
    if (hasAlert)
        return TransferSignal::failed(alertShownText);
    if (reportsFailure(message))
        return TransferSignal::failed(message);
    // A value that is not a number carries no progress: treating it as a fraction would
    // poison the percentage and never let the stall timer see a change.
    if (!progress || std::isnan(*progress))
        return TransferSignal::waiting();
    if (*progress >= 1.0)
        return TransferSignal::completed();
    return TransferSignal::downloading(std::max(0.0, *progress));
}

} // namespace pelorin
