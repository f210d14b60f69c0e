#include "FilmJson.h"

#include <nlohmann/json.hpp>

namespace pelorin {
namespace {

using Json = nlohmann::ordered_json;

constexpr char hexDigits[] = "0123456789abcdef";

void appendEscapedAscii(QByteArray& out, char16_t c) {
    switch (c) {
    case u'"':
        out.append("\\\"", 2);
        return;
    case u'\\':
        out.append("\\\\", 2);
        return;
    case u'\b':
        out.append("\\b", 2);
        return;
    case u'\f':
        out.append("\\f", 2);
        return;
    case u'\n':
        out.append("\\n", 2);
        return;
    case u'\r':
        out.append("\\r", 2);
        return;
    case u'\t':
        out.append("\\t", 2);
        return;
    default:
        if (c < 0x20) {
            const char escaped[] = {'\\', 'u', '0', '0', hexDigits[c >> 4], hexDigits[c & 0xF]};
            out.append(escaped, sizeof escaped);
        } else {
            out.append(char(c));
        }
    }
}

void appendCodePoint(QByteArray& out, char32_t c) {
    if (c < 0x800) {
        const char bytes[] = {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        out.append(bytes, 2);
    } else if (c < 0x10000) {
        const char bytes[] = {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)),
                              char(0x80 | (c & 0x3F))};
        out.append(bytes, 3);
    } else {
        const char bytes[] = {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)),
                              char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
        out.append(bytes, 4);
    }
}

// A JSON string in UTF-8, escaped as the reader expects; an unpaired surrogate becomes '?',
// as QString::toUtf8 writes it.
void appendString(QByteArray& out, QStringView text) {
    out.append('"');
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            appendEscapedAscii(out, c);
        } else if (!QChar::isSurrogate(c)) {
            appendCodePoint(out, c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && text[i + 1].isLowSurrogate()) {
            appendCodePoint(out, QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            ++i;
        } else {
            out.append('?');
        }
    }
    out.append('"');
}

void appendMember(QByteArray& out, const char* name, const QString& value) {
    out.append(name);
    appendString(out, value);
}

void appendFilm(QByteArray& out, const Film& f) {
    appendMember(out, "{\"id\":", f.id);
    appendMember(out, ",\"title\":", f.title);
    appendMember(out, ",\"date\":", f.date);
    appendMember(out, ",\"kind\":", f.kind);
    out.append(f.selected ? ",\"selected\":true" : ",\"selected\":false");
    appendMember(out, ",\"status\":", f.status);
    out.append('}');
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
    if (!id || !title || !date || !kind || !status)
        return std::nullopt;
    return Film(*id, *title, *date, *kind, selected->get<bool>(), *status);
}

} // namespace

QByteArray encodeFilms(const FilmList& films) {
    // Written straight into one buffer, sized for mostly short texts.
    QByteArray out;
    qsizetype estimate = 2;
    for (const Film& f : films)
        estimate += 80 + 3 * (f.id.size() + f.title.size() + f.date.size() + f.kind.size() +
                              f.status.size());
    out.reserve(estimate);
    out.append('[');
    for (qsizetype i = 0; i < films.size(); ++i) {
        if (i > 0)
            out.append(',');
        appendFilm(out, films[i]);
    }
    out.append(']');
    return out;
}

std::optional<FilmList> decodeFilms(const QByteArray& json) {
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
