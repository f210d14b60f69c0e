#pragma once

#include "ConnectionCheck.h"
#include "Redaction.h"
#include "SCUI.h"

#include <QString>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

namespace pelorin {

// How far an export reads: levels below the application, elements in all, and seconds.
struct ExportBounds {
    int depth = 24;
    std::size_t elements = 20000;
    double seconds = 60;
};

struct ExportOptions {
    // Titles, values and descriptions become placeholders, except the texts Pelorin looks for;
    // so do the paths and URLs of any attribute (see redactedText).
    bool redact = true;
    ExportBounds bounds;
    // Called now and then with the number of elements read so far.
    std::function<void(std::size_t read)> progress;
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

// The connection check's report as JSON; redacted, the user's texts it quotes are placeholders.
nlohmann::ordered_json reportJson(const ConnectionReport& report, bool redact);

} // namespace pelorin
