/*
 * Checks transferSignal, which turns a progress value, a message and an alert flag into failed,
 * waiting, downloading or completed. The table fixes the order of the rules: the alert first, then
 * failure words in the message, then the progress. The second test fixes when two signals are
 * equal.
 */
#include "TransferSignal.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

using namespace pelorin;

namespace {

struct Case {
    std::optional<double> progress;
    QString message;
    bool alert;
    TransferSignal expected;
};

TEST(TransferSignal, ClassifiesEachReadingByTheFirstRuleThatApplies) {
    const double inf = std::numeric_limits<double>::infinity();
    // Some rows carry two causes to show which one wins: an alert hides the message "ERROR", and
    // "Download Failed" outweighs a progress of 1.0. Words match in any case and inside other
    // words, so "no terrors here" fails through "error". Progress from 1.0 up is completed, and a
    // negative one is raised, so -0.2 gives downloading(0).
    const Case cases[] = {
        {0.4, "", true, TransferSignal::failed(alertShownText)},
        {0.4, "ERROR", true, TransferSignal::failed(alertShownText)},
        {1.0, "Download Failed", false, TransferSignal::failed("Download Failed")},
        {0.5, "ERROR 42", false, TransferSignal::failed("ERROR 42")},
        {0.5, "no terrors here", false, TransferSignal::failed("no terrors here")},
        {0.5, "Unable to save", false, TransferSignal::failed("Unable to save")},
        {std::nullopt, u"ダウンロードに失敗しました"_s, false,
         TransferSignal::failed(u"ダウンロードに失敗しました"_s)},
        {std::nullopt, u"通信エラー"_s, false, TransferSignal::failed(u"通信エラー"_s)},
        // Decomposed で (て + voicing mark) still reads as the keyword.
        {0.2, QString::fromUtf16(u"保存\u3066\u3099きません"), false,
         TransferSignal::failed(QString::fromUtf16(u"保存\u3066\u3099きません"))},
        {std::nullopt, "", false, TransferSignal::waiting()},
        {std::nullopt, "Preparing", false, TransferSignal::waiting()},
        {1.0, "", false, TransferSignal::completed()},
        {1.5, "", false, TransferSignal::completed()},
        {0.999, "", false, TransferSignal::downloading(0.999)},
        {0.0, "", false, TransferSignal::downloading(0)},
        {-0.2, "", false, TransferSignal::downloading(0)},
        {inf, "", false, TransferSignal::completed()},
        {-inf, "", false, TransferSignal::downloading(0)},
        // Not a number carries no progress.
        {std::nan(""), "", false, TransferSignal::waiting()},
    };
    // In the failure text, -99 marks a row without progress.
    for (const auto& c : cases)
        EXPECT_EQ(transferSignal(c.progress, c.message, c.alert), c.expected)
            << c.message.toStdString() << " " << c.progress.value_or(-99);
}

TEST(TransferSignal, FailedTextsCompareByCanonicalEquivalence) {
    EXPECT_EQ(TransferSignal::failed(u"\u00E9"_s), TransferSignal::failed(u"e\u0301"_s));
    EXPECT_FALSE(TransferSignal::failed("a") == TransferSignal::failed("b"));
    // The amount is part of the comparison, not just the kind of signal.
    EXPECT_FALSE(TransferSignal::downloading(0.5) == TransferSignal::downloading(0.25));
}

} // namespace
