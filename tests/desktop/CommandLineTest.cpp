#include "CommandLine.h"

#include "Printers.h"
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

// An option a program does not take, a stray argument or a missing value: the usage on the
// standard error and exit code 2, before any window (again with no display at all).
TEST(CommandLine, WhatAProgramDoesNotTakeIsRefusedWithTheUsage) {
    const struct {
        const char* program;
        const char* name;
        QStringList arguments;
        QString told;
    } cases[] = {
        {PELORIN_PROGRAM, "pelorin", {"--bogus"}, "unknown option: --bogus"},
        {PELORIN_PROGRAM,
         "pelorin",
         {"--in-process", "queue.json"},
         "unexpected argument: queue.json"},
        {PELORIN_PROGRAM, "pelorin", {"--diagnose", "--export"}, "needs a value: --export"},
        {PELORIN_PROGRAM, "pelorin", {"--in-process=yes"}, "takes no value: --in-process"},
        {SPORTSCODE_SIM_PROGRAM, "sportscode-sim", {"--bogus"}, "unknown option: --bogus"},
        {SPORTSCODE_SIM_PROGRAM, "sportscode-sim", {"--items"}, "needs a value: --items"},
    };
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.insert("QT_QPA_PLATFORM", "xcb");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.arguments.join(' ').toStdString());
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(c.program, c.arguments);
        ASSERT_TRUE(process.waitForFinished(30000));
        const QString error = QString::fromLocal8Bit(process.readAllStandardError());
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 2) << error.toStdString();
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
        EXPECT_TRUE(error.startsWith(QString(c.name) + ": " + c.told + "\n" + c.name + " ["))
            << error.toStdString();
    }
}

// What the programs do take passes, Qt's own options among them, with one dash or two.
TEST(CommandLine, KnownOptionsAndQtsOwnPass) {
    const pelorin::KnownOptions known{{"--in-process"}, {"--export", "--after-update"}};
    const QStringList taken[] = {
        {"pelorin"},
        {"pelorin", "--in-process", "--export", "out.json"},
        {"pelorin", "--export=out.json", "--after-update=42"},
        {"pelorin", "-platform", "offscreen", "--style", "Fusion", "-reverse"},
        {"pelorin", "-qmljsdebugger=port:1234", "-psn_0_12345"},
    };
    for (const QStringList& arguments : taken)
        EXPECT_EQ(pelorin::refusedArgument(arguments, known), std::nullopt)
            << arguments.join(' ').toStdString();
}

// The program relaunched after an update is told to wait for the one that installed it, and
// for that one alone: an `--after-update` it was itself started with names a process gone.
TEST(CommandLine, ARelaunchNamesTheInstallingProcessOnly) {
    const struct {
        const char* name;
        QStringList arguments, relaunched;
    } cases[] = {
        {"no arguments", {}, {"--after-update=42"}},
        {"the program's own", {"--in-process"}, {"--in-process", "--after-update=42"}},
        {"a relaunched program relaunched again",
         {"--after-update=7", "--in-process"},
         {"--in-process", "--after-update=42"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList relaunched = pelorin::relaunchArguments(c.arguments, 42);
        EXPECT_EQ(relaunched, c.relaunched);
        EXPECT_EQ(pelorin::afterUpdate(relaunched), std::optional<qint64>(42));
    }
}

} // namespace
