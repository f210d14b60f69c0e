#include "CommandLine.h"

#include "ProgramVersion.h"

#include <cstring>

namespace pelorin {

namespace {
const QString afterUpdatePrefix = QStringLiteral("--after-update=");
}

std::optional<int> answerCommandLine(int argc, const char* const* argv, const QString& name,
                                     const QString& usage, std::FILE* out) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fprintf(out, "%s %s\n", qPrintable(name), qPrintable(version));
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fprintf(out, "%s", qPrintable(usage));
            return 0;
        }
    }
    return std::nullopt;
}

QString afterUpdateArgument(qint64 pid) {
    return afterUpdatePrefix + QString::number(pid);
}

QStringList withoutAfterUpdate(const QStringList& arguments) {
    QStringList kept;
    for (const QString& argument : arguments)
        if (!argument.startsWith(afterUpdatePrefix))
            kept.append(argument);
    return kept;
}

std::optional<qint64> afterUpdate(const QStringList& arguments) {
    for (const QString& argument : arguments)
        if (argument.startsWith(afterUpdatePrefix)) {
            bool ok = false;
            const qint64 pid = argument.mid(afterUpdatePrefix.size()).toLongLong(&ok);
            if (ok && pid > 0)
                return pid;
        }
    return std::nullopt;
}

} // namespace pelorin
