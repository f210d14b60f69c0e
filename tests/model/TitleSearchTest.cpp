#include "TitleSearch.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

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
        {u"caf\u00E9"_s, u"Cafe\u0301 2"_s, true}, // precomposed query, decomposed title
        {u"cafe\u0301"_s, u"CAF\u00C9"_s, true},   // and the reverse
        {"abc", u"ＡＢＣ"_s, false},               // width is not folded
        {u"ａｂｃ"_s, u"ＡＢＣ"_s, true},          // full-width case still folds
        {"e", u"caf\u00E9"_s, false},              // no folding of diacritics
        {"e", u"cafe\u0301"_s, false},             // not even when decomposed
        {"q", u"q\u0307x"_s, false},               // never inside a base + mark cluster
        {u"q\u0307"_s, u"Aq\u0307x"_s, true},
        {u"が"_s, u"試合\u304B\u3099"_s, true},
        {"strasse", u"STRASSE"_s, true},
        {u"ß"_s, "Strasse", true}, // full case folding
    };
    for (const auto& c : cases)
        EXPECT_EQ(TitleSearch(c.query).matches(c.title), c.found)
            << c.query.toStdString() << " in " << c.title.toStdString();
}

TEST(TitleSearch, TurkishLocaleFoldsTheDottedAndDotlessI) {
    EXPECT_TRUE(TitleSearch(u"ı"_s, QLocale(QLocale::Turkish)).matches("I"));
    EXPECT_FALSE(TitleSearch(u"ı"_s, QLocale(QLocale::English)).matches("I"));
}

} // namespace
