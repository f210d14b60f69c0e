/*
 * Turns the saved-item record into a CSV file for a spreadsheet. exportRecord reads the record
 * afresh from disk, recordCsv builds the whole table in memory, and the result replaces the target
 * in one atomic write. A failure on either side comes back as the path concerned plus the error
 * text.
 */
#include "RecordCsv.h"

#include "AtomicFile.h"
#include "RecordFile.h"

#include <QStringList>

namespace pelorin {
namespace {

const QStringList header = {
    QStringLiteral("ID"),
    QStringLiteral("タイトル"),
    QStringLiteral("日付"),
    QStringLiteral("種類"),
    QStringLiteral("保存したファイル"),
    QStringLiteral("サイズ（バイト）"),
    QStringLiteral("ダウンロード開始（UTC）"),
    QStringLiteral("保存完了（UTC）"),
    QStringLiteral("チーム"),
};

// Every text cell quoted, its quotes doubled: a title may hold commas, quotes and line breaks.
void putCell(QByteArray& out, const QString& text) {
    // Neutralised before quoting, so the apostrophe lands inside the quotes: =A"1 becomes '=A""1
    // and is written as "'=A""1".
    QString cell = neutralisedCell(text);
    cell.replace(u'"', QStringLiteral("\"\""));
    out += '"';
    out += cell.toUtf8();
    out += '"';
}

void putRow(QByteArray& out, const QStringList& cells, std::optional<qint64> size = {}) {
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            out += ',';
        // Index 5 is the size column of `header`, for which recordCsv passes an empty placeholder.
        // The header row comes without a size, so its own text is written there.
        if (size && i == 5)
            out += QByteArray::number(*size); // a number the spreadsheet may sum
        else
            putCell(out, cells[i]);
    }
    out += "\r\n";
}

} // namespace

QString neutralisedCell(const QString& text) {
    if (!text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.front()))
        return u'\'' + text;
    return text;
}

QByteArray recordCsv(const QList<RecordEntry>& entries) {
    QByteArray out("\xEF\xBB\xBF");
    putRow(out, header);
    for (const RecordEntry& e : entries)
        putRow(out,
               {e.id, e.title, e.date, e.kind, e.path, QString(), isoUtc(e.pressedAt),
                isoUtc(e.savedAt), e.team},
               e.size);
    return out;
}

RecordExport exportRecord(const QString& recordPath, const QString& target) {
    const RecordRead read = readRecord(recordPath);
    // Returns before the target is touched, so an earlier export there survives an unreadable
    // record.
    if (read.error)
        return {recordPath + QStringLiteral("：") + *read.error};
    QString error;
    if (!writeFileAtomically(target, recordCsv(read.entries), &error))
        return {target + QStringLiteral("：") + error};
    return {std::nullopt, read.entries.size(), read.unreadable};
}

} // namespace pelorin
