#pragma once

#include "ax/Platform.h"

#include <QString>
#include <cstdio>
#include <optional>

namespace pelorin {

// `--diagnose [--export FILE]`: the connection check printed to `out`, and the diagnostic file
// written, without a window. The exit status: 0 when every step passed and the file (if asked
// for) was written, 1 when a step failed, 2 when the file could not be written.
// `queueFolder` holds the queue.json whose counts per status the file reports.
int diagnoseFromTerminal(ax::Platform& platform, const QStringList& arguments,
                         const QString& queueFolder, std::FILE* out);

// What the command line gets wrong about the export, described, before anything runs:
// `--export` without `--diagnose`, without its file (as when the file is forgotten before
// `--no-redact`), or written `--export=FILE`. Nothing when the export is asked for rightly or
// not at all.
std::optional<QString> refusedExport(const QStringList& arguments);

} // namespace pelorin
