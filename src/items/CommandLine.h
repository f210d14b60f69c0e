#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>

namespace pelorin {

// `--version` and `--help` (`-h`), answered as users expect of a program on the command line:
// printed to `out` before anything else starts (no window, no display needed). The exit code
// when one of them was asked for; nothing otherwise.
std::optional<int> answerCommandLine(int argc, const char* const* argv, const QString& name,
                                     const QString& usage, std::FILE* out);

// A program started again after an update is told so, with the id of the process that
// installed it (which is still quitting): `--after-update=<pid>`.
QString afterUpdateArgument(qint64 pid);
// The arguments with any such argument left out, to pass on to the next start.
QStringList withoutAfterUpdate(const QStringList& arguments);
// The process id an `--after-update` argument names; nothing without one (or a malformed one).
std::optional<qint64> afterUpdate(const QStringList& arguments);

} // namespace pelorin
