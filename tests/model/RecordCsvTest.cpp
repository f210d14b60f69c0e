/*
 * Checks the CSV export of the save record, above all that no title can reach a spreadsheet as a
 * formula. Entries go through RecordFile into a record file, exportRecord turns that into a CSV,
 * and a Python script reads it back as JSON rows to compare with the titles put in. Two smaller
 * tests call neutralisedCell and recordCsv directly.
 */
#include "RecordCsv.h"

#include "RecordFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pelorin;
using namespace std::chrono_literals;

namespace {

// The size and both times are fixed so that the exported cells can be compared as exact text:
// 1,799,000,000,000 ms is 18:13:20 UTC on 3 January 2027, and 90 s later is 18:14:50.
RecordEntry entry(const QString& id, const QString& title) {
    const TimePoint pressed{std::chrono::milliseconds(1'799'000'000'000)};
    return {id,
            title,
            QStringLiteral("2024/05/01"),
            QStringLiteral("映像"),
            "/Users/hanako/Movies/" + title + ".mov",
            987654321,
            pressed,
            pressed + 90s,
            QStringLiteral("KOVA U18")};
}

// Titles a spreadsheet would misread: formulas, separators, quotes, line breaks.
const QStringList hostileTitles = {
    QStringLiteral("=HYPERLINK(\"http://example.invalid\",\"x\")"),
    QStringLiteral("+81 3 1234"),
    QStringLiteral("-2+3"),
    QStringLiteral("@SUM(A1)"),
    QStringLiteral("\t=1+1"),
    QStringLiteral("Final, \"the\" match"),
    QStringLiteral("二行の\r\nタイトル"),
    QStringLiteral("春の大会 決勝"),
    QStringLiteral("2-1 win"), // a dash inside is kept as it is
};

} // namespace

// The exported file as Python's csv module reads it: the byte order mark, the Japanese header,
// every entry a row of nine cells, no cell that a spreadsheet would run as a formula, and each
// title back as written but for the leading apostrophe.
TEST(RecordCsv, ReadsBackInACsvParserWithEveryRowAndNoFormulaCell) {
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    QTemporaryDir dir;
    const QString record = dir.filePath(QStringLiteral("record.jsonl"));
    RecordFile file(record);
    // The index serves as the id, so a row out of order shows up in the first cell.
    for (qsizetype i = 0; i < hostileTitles.size(); ++i)
        ASSERT_EQ(file.append(entry(QString::number(i), hostileTitles[i])), std::nullopt);
    const QString csv = dir.filePath(QStringLiteral("保存記録.csv"));
    const RecordExport exported = exportRecord(record, csv);
    ASSERT_EQ(exported.failure, std::nullopt);
    // The count covers entries only; the header is not in it, which is why the parser sees one row
    // more.
    EXPECT_EQ(exported.rows, hostileTitles.size());

    QProcess reader;
    // READ_CSV is defined by the build and names the script, which prints the rows as a JSON array
    // of arrays.
    reader.start(python, {QStringLiteral(READ_CSV), csv});
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
    ASSERT_EQ(rows.size(), hostileTitles.size() + 1);
    EXPECT_EQ(rows[0].toArray().first().toString(), QStringLiteral("ID"));
    EXPECT_EQ(rows[0].toArray()[1].toString(), QStringLiteral("タイトル"));
    for (qsizetype i = 0; i < hostileTitles.size(); ++i) {
        const QString& title = hostileTitles[i];
        SCOPED_TRACE(title.toStdString());
        const QJsonArray row = rows[i + 1].toArray();
        EXPECT_EQ(row[0].toString(), QString::number(i));
        EXPECT_EQ(row[1].toString(), neutralisedCell(title));
        // None of the titles starts with an apostrophe of its own, so a leading one here can only
        // have been added by the export.
        EXPECT_EQ(row[1].toString().mid(row[1].toString().startsWith(u'\'') ? 1 : 0), title);
        EXPECT_EQ(row[5].toString(), QStringLiteral("987654321"));
        EXPECT_EQ(row[6].toString(), QStringLiteral("2027-01-03T18:13:20.000Z"));
        EXPECT_EQ(row[7].toString(), QStringLiteral("2027-01-03T18:14:50.000Z"));
        EXPECT_EQ(row[8].toString(), QStringLiteral("KOVA U18"));
    }
}

// Only the first character counts, so a=1 stays as it is. Text that already starts with an
// apostrophe gets no second one.
TEST(RecordCsv, NeutralisesOnlyALeadingFormulaCharacter) {
    const std::pair<QString, QString> cases[] = {
        {"=1+1", "'=1+1"},    {"+1", "'+1"},          {"-1", "'-1"},  {"@x", "'@x"},
        {"\tx", "'\tx"},      {"\rx", "'\rx"},        {"a=1", "a=1"}, {"", ""},
        {"試合-1", "試合-1"}, {"'quoted", "'quoted"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(neutralisedCell(text), expected) << text.toStdString();
}

TEST(RecordCsv, AnEmptyRecordIsTheHeaderAlone) {
    const QByteArray csv = recordCsv({});
    // The three bytes are the UTF-8 byte order mark, and the header cells are quoted.
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF\"ID\",\"タイトル\""));
    EXPECT_TRUE(csv.endsWith("\r\n"));
    // A single line end means the header row is closed and no empty row follows it.
    EXPECT_EQ(csv.count("\r\n"), 1);
}
