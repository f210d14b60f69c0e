#include "FilmJson.h"

#include <array>
#include <cstring>
#include <nlohmann/json.hpp>

namespace pelorin {
namespace {

using Json = nlohmann::ordered_json;

constexpr char hexDigits[] = "0123456789abcdef";

// The most bytes one UTF-16 unit can take in the output: a control character as \u00XX.
constexpr qsizetype maxBytesPerUnit = 6;

// ASCII that a JSON string holds as is: printable, neither the quote nor the backslash.
constexpr auto plainAscii = [] {
    // Starts all false, so control characters below 0x20, which the loop skips, stay marked for
    // escaping.
    std::array<bool, 0x80> plain{};
    for (int c = 0x20; c < 0x80; ++c)
        plain[std::size_t(c)] = c != '"' && c != '\\';
    return plain;
}();

char* putEscape(char* out, char16_t c) {
    *out++ = '\\';
    switch (c) {
    case u'"':
        *out++ = '"';
        return out;
    case u'\\':
        *out++ = '\\';
        return out;
    case u'\b':
        *out++ = 'b';
        return out;
    case u'\f':
        *out++ = 'f';
        return out;
    case u'\n':
        *out++ = 'n';
        return out;
    case u'\r':
        *out++ = 'r';
        return out;
    case u'\t':
        *out++ = 't';
        return out;
    default:
        *out++ = 'u';
        *out++ = '0';
        *out++ = '0';
        *out++ = hexDigits[c >> 4];
        *out++ = hexDigits[c & 0xF];
        return out;
    }
}

// Needs c to be 0x80 or more, as putString() writes ASCII itself. Each branch writes the lead byte
// and any middle bytes; the last byte is common to all. U+3042 gives E3 81 82. The result is at
// most three bytes for one unit or four for a surrogate pair, within maxBytesPerUnit.
char* putCodePoint(char* out, char32_t c) {
    if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
    } else {
        *out++ = char(0xF0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3F));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
    }
    *out++ = char(0x80 | (c & 0x3F));
    return out;
}

// A JSON string in UTF-8, escaped as the reader expects; an unpaired surrogate becomes '?',
// as Qt 6.4's QString::toUtf8 writes it (later Qt drops it; the file keeps one spelling). Writes
// into room the caller has sized for the worst case.
char* putString(char* out, QStringView text) {
    *out++ = '"';
    const char16_t* at = text.utf16();
    const char16_t* const end = at + text.size();
    while (at < end) {
        const char16_t c = *at++;
        if (c < 0x80) {
            if (plainAscii[c])
                *out++ = char(c);
            else
                out = putEscape(out, c);
        } else if (!QChar::isSurrogate(c)) {
            out = putCodePoint(out, c);
        } else if (QChar::isHighSurrogate(c) && at < end && QChar::isLowSurrogate(*at)) {
            // The condition tests at < end before it reads *at, so a high surrogate that ends the
            // text becomes '?' instead of reading past it. Only a matched low surrogate is
            // consumed here.
            out = putCodePoint(out, QChar::surrogateToUcs4(c, *at++));
        } else {
            *out++ = '?';
        }
    }
    *out++ = '"';
    return out;
}

// N counts the literal's terminating zero, which must not reach the output.
template <std::size_t N> char* put(char* out, const char (&literal)[N]) {
    std::memcpy(out, literal, N - 1);
    return out + N - 1;
}

// These pieces fix the member order. The opening brace is part of openId, while putFilm() writes
// the closing one.
constexpr const char openId[] = "{\"id\":";
constexpr const char titleMember[] = ",\"title\":";
constexpr const char dateMember[] = ",\"date\":";
constexpr const char kindMember[] = ",\"kind\":";
constexpr const char selectedTrue[] = ",\"selected\":true";
// The longer of the two selected texts, hence the one that fixedBytesPerFilm counts.
constexpr const char selectedFalse[] = ",\"selected\":false";
constexpr const char statusMember[] = ",\"status\":";
// Everything of an item but its texts' content: members, quotes, braces and the comma.
constexpr qsizetype fixedBytesPerFilm = sizeof openId + sizeof titleMember + sizeof dateMember +
                                        sizeof kindMember + sizeof selectedFalse +
                                        sizeof statusMember + 5 * 2 + 2;

char* putFilm(char* out, const Film& f) {
    out = putString(put(out, openId), f.id);
    out = putString(put(out, titleMember), f.title);
    out = putString(put(out, dateMember), f.date);
    out = putString(put(out, kindMember), f.kind);
    out = f.selected ? put(out, selectedTrue) : put(out, selectedFalse);
    out = putString(put(out, statusMember), f.status);
    *out++ = '}';
    return out;
}

// The leading 2 is for the array's brackets, so an empty list needs exactly the two bytes of "[]".
// A text of 3 units reserves 18 bytes besides its quotes, which are in the fixed part.
qsizetype worstCaseBytes(const FilmList& films) {
    qsizetype units = 0;
    for (const Film& f : films)
        units += f.id.size() + f.title.size() + f.date.size() + f.kind.size() + f.status.size();
    return 2 + films.size() * fixedBytesPerFilm + units * maxBytesPerUnit;
}

std::optional<QString> text(const Json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get_ref<const std::string&>());
}

std::optional<Film> decodeFilm(const Json& object) {
    if (!object.is_object())
        return std::nullopt;
    const auto selected = object.find("selected");
    if (selected == object.end() || !selected->is_boolean())
        return std::nullopt;
    const auto id = text(object, "id");
    const auto title = text(object, "title");
    const auto date = text(object, "date");
    const auto kind = text(object, "kind");
    const auto status = text(object, "status");
    // An empty text passes: only a missing member or one of another type leaves its optional
    // unset.
    if (!id || !title || !date || !kind || !status)
        return std::nullopt;
    return Film(*id, *title, *date, *kind, selected->get<bool>(), *status);
}

} // namespace

QByteArray encodeFilms(const FilmList& films) {
    // One buffer sized for the worst case and written through a pointer: no per-character
    // bounds checks. Only the pages written are touched, so the slack costs nothing.
    QByteArray out(worstCaseBytes(films), Qt::Uninitialized);
    char* const begin = out.data();
    char* at = begin;
    *at++ = '[';
    for (qsizetype i = 0; i < films.size(); ++i) {
        // A comma goes before every item but the first, so none trails the last.
        if (i > 0)
            *at++ = ',';
        at = putFilm(at, films[i]);
    }
    *at++ = ']';
    // Cuts off the unused tail, whose bytes were never initialized.
    out.truncate(at - begin);
    return out;
}

std::optional<FilmList> decodeFilms(const QByteArray& json) {
    // With exceptions off, malformed input gives a discarded value, which is not an array and so
    // fails the next test.
    const Json parsed =
        Json::parse(json.constBegin(), json.constEnd(), nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_array())
        return std::nullopt;
    FilmList films;
    films.reserve(qsizetype(parsed.size()));
    for (const Json& element : parsed) {
        auto film = decodeFilm(element);
        if (!film)
            return std::nullopt;
        films.append(std::move(*film));
    }
    return films;
}

} // namespace pelorin
