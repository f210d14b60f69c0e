#pragma once

#include <QString>
#include <cstdio>
#include <optional>

namespace pelorin {

// `--version` and `--help` (`-h`), answered as users expect of a program on the command line:
// printed to `out` before anything else starts (no window, no display needed). The exit code
// when one of them was asked for; nothing otherwise.
std::optional<int> answerCommandLine(int argc, const char* const* argv, const QString& name,
                                     const QString& usage, std::FILE* out);

} // namespace pelorin
