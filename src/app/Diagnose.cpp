/*
 * Checks the connection from a terminal, prints the report and, when a file is named, writes the
 * diagnostic file too. refusedExport() judges the arguments alone and has to be asked first,
 * because diagnoseFromTerminal() passes over an export without its file in silence. One redaction
 * choice governs both the printed text and the file.
 */
#include "Diagnose.h"

#include "Diagnostics.h"
#include "ExtensionHider.h"
#include "FilmJson.h"
#include "ListFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace pelorin {

int diagnoseFromTerminal(ax::Platform& platform, const QStringList& arguments,
                         const QString& queueFolder, std::FILE* out) {
    // The check and the export only read: the flag that hides saved files is never used.
    XattrExtensionFlag flag;
    const SCUI ui(platform, flag);
    const ConnectionReport report = checkConnection(ui);
    // As the file: what the user wrote shows only when asked for.
    const bool redact = !arguments.contains(QStringLiteral("--no-redact"));
    std::fprintf(out, "%s\n", qPrintable((redact ? redactedReport(report) : report).text()));

    const qsizetype option = arguments.indexOf(QStringLiteral("--export"));
    // With `--diagnose --export`, option is 1 and the size 2, so nothing is written and the check
    // alone decides the status.
    if (option < 0 || option + 1 >= arguments.size()) // refusedExport() has said why
        return report.passed() ? 0 : 1;
    const QString path = arguments[option + 1];
    FilmList films;
    // A list that can't be read or decoded doesn't stop the export: films stays empty and the
    // counts are taken over no films.
    if (const ListRead read = readList(QDir(queueFolder).filePath(QStringLiteral("queue.json")));
        read.outcome == ListRead::Outcome::read)
        films = decodeFilms(read.data).value_or(FilmList{});
    ExportOptions options;
    options.redact = redact;
    try {
        const nlohmann::ordered_json file =
            diagnosticFile(ui, Diagnostics::countsPerStatus(films), options);
        // A failed write comes back as a value, a failure while building the file as an exception;
        // both end in 2, whatever the check found.
        if (const auto failure = Diagnostics::writeFile(path, file)) {
            std::fprintf(out, "書き出せませんでした：%s：%s\n",
                         qPrintable(QDir::toNativeSeparators(path)), qPrintable(*failure));
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(out, "書き出せませんでした：%s：%s\n",
                     qPrintable(QDir::toNativeSeparators(path)), e.what());
        return 2;
    }
    std::fprintf(out, "%s (%lld bytes)\n", qPrintable(QDir::toNativeSeparators(path)),
                 static_cast<long long>(QFileInfo(path).size()));
    return report.passed() ? 0 : 1;
}

std::optional<QString> refusedExport(const QStringList& arguments) {
    // Looked for first, since indexOf() below matches whole arguments and would take
    // `--export=a.json` for no export at all.
    const auto written = std::find_if(arguments.begin(), arguments.end(), [](const QString& a) {
        return a.startsWith(QLatin1String("--export="));
    });
    if (written != arguments.end())
        return QStringLiteral("--export takes its file as the next argument: --export FILE");
    const qsizetype option = arguments.indexOf(QStringLiteral("--export"));
    if (option < 0)
        return std::nullopt;
    if (!arguments.contains(QStringLiteral("--diagnose")))
        return QStringLiteral("--export only goes with --diagnose");
    // In `--diagnose --export --no-redact` the next argument is an option, not a file, so a file
    // name can't begin with a dash.
    if (option + 1 >= arguments.size() || arguments[option + 1].startsWith(u'-'))
        return QStringLiteral("--export needs the file to write: --export FILE");
    return std::nullopt;
}

} // namespace pelorin
