#pragma once

#include <QString>
#include <cstdio>
#include <optional>

namespace pelorin {

// The FILE of `--export-record FILE` (or `--export-record=FILE`) on a command line that
// answerCommandLine() has accepted.
std::optional<QString> recordExportTarget(int argc, const char* const* argv);

// `--export-record FILE`: the record of saved items in `dataFolder` written to FILE as CSV,
// without a window. Exit status 0 when written, 1 (the reason on `err`) otherwise.
int exportRecordFromTerminal(const QString& dataFolder, const QString& file, std::FILE* out,
                             std::FILE* err);

} // namespace pelorin
