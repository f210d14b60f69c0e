#include "TitleSearch.h"

#include <gtest/gtest.h>

using namespace pelorin;

namespace {

struct Case {
    QString query;
    QString title;
    bool found;
};

TEST(TitleSearch, CaseInsensitiveCanonicallyEquivalentWidthAndAccentSensitive) {
    const Case cases[] = {
        {"abc", "XABCY", true},
        {" abc", "abc", false},
        {"", "", true},
        {u"caf\u00E9"_qs, u"Cafe\u0301 2"_qs, true}, // precomposed query, decomposed title
        {u"cafe\u0301"_qs, u"CAF\u00C9"_qs, true},   // and the reverse
        {"abc", u"ＡＢＣ"_qs, false},                // width is not folded
        {u"ａｂｃ"_qs, u"ＡＢＣ"_qs, true},          // full-width case still folds
        {"e", u"caf\u00E9"_qs, false},               // no folding of diacritics
        {"e", u"cafe\u0301"_qs, false},              // not even when decomposed
        {"q", u"q\u0307x"_qs, false},                // never inside a base + mark cluster
        {u"q\u0307"_qs, u"Aq\u0307x"_qs, true},
        {u"が"_qs, u"試合\u304B\u3099"_qs, true},
        {"strasse", u"STRASSE"_qs, true},
        {u"ß"_qs, "Strasse", true}, // full case folding
    };
    for (const auto& c : cases)
        EXPECT_EQ(TitleSearch(c.query).matches(c.title), c.found)
            << c.query.toStdString() << " in " << c.title.toStdString();
}

TEST(TitleSearch, TurkishLocaleFoldsTheDottedAndDotlessI) {
    EXPECT_TRUE(TitleSearch(u"ı"_qs, QLocale(QLocale::Turkish)).matches("I"));
    EXPECT_FALSE(TitleSearch(u"ı"_qs, QLocale(QLocale::English)).matches("I"));
}

} // namespace
