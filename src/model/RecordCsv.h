#pragma once

#include "SaveRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace pelorin {

// The record as a spreadsheet reads it: UTF-8 with a byte order mark (Numbers and Excel on a
// Mac take the Japanese only then), a header row, one row per entry, RFC 4180 quoting with CRLF
// line ends. A text that a spreadsheet would run as a formula is neutralised.
QByteArray recordCsv(const QList<RecordEntry>& entries);

// A cell's text made safe to open in a spreadsheet: one starting with =, +, -, @, a tab or a
// carriage return gets a leading apostrophe, as OWASP advises against CSV injection.
QString neutralisedCell(const QString& text);

struct RecordExport {
    std::optional<QString> failure; // the place and the system's description
    qsizetype rows = 0;             // entries written
    int unreadable = 0;             // lines of the record skipped
};

// Reads the record at `recordPath` and writes it to `target` as CSV, atomically.
RecordExport exportRecord(const QString& recordPath, const QString& target);

} // namespace pelorin
