/*
 * Converts one saved item to and from a line of JSON. Encoding and decoding use the same member
 * names and the same UTC time text, so the two must change together. Decoding is all or nothing: a
 * line with a missing or mistyped member yields no entry, and its caller counts it as unreadable.
 */
#include "SaveRecord.h"

#include <QDateTime>
#include <QTimeZone>
#include <nlohmann/json.hpp>

namespace pelorin {
namespace {

using Json = nlohmann::ordered_json;

std::string utf8(const QString& s) {
    return s.toStdString();
}

// An absent member and one that is not a string give the same empty result; an empty string is a
// valid value.
std::optional<QString> text(const Json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get_ref<const std::string&>());
}

std::optional<TimePoint> time(const Json& object, const char* name) {
    const auto t = text(object, name);
    return t ? parseIsoUtc(*t) : std::nullopt;
}

} // namespace

QString isoUtc(TimePoint t) {
    // Anything finer than a millisecond is dropped here, so a time read back can be slightly
    // earlier than the one encoded.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch());
    // Spelled out: Qt writes UTC as "+00:00" or "Z" depending on how the time was made.
    return QDateTime::fromMSecsSinceEpoch(ms.count(), QTimeZone::utc())
               .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           u'Z';
}

// The closing Z that isoUtc writes matters: Qt reads an ISO text without a zone as local time,
// which would shift the result by the machine's offset.
std::optional<TimePoint> parseIsoUtc(const QString& text) {
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    return TimePoint(std::chrono::milliseconds(parsed.toMSecsSinceEpoch()));
}

QByteArray encodeRecordLine(const RecordEntry& e) {
    const Json line = {
        {"id", utf8(e.id)},
        {"title", utf8(e.title)},
        {"date", utf8(e.date)},
        {"kind", utf8(e.kind)},
        {"path", utf8(e.path)},
        {"size", e.size},
        {"pressedAt", utf8(isoUtc(e.pressedAt))},
        {"savedAt", utf8(isoUtc(e.savedAt))},
        {"team", utf8(e.team)},
    };
    // An unpaired surrogate in a title is written as U+FFFD rather than failing the line.
    QByteArray out =
        QByteArray::fromStdString(line.dump(-1, ' ', false, Json::error_handler_t::replace));
    // The only raw newline in the line: the compact dump adds none, and JSON escapes those inside
    // strings. Readers can therefore split the file at newlines even when a title holds a line
    // break.
    out += '\n';
    return out;
}

std::optional<RecordEntry> decodeRecordLine(QByteArrayView line) {
    // With exceptions off, malformed text gives a discarded value, which the object check below
    // turns away.
    const Json parsed = Json::parse(line.begin(), line.end(), nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object())
        return std::nullopt;
    const auto size = parsed.find("size");
    // Integers only: 12 is accepted, 12.0 and "12" are not.
    if (size == parsed.end() || !size->is_number_integer())
        return std::nullopt;
    RecordEntry e;
    const auto id = text(parsed, "id");
    const auto title = text(parsed, "title");
    const auto date = text(parsed, "date");
    const auto kind = text(parsed, "kind");
    const auto path = text(parsed, "path");
    const auto team = text(parsed, "team");
    const auto pressed = time(parsed, "pressedAt");
    const auto saved = time(parsed, "savedAt");
    if (!id || !title || !date || !kind || !path || !team || !pressed || !saved)
        return std::nullopt;
    return RecordEntry{*id,      *title, *date, *kind, *path, size->get<qint64>(),
                       *pressed, *saved, *team};
}

} // namespace pelorin
