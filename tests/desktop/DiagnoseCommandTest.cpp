/*
 * Runs the real program as a child process with --diagnose and judges it from outside: by exit
 * code, both output streams and the file it leaves. HOME and XDG_DATA_HOME point into a temporary
 * folder, so the program looks for its user folders there and not in those of whoever runs the
 * tests. The first test covers an export that succeeds and one that cannot be written, the second
 * the argument combinations that are refused, the third the redaction of the report on the
 * terminal.
 */
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// `--diagnose --export FILE` checks and writes from a terminal: here there is no display at
// all, so a program that went on to open a window would fail instead.
TEST(DiagnosticExport, FromTheTerminalWithoutAWindow) {
    QTemporaryDir home;
    const QString file = home.filePath(QStringLiteral("diagnostics.json"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    // The offscreen plugin would not do here: it needs no display, so a program that wrongly
    // opened a window would still get by.
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(PELORIN_PROGRAM, {"--in-process", "--diagnose", "--export", file});
    // False on a timeout and also when the program could not be started, so a wrong path stops the
    // test here and not at an empty output.
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 0)
        << output.toStdString() << process.readAllStandardError().toStdString();
    EXPECT_TRUE(output.startsWith(QStringLiteral("✓ アクセシビリティの許可")))
        << output.toStdString();
    // The first line was checked for its tick; this rules out a cross on any later one.
    EXPECT_FALSE(output.contains(QStringLiteral("✗")));
    EXPECT_TRUE(output.contains(file)) << output.toStdString();

    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Malformed JSON needs no check of its own: fromJson gives a null document, object() an empty
    // object, and the comparison of the format then fails.
    const QJsonObject json = QJsonDocument::fromJson(written.readAll()).object();
    EXPECT_EQ(json.value("format").toString(), "pelorin-diagnostics");
    EXPECT_TRUE(json.value("check").toObject().value("passed").toBool());
    EXPECT_TRUE(json.value("tree").isObject());

    // A file that cannot be written is an exit status of its own.
    QProcess refused;
    refused.setProcessEnvironment(env);
    // The folder "none" is never created, so opening the file fails whatever rights the test runs
    // with, root's included.
    refused.start(PELORIN_PROGRAM,
                  {"--in-process", "--diagnose", "--export", home.filePath("none/z.json")});
    ASSERT_TRUE(refused.waitForFinished(60000));
    // A refused command line exits with 2 as well. The stream tells them apart: this failure is
    // told on the standard output, a refusal on the standard error alone.
    EXPECT_EQ(refused.exitCode(), 2);
    // Said in Japanese, as the window says it.
    const QString said = QString::fromUtf8(refused.readAllStandardOutput());
    // The match ends at the opening bracket, so the detail that follows may differ without failing
    // the test.
    EXPECT_TRUE(said.contains(QStringLiteral("書き出せませんでした：") +
                              home.filePath("none/z.json") +
                              QStringLiteral("：ファイルまたはフォルダがありません（")))
        << said.toStdString();
}

// An export asked for wrongly is refused before anything runs, with the usage, exit 2; nothing
// is written.
TEST(DiagnosticExport, WrongExportArgumentsAreRefusedWithTheUsage) {
    QTemporaryDir home;
    const QString file = home.filePath(QStringLiteral("d.json"));
    // In the second case the word after --export is itself an option; taken as a file name, it
    // would be written to instead of obeyed. The last case pins down that --diagnose wants the
    // file as a separate word.
    const struct {
        const char* name;
        QStringList arguments;
    } cases[] = {
        {"without --diagnose", {"--export", file}},
        {"the file forgotten before --no-redact", {"--diagnose", "--export", "--no-redact"}},
        {"the file forgotten at the end", {"--diagnose", "--export"}},
        {"written --export=FILE", {"--diagnose", "--export=" + file}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process.setProcessEnvironment(env);
        process.start(PELORIN_PROGRAM, QStringList{"--in-process"} + c.arguments);
        ASSERT_TRUE(process.waitForFinished(60000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), 2) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("--export FILE"))) << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("pelorin [--in-process]"))) << err.toStdString();
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
        // The folder outlives the loop, so a file written by one case would also fail the cases
        // after it: read the first failure.
        EXPECT_FALSE(QFileInfo::exists(file));
    }
}

} // namespace

namespace {

// The terminal's report hides what the user wrote (here the team's name) as the file does,
// unless asked not to.
TEST(DiagnosticExport, TheTerminalsReportIsRedactedAsTheFile) {
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    const QString team = QStringLiteral("「Hakuto RFC」");
    // Both runs share one home and differ in a single argument, so a difference between the
    // reports comes from --no-redact.
    for (const bool redact : {true, false}) {
        SCOPED_TRACE(redact ? "redacted" : "--no-redact");
        QStringList arguments{"--in-process", "--diagnose"};
        if (!redact)
            arguments.append("--no-redact");
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(PELORIN_PROGRAM, arguments);
        ASSERT_TRUE(process.waitForFinished(60000));
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        // Needed in both runs: a report that dropped the team's line altogether would otherwise
        // pass as redacted.
        EXPECT_TRUE(output.contains(QStringLiteral("✓ チーム名："))) << output.toStdString();
        EXPECT_EQ(output.contains(team), !redact) << output.toStdString();
        if (redact) {
            // Redaction keeps the shape of the text: a capital becomes X, a small letter x, and
            // the space and brackets stay, so 「Hakuto RFC」 reads 「Xxxxxx XXX」.
            EXPECT_TRUE(output.contains(QStringLiteral("「Xxxxxx XXX」"))) << output.toStdString();
        }
    }
}

} // namespace
