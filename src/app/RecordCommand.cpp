/*
 * Finds the export option's file name in the raw argument list and runs the export for a terminal
 * user. The export's outcome becomes the exit status: a failure gives one line on `err` and 1, a
 * success a summary on `out` and 0.
 */
#include "RecordCommand.h"

#include "RecordCsv.h"
#include "SavedRecord.h"

#include <QDir>
#include <QFileInfo>

namespace pelorin {

std::optional<QString> recordExportTarget(int argc, const char* const* argv) {
    const QLatin1String option("--export-record");
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        // The two-argument form needs a following argument; as the last word the option matches
        // neither test and the loop ends with nullopt.
        if (argument == option && i + 1 < argc)
            return QString::fromLocal8Bit(argv[i + 1]);
        // For "--export-record=a.csv" the option is 15 characters long, so mid(16) drops the "="
        // too and leaves "a.csv".
        if (argument.startsWith(option + u'='))
            return argument.mid(option.size() + 1);
    }
    return std::nullopt;
}

int exportRecordFromTerminal(const QString& dataFolder, const QString& file, std::FILE* out,
                             std::FILE* err) {
    const RecordExport outcome = exportRecord(SavedRecord::pathIn(dataFolder), file);
    if (outcome.failure) {
        std::fprintf(err, "pelorin: %s\n", qPrintable(*outcome.failure));
        return 1;
    }
    std::fprintf(out, "%s (%lld rows, %lld bytes)\n", qPrintable(QDir::toNativeSeparators(file)),
                 static_cast<long long>(outcome.rows),
                 static_cast<long long>(QFileInfo(file).size()));
    // Written all the same: the readable lines are the record.
    if (outcome.unreadable > 0)
        std::fprintf(err, "pelorin: %d unreadable lines of %s skipped\n", outcome.unreadable,
                     qPrintable(QDir::toNativeSeparators(SavedRecord::pathIn(dataFolder))));
    return 0;
}

} // namespace pelorin
