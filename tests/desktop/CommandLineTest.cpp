#include "ProgramVersion.h"

#include <QProcess>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Both programs answer --version and --help on the standard output and leave at once, before
// any window: here there is no display at all, so a program that went on to open a window
// would fail instead.
TEST(CommandLine, VersionAndHelpPrintAndExitWithoutADisplay) {
    const struct {
        const char* program;
        const char* name;
    } programs[] = {{PELORIN_PROGRAM, "pelorin"}, {SPORTSCODE_SIM_PROGRAM, "sportscode-sim"}};
    const struct {
        QString argument;
        std::function<bool(const QString& name, const QString& output)> expected;
    } answers[] = {
        {"--version",
         [](const QString& name, const QString& output) {
             return output == name + " " + pelorin::version + "\n";
         }},
        {"--help",
         [](const QString& name, const QString& output) {
             return output.startsWith(name + " [") && output.contains("--version") &&
                    output.contains("--help");
         }},
        {"-h",
         [](const QString& name, const QString& output) { return output.startsWith(name + " ["); }},
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    for (const auto& p : programs) {
        for (const auto& a : answers) {
            SCOPED_TRACE(std::string(p.name) + " " + a.argument.toStdString());
            QProcess process;
            process.setProcessEnvironment(env);
            process.start(p.program, {a.argument});
            ASSERT_TRUE(process.waitForFinished(30000));
            const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
            EXPECT_TRUE(a.expected(p.name, output)) << output.toStdString();
        }
    }
}

} // namespace
