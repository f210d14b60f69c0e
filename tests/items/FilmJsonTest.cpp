/*
 * Pins down the JSON form of a FilmList: the exact bytes encodeFilms() writes and what
 * decodeFilms() accepts. Writing is checked against a literal and against a tree built by
 * nlohmann::json, reading by round trip, by shuffled members and by malformed input. Decoding is
 * all or nothing: it gives the whole list or no value, so an empty list stays distinct from a
 * failure.
 */
#include "FilmJson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

using namespace pelorin;

namespace {

TEST(Film, CreationDefaultsAndFieldByFieldEquality) {
    const Film f("id", "T", "", "k");
    EXPECT_FALSE(f.selected);
    EXPECT_EQ(f.status, u"未選択"_s);

    // Each copy differs from f in one field, so the inequality can come from that field alone.
    Film ticked = f;
    ticked.selected = true;
    EXPECT_FALSE(f == ticked);
    Film retitled = f;
    retitled.title = "U";
    EXPECT_FALSE(f == retitled);
    // Canonically equivalent texts are equal.
    EXPECT_EQ(Film("id", u"caf\u00E9"_s, "", "k"), Film("id", u"cafe\u0301"_s, "", "k"));
}

TEST(FilmJson, WritesCompactMembersInOrderAndReadsBack) {
    const FilmList films{Film("a\u001Fb", u"試合 \"A\""_s, "", u"映像"_s, true, "custom"),
                         Film("x", "Y", "2024/05/01", "Playlist")};
    const QByteArray json = encodeFilms(films);
    EXPECT_EQ(json, QByteArray(R"([{"id":"a\u001fb","title":"試合 \"A\"","date":"","kind":"映像",)"
                               R"("selected":true,"status":"custom"},{"id":"x","title":"Y",)"
                               R"("date":"2024/05/01","kind":"Playlist","selected":false,)"
                               R"("status":"未選択"}])"));
    EXPECT_EQ(decodeFilms(json), films);
    EXPECT_EQ(encodeFilms({}), "[]");
    EXPECT_EQ(decodeFilms("[]"), FilmList{});
}

// UTF-8 of a text whose unpaired surrogates read '?', as the list's writer spells them (Qt's
// own conversion differs between versions).
std::string utf8WithQuestionMarks(const QString& text) {
    // Walks UTF-16 units: a high surrogate directly followed by a low one is kept as a pair, any
    // other surrogate becomes '?'. The units D800, 'a', DC00 give "?a?".
    QString paired;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // The extra ++i steps over the low half, which would otherwise be met again and read
            // as unpaired.
            paired.append(c).append(text[++i]);
        } else {
            paired.append(c.isSurrogate() ? QChar(u'?') : c);
        }
    }
    return paired.toStdString();
}

// The list is written as a stream; a JSON library's tree of the same records, dumped compact,
// is the reference for escaping and UTF-8 of every kind of character.
TEST(FilmJson, TheStreamWritesWhatATreeWouldForEveryCharacter) {
    // All 128 ASCII characters, NUL among them, so control characters, the quote and the backslash
    // each pass through the escaping.
    QString ascii;
    for (char16_t c = 0; c < 0x80; ++c)
        ascii.append(QChar(c));
    // The fourth text has unpaired halves at both ends; the fifth ends on a high one, where there
    // is no next unit to look at.
    const QString texts[] = {ascii,
                             u"é 試合 \u00A0\u2028\uFFFF"_s,
                             u"\U0001F3C9 rugby"_s,
                             QString(QChar(0xD800)) + "a" + QChar(0xDC00),
                             QString("end") + QChar(0xD83C),
                             {}};
    FilmList films;
    // The ordered variant keeps members as inserted; the plain one would sort them by name and
    // never match the stream.
    nlohmann::ordered_json tree = nlohmann::ordered_json::array();
    for (const QString& t : texts) {
        // The length's parity varies the flag: the three-unit text gives false, the 128-unit one
        // true.
        films.append(Film(t, t, t, t, t.size() % 2 == 0, t));
        nlohmann::ordered_json object;
        for (const char* name : {"id", "title", "date", "kind"})
            object[name] = utf8WithQuestionMarks(t);
        object["selected"] = t.size() % 2 == 0;
        object["status"] = utf8WithQuestionMarks(t);
        tree.push_back(object);
    }
    const std::string expected =
        tree.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    EXPECT_EQ(encodeFilms(films).toStdString(), expected);
}

TEST(FilmJson, ReadsMembersInAnyOrderAndIgnoresExtraOnes) {
    const auto films = decodeFilms(R"([{"status":"s","extra":[1],"selected":false,"kind":"k",)"
                                   R"("date":"d","title":"t","id":"i"}])");
    ASSERT_TRUE(films);
    EXPECT_EQ(*films, FilmList{Film("i", "t", "d", "k", false, "s")});
}

TEST(FilmJson, AnyBadElementFailsTheWholeList) {
    const char* good =
        R"({"id":"i","title":"t","date":"d","kind":"k","selected":true,"status":"s"})";
    // In turn: status missing, selected missing, selected as a number and as a string, a numeric
    // date, a null id, and an element that is no object.
    const QByteArray bad[] = {
        R"({"id":"i","title":"t","date":"d","kind":"k","selected":true})",
        R"({"id":"i","title":"t","date":"d","kind":"k","status":"s"})",
        R"({"id":"i","title":"t","date":"d","kind":"k","selected":1,"status":"s"})",
        R"({"id":"i","title":"t","date":"d","kind":"k","selected":"true","status":"s"})",
        R"({"id":"i","title":"t","date":3,"kind":"k","selected":true,"status":"s"})",
        R"({"id":null,"title":"t","date":"d","kind":"k","selected":true,"status":"s"})",
        R"("text")",
    };
    // The bad element follows a good one, so a decoder that kept the records read so far would be
    // caught.
    for (const QByteArray& element : bad)
        EXPECT_FALSE(decodeFilms("[" + QByteArray(good) + "," + element + "]"))
            << element.toStdString();
    // A bare object, a list cut short, empty input, null, and a byte that is not valid UTF-8
    // inside a string.
    for (const QByteArray& notAList : {QByteArray(good), QByteArray("[{"), QByteArray(""),
                                       QByteArray("null"), QByteArray("[\"\xff\"]")})
        EXPECT_FALSE(decodeFilms(notAList)) << notAList.toStdString();
}

} // namespace
