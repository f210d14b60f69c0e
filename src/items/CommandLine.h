#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>

namespace pelorin {

// What a program takes on its command line besides --version and --help: options that stand
// alone, and options followed by a value (also written --name=value). Qt's own options, with
// one dash or two, are always taken.
struct KnownOptions {
    QStringList flags;
    QStringList valued;
};

// Answers the command line as users expect of a program, before anything else starts (no
// window, no display needed): `--version` and `--help` (`-h`) print to `out` and exit 0; an
// option the program does not take, a value missing or a stray argument is named on `err`
// with the usage, exit 2. The exit code when the program should leave; nothing otherwise.
std::optional<int> answerCommandLine(int argc, const char* const* argv, const QString& name,
                                     const QString& usage, const KnownOptions& known,
                                     std::FILE* out, std::FILE* err);

// The first argument after the program's name that it does not take, described; nothing when
// it takes them all.
std::optional<QString> refusedArgument(const QStringList& arguments, const KnownOptions& known);

// A program started again after an update is told so, with the id of the process that
// installed it (which is still quitting): `--after-update=<pid>`.
QString afterUpdateArgument(qint64 pid);
// The arguments with any such argument left out, to pass on to the next start.
QStringList withoutAfterUpdate(const QStringList& arguments);
// The process id an `--after-update` argument names; nothing without one (or a malformed one).
std::optional<qint64> afterUpdate(const QStringList& arguments);
// What the program installing an update (process `pid`) starts the new one with: its own
// arguments (without its name), an `--after-update` of an earlier relaunch replaced by its own.
QStringList relaunchArguments(const QStringList& arguments, qint64 pid);

} // namespace pelorin
