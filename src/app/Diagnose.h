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

} // namespace pelorin
