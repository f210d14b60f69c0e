/*
 * Checks the rules that turn texts read from a library into titles and items that can be compared:
 * normalizedLibraryTitle, trimmed, libraryFilm and isDownloadLabel. The tables mix full-width
 * forms, decomposed kana and Unicode spaces with plain text, since equal-looking texts may be
 * stored differently. For rows without a stable ID, the expected ids are spelled out cell by cell.
 */
#include "TextRules.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace pelorin;

namespace {

// Stands between the cells in an id built from a row, as in "A", U+001F, "d".
const QChar unitSeparator(0x001F);

struct TitleCase {
    QString input;
    QString expected;
};

TEST(NormalizedLibraryTitle, RemovesOnlyATrailingClipCountThenComposesAndTrims) {
    const QString decomposedGa = QString::fromUtf16(u"\u304B\u3099"); // か + voicing mark
    // One count is removed, and it has to stand at the very end. "A (2 clips) (3 clips)" therefore
    // keeps its first count, and "Match A (3 clips) " keeps its count because the space after it
    // is trimmed later.
    const TitleCase cases[] = {
        {"Match A (12 clips)", "Match A"},
        {u"Match A（3 クリップ）"_s, "Match A"},
        {"Match A (1 CLIP)", "Match A"},
        {"Match A(3clips)", "Match A"},
        {u"Match A (3 clips）"_s, "Match A"},
        {u"Match A (３ clips)"_s, "Match A"},
        {u"Match A\u3000(3 clips)"_s, "Match A"},
        {"(3 clips)", ""},
        {"A (2 clips) (3 clips)", "A (2 clips)"},
        {"Match (3 clips) B", "Match (3 clips) B"},
        {"Match (clips)", "Match (clips)"},
        {"Match [3 clips]", "Match [3 clips]"},
        {"Match A (3 clips) ", "Match A (3 clips)"},
        {"  Match A  ", "Match A"},
        {decomposedGa + "ame (2 clips)", u"がame"_s},
        // "プ" stored as "フ" + U+309A, as file names may hold it.
        {u"Match A（3 クリッ\u30D5\u309A）"_s, "Match A"},
        {u"Match A（3 クリッ\u30D5\u309A）"_s, normalizedLibraryTitle(u"Match A"_s)},
        {u"Cafe\u0301 (3 clips)"_s, u"Café"_s},
        {"MATCH a", "MATCH a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(normalizedLibraryTitle(c.input), c.expected) << c.input.toStdString();
}

TEST(Trimmed, RemovesEveryWhiteSpaceCharacterAtTheEndsOnly) {
    // The ideographic space between a and b stays, although the same character is removed at the
    // start.
    EXPECT_EQ(trimmed(u"\u00A0\u3000\t\n\u0085\u2028 a \u3000b\u2029\r\u000B"_s), u"a \u3000b"_s);
    EXPECT_EQ(trimmed(u"\u3000"_s), "");
    // Zero-width space is not White_Space and stays.
    EXPECT_EQ(trimmed(u"\u200Ba"_s), u"\u200Ba"_s);
}

// An empty expected means that the row gives no item.
struct RowCase {
    QStringList cells;
    std::optional<QString> stableID;
    std::optional<Film> expected;
};

TEST(LibraryFilm, TurnsCellsIntoAnItemOrNothing) {
    // A given stable ID is used as it is, spaces included; otherwise the id joins the trimmed
    // cells. A blank third cell still counts, so "A", "d", "  " gives an id that ends in a
    // separator and an empty kind, while a missing third cell gives 映像. A fourth cell enters the
    // id but no other field.
    const RowCase cases[] = {
        {{"  Match A ", " 2024/05/01 "},
         std::nullopt,
         Film(QString("Match A") + unitSeparator + "2024/05/01", "Match A", "2024/05/01",
              u"映像"_s)},
        {{}, QString("libraryDataIndicator-1"), std::nullopt},
        {{"", "2024/05/01", "Video"}, std::nullopt, std::nullopt},
        {{u" \u3000"_s, "2024/05/01"}, QString("x"), std::nullopt},
        {{"A", "d", "Playlist", "extra"},
         QString(" libraryDataIndicator-7 "),
         Film(" libraryDataIndicator-7 ", "A", "d", "Playlist")},
        {{"A", "d", "  "},
         std::nullopt,
         Film(QString("A") + unitSeparator + "d" + unitSeparator, "A", "d", "")},
        {{"A", "d", "k", "e"},
         std::nullopt,
         Film(QStringList{"A", "d", "k", "e"}.join(unitSeparator), "A", "d", "k")},
        {{"A"}, std::nullopt, Film("A", "A", "", u"映像"_s)},
    };
    for (const auto& c : cases) {
        const auto film = libraryFilm(c.cells, c.stableID);
        // Has to stop the test on a mismatch, because the comparison below dereferences expected.
        ASSERT_EQ(film.has_value(), c.expected.has_value()) << c.cells.join('|').toStdString();
        if (film) {
            EXPECT_EQ(*film, *c.expected) << film->id.toStdString();
            EXPECT_FALSE(film->selected);
            EXPECT_EQ(film->status, u"未選択"_s);
        }
    }
}

TEST(LibraryFilm, SameCellsUpToSurroundingSpaceGiveTheSameId) {
    EXPECT_EQ(libraryFilm({" A", "d "})->id, libraryFilm({"A\t", "\u3000d"})->id);
}

TEST(IsDownloadLabel, AcceptsExactlyTheTwoWordsAnyCaseTrimmed) {
    // The last text stores ダ and ド as a base kana plus U+3099, so the comparison has to treat
    // decomposed text as equal.
    for (const QString& yes :
         {u" Download "_s, u"DOWNLOAD"_s, u"download"_s, u"ダウンロード"_s,
          u"\u3000ダウンロード\n"_s, u"\u30BF\u3099ウンロ\u30FC\u30C8\u3099"_s})
        EXPECT_TRUE(isDownloadLabel(yes)) << yes.toStdString();
    // The first three contain an accepted word, so finding the word inside a longer text is not
    // enough.
    for (const QString& no :
         {u"Downloads"_s, u"Download…"_s, u"ダウンロード中"_s, u""_s, u"Down load"_s})
        EXPECT_FALSE(isDownloadLabel(no)) << no.toStdString();
}

} // namespace
