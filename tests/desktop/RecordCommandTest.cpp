/*
 * Builds a small record in a temporary data folder, damages its end, and has the real program
 * export it, checking the exit code, both output streams and the CSV. The program is led to the
 * record by XDG_DATA_HOME alone, so the folder made here has to be the one it derives from that
 * variable. A second run covers a file that cannot be written.
 */
#include "RecordFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// `--export-record FILE` writes the CSV from the user's data folder with no display at all, so
// a program that went on to open a window would fail instead.
TEST(RecordExport, FromTheTerminalWithoutAWindow) {
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("data/Pelorin"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const pelorin::TimePoint at{std::chrono::milliseconds(1'799'000'000'000)};
    pelorin::RecordFile record(folder + QStringLiteral("/record.jsonl"));
    // A spreadsheet would take the first title for a formula; the second is there for text outside
    // ASCII.
    for (const char* title : {"=1+1", "決勝"})
        ASSERT_EQ(record.append({title, QString::fromUtf8(title), "2024/05/01", "映像",
                                 "/tmp/a.mov", 10, at, at, "KOVA"}),
                  std::nullopt);
    {
        // A line cut off inside a string, with no newline, as an interrupted write leaves it. The
        // inner scope closes the file, so the bytes are on disk before the program reads it.
        QFile torn(folder + QStringLiteral("/record.jsonl"));
        ASSERT_TRUE(torn.open(QIODevice::Append));
        torn.write("{\"id\":\"cut sho");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    const QString file = home.filePath(QStringLiteral("記録.csv"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(PELORIN_PROGRAM, {"--export-record", file});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QByteArray output = process.readAllStandardOutput();
    const QByteArray errors = process.readAllStandardError();
    EXPECT_EQ(process.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(output.contains(file.toUtf8() + " (2 rows")) << output.toStdString();
    // The torn line is skipped and told; the rest is written all the same.
    EXPECT_TRUE(errors.contains("1 unreadable lines")) << errors.toStdString();
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = written.readAll().split('\n');
    ASSERT_EQ(lines.size(), 4) << "header, two rows, and the end of the last";
    // The apostrophe makes a spreadsheet show the cell as text. The title also served as the id,
    // so both columns carry it.
    EXPECT_TRUE(lines[1].startsWith("\"'=1+1\",\"'=1+1\"")) << lines[1].toStdString();

    QProcess refused;
    refused.setProcessEnvironment(env);
    // This option takes its value after an equals sign too. The folder "none" does not exist, so
    // the write fails.
    refused.start(PELORIN_PROGRAM, {"--export-record=" + home.filePath("none/z.csv")});
    ASSERT_TRUE(refused.waitForFinished(60000));
    EXPECT_EQ(refused.exitCode(), 1);
    EXPECT_TRUE(refused.readAllStandardError().contains("none/z.csv"));
}

} // namespace
