#pragma once

#include "Clock.h"
#include "ConnectionCheck.h"
#include "Redaction.h"
#include "SCUI.h"

#include <QString>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

namespace pelorin {

// How far an export reads: levels below the application, elements in all, and seconds (checked
// before every request, so that a hung application ends it within one more time-out). A text
// longer than textLength is cut there, its length noted; the texts of the tree are bounded by
// bytes in all.
struct ExportBounds {
    int depth = 24;
    std::size_t elements = 20000;
    double seconds = 60;
    qsizetype textLength = 4096;
    std::size_t bytes = std::size_t(64) << 20;
};

struct ExportOptions {
    // Titles, values and descriptions become placeholders, except the texts Pelorin looks for;
    // so do the paths and URLs of any attribute (see redactedText).
    bool redact = true;
    ExportBounds bounds;
    // Called now and then with the number of elements read so far.
    std::function<void(std::size_t read)> progress;
    // What the time bound is measured on; the system's clock when none.
    const Clock* clock = nullptr;
};

// The accessibility tree of the application's windows as JSON: each element's role, subrole,
// identifier, title, description, value, states, actions and children, and the other
// attributes the driver follows (windows, sheets, rows), a failed read as its error code.
// "truncated" names the bound that cut the reading short, if any.
nlohmann::ordered_json exportTree(ax::Platform& platform, const ax::Element& application,
                                  const ExportOptions& options);

// The whole diagnostic file: Pelorin's version, the platform, Sportscode's process, whether
// access is allowed, the connection check, the queue's counts per status and the tree.
nlohmann::ordered_json diagnosticFile(const SCUI& ui, const std::map<QString, int>& queueCounts,
                                      const ExportOptions& options);

// The file's default name, dated: "Pelorin-diagnostics-20261218-1423.json".
QString defaultDiagnosticName();

// The report with the user's texts that its steps quote replaced by their placeholders, as the
// export and the terminal show it.
ConnectionReport redactedReport(ConnectionReport report);

// The connection check's report as JSON; redacted, the user's texts it quotes are placeholders.
nlohmann::ordered_json reportJson(const ConnectionReport& report, bool redact);

} // namespace pelorin
