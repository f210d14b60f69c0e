#include "CommandLine.h"

#include "ProgramVersion.h"

#include <cstring>

namespace pelorin {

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

} // namespace pelorin
