#pragma once

#include "Clock.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace pelorin {

// One item saved by a run, as the record beside queue.json keeps it.
struct RecordEntry {
    QString id;
    QString title;
    QString date;
    QString kind;
    QString path; // the saved file, absolute
    qint64 size = 0;
    TimePoint pressedAt; // when its Download was pressed
    TimePoint savedAt;   // when its file was found and its extension hidden
    QString team;

    friend bool operator==(const RecordEntry&, const RecordEntry&) = default;
};

// One compact JSON object and its newline; the times in UTC, ISO 8601, to the millisecond.
QByteArray encodeRecordLine(const RecordEntry& entry);
// A line without its newline; nothing when it is not such an object (a torn or edited line).
std::optional<RecordEntry> decodeRecordLine(QByteArrayView line);

// "2027-01-04T15:37:04.123Z".
QString isoUtc(TimePoint t);
std::optional<TimePoint> parseIsoUtc(const QString& text);

} // namespace pelorin
