#include "CommandLine.h"
#include "Diagnose.h"
#include "Engine.h"
#include "Integration.h"
#include "Program.h"
#include "ProgramVersion.h"
#include "RecordCommand.h"
#include "StartFailure.h"
#include "Unicode.h"

#ifdef __APPLE__
#include "MacPlatform.h"
#else
#include "Sportscode.h"
#include "atspi/AtSpiPlatform.h"
#endif

#include <QApplication>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>

Q_IMPORT_QML_PLUGIN(PelorinPlugin)

namespace {

#ifdef __APPLE__
// On the Mac: Sportscode itself, through the system's accessibility interface.
std::unique_ptr<ax::Platform> sportscodePlatform(const pelorin::Clock&, bool = false) {
    return std::make_unique<ax::MacPlatform>();
}
#else
// On Linux: the simulated Sportscode, a program of its own reached over the desktop's
// accessibility bus; or, with `--in-process` or PELORIN_SPORTSCODE=in-process, the simulator
// with its demo library inside this process, on the real clock. A terminal has no button to
// grant the permission with, so the simulator that a diagnosis reads has it granted already.
std::unique_ptr<ax::Platform> sportscodePlatform(const pelorin::Clock& clock,
                                                 bool diagnosing = false) {
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.contains(QStringLiteral("--in-process")) ||
        qEnvironmentVariable("PELORIN_SPORTSCODE") == QLatin1String("in-process")) {
        auto demo = sim::makeDemo(clock);
        if (diagnosing)
            demo->setTrusted(true);
        return demo;
    }
    return std::make_unique<ax::AtSpiPlatform>();
}
#endif

const QString usage = QStringLiteral(
    "pelorin [--in-process] [--diagnose [--export FILE [--no-redact]]] [--export-record FILE]\n"
    "  --in-process   the simulated Sportscode with its demo library, in this process\n"
    "                 (also PELORIN_SPORTSCODE=in-process)\n"
    "  --diagnose     check the connection to Sportscode step by step, without a window;\n"
    "                 the exit status is 0 when every step passed\n"
    "  --export FILE  with --diagnose, also write the diagnostic file (titles and values\n"
    "                 replaced by placeholders unless --no-redact)\n"
    "  --export-record FILE\n"
    "                 write the record of saved items to FILE as CSV, without a window\n"
    "  --version      print the version and exit\n"
    "  --help         print this text and exit\n");

// Besides those: `--after-update=<pid>`, which the program that installed an update passes.
const pelorin::KnownOptions options{
    {QStringLiteral("--in-process"), QStringLiteral("--diagnose"), QStringLiteral("--no-redact")},
    {QStringLiteral("--export"), QStringLiteral("--after-update"),
     QStringLiteral("--export-record")}};

} // namespace

int main(int argc, char** argv) {
    if (const auto answered = pelorin::answerCommandLine(argc, argv, QStringLiteral("pelorin"),
                                                         usage, options, stdout, stderr))
        return *answered;
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (const auto refused = pelorin::refusedExport(arguments)) {
        std::fprintf(stderr, "pelorin: %s\n%s", qPrintable(*refused), qPrintable(usage));
        return 2;
    }
    try {
        pelorin::requireUnicodeServices();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pelorin: %s\n", e.what());
        return 1;
    }
    // Nor does the export of the record of saved items.
    if (const auto file = pelorin::recordExportTarget(argc, argv)) {
        QCoreApplication core(argc, argv);
        return pelorin::exportRecordFromTerminal(pelorin::QueueModel::defaultFolder(), *file,
                                                 stdout, stderr);
    }
    // A diagnosis opens no window: a core application is enough.
    if (std::any_of(argv + 1, argv + argc,
                    [](const char* a) { return std::strcmp(a, "--diagnose") == 0; })) {
        QCoreApplication core(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Pelorin"));
        QCoreApplication::setApplicationVersion(pelorin::version);
        const pelorin::SystemClock clock;
        const auto platform = sportscodePlatform(clock, true);
        return pelorin::diagnoseFromTerminal(*platform, QCoreApplication::arguments(),
                                             pelorin::QueueModel::defaultFolder(), stdout);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelorin"));
    QApplication::setApplicationVersion(pelorin::version);
    QApplication::setDesktopFileName(QStringLiteral("org.pelorin.Pelorin"));
    pelorin::prepareStyle();
    pelorin::installQtTranslations();

    // One program per data folder: a second start raises the first one's window and leaves;
    // one started after an update waits for the program it replaces to quit.
    using Claim = pelorin::desktop::SingleInstance::Claim;
    pelorin::desktop::SingleInstance instance(pelorin::QueueModel::defaultFolder());
    const auto previous = pelorin::afterUpdate(QApplication::arguments());
    switch (previous ? instance.claimAfter(*previous) : instance.claim()) {
    case Claim::mine:
        break;
    case Claim::another:
        instance.raiseRunning();
        return 0;
    case Claim::failed:
        pelorin::reportStartFailure(pelorin::dataFolderUnusable + instance.failure());
        return 1;
    }

    const pelorin::SystemClock clock;
    const auto program = std::make_unique<pelorin::Program>(clock, sportscodePlatform(clock));
    if (!program->show())
        return 1;
    pelorin::desktop::Integration desktop(program->model(), *program->window(), instance);
    return QApplication::exec();
}
