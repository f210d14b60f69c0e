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
        if (argument == option && i + 1 < argc)
            return QString::fromLocal8Bit(argv[i + 1]);
        if (argument.startsWith(option + u'='))
            return argument.mid(option.size() + 1);
    }
    return std::nullopt;
}

int exportRecordFromTerminal(const QString& dataFolder, const QString& file, std::FILE* out,
                             std::FILE* err) {
    if (const auto failure = exportRecord(SavedRecord::pathIn(dataFolder), file)) {
        std::fprintf(err, "pelorin: %s\n", qPrintable(*failure));
        return 1;
    }
    std::fprintf(out, "%s (%lld bytes)\n", qPrintable(QDir::toNativeSeparators(file)),
                 static_cast<long long>(QFileInfo(file).size()));
    return 0;
}

} // namespace pelorin
