#include "CommandLine.h"

#include "ProgramVersion.h"

#include <cstring>

namespace pelorin {

namespace {

// The equals sign belongs to the prefix, so `--after-update` without a value does not match.
const QString afterUpdatePrefix = QStringLiteral("--after-update=");

// What QGuiApplication and QApplication take from the command line themselves.
const QStringList qtFlags{"reverse", "nograb", "dograb", "sync", "widgetcount"};
const QStringList qtValued{"platform",        "platformpluginpath", "platformtheme", "plugin",
                           "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
                           "display",         "geometry",           "style",         "stylesheet",
                           "qmljsdebugger"};

enum class Kind { unknown, flag, valued };

// The program's own options must match exactly, dashes included, and are tried first. Qt's are
// compared without one or two leading dashes: `-style` and `--style` both become `style`, while
// `---style` stays unknown.
Kind kindOf(const QString& option, const KnownOptions& known) {
    if (known.flags.contains(option))
        return Kind::flag;
    if (known.valued.contains(option))
        return Kind::valued;
    const QString bare = option.mid(option.startsWith(QLatin1String("--")) ? 2 : 1);
    if (qtFlags.contains(bare))
        return Kind::flag;
    if (qtValued.contains(bare))
        return Kind::valued;
    return Kind::unknown;
}

} // namespace

std::optional<int> answerCommandLine(int argc, const char* const* argv, const QString& name,
                                     const QString& usage, const KnownOptions& known,
                                     std::FILE* out, std::FILE* err) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        // Found anywhere after the program's name, these win over mistakes elsewhere: `--bogus
        // --help` prints the help and gives 0. The first of them in order is the one answered.
        if (i > 0 && std::strcmp(argv[i], "--version") == 0) {
            std::fprintf(out, "%s %s\n", qPrintable(name), qPrintable(version));
            return 0;
        }
        if (i > 0 && (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)) {
            std::fprintf(out, "%s", qPrintable(usage));
            return 0;
        }
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    if (const auto refused = refusedArgument(arguments, known)) {
        std::fprintf(err, "%s: %s\n%s", qPrintable(name), qPrintable(*refused), qPrintable(usage));
        return 2;
    }
    return std::nullopt;
}

std::optional<QString> refusedArgument(const QStringList& arguments, const KnownOptions& known) {
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // The process serial number that the Mac's Launch Services may still pass.
        if (argument.startsWith(QLatin1String("-psn_")))
            continue;
        // A lone dash is refused here as a stray argument.
        if (!argument.startsWith(u'-') || argument.size() == 1)
            return QStringLiteral("unexpected argument: ") + argument;
        // The argument starts with a dash, so an equals sign is either absent (-1) or at index 1
        // or later.
        const qsizetype equals = argument.indexOf(u'=');
        const QString option = equals > 0 ? argument.left(equals) : argument;
        switch (kindOf(option, known)) {
        case Kind::unknown:
            return QStringLiteral("unknown option: ") + option;
        case Kind::flag:
            if (equals > 0)
                return QStringLiteral("takes no value: ") + option;
            break;
        case Kind::valued:
            // Without an equals sign the next argument is consumed as the value, even if it starts
            // with a dash: for `--style x`, `i` moves onto `x` and the loop then steps past it.
            // `--style=` passes with an empty value.
            if (equals < 0 && ++i >= arguments.size())
                return QStringLiteral("needs a value: ") + option;
            break;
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

QStringList relaunchArguments(const QStringList& arguments, qint64 pid) {
    return withoutAfterUpdate(arguments) << afterUpdateArgument(pid);
}

std::optional<qint64> afterUpdate(const QStringList& arguments) {
    for (const QString& argument : arguments)
        if (argument.startsWith(afterUpdatePrefix)) {
            bool ok = false;
            const qint64 pid = argument.mid(afterUpdatePrefix.size()).toLongLong(&ok);
            // A malformed or non-positive id does not end the search: `--after-update=abc`
            // followed by `--after-update=42` gives 42.
            if (ok && pid > 0)
                return pid;
        }
    return std::nullopt;
}

} // namespace pelorin
