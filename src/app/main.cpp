#include "CommandLine.h"
#include "Engine.h"
#include "Integration.h"
#include "Program.h"
#include "ProgramVersion.h"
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
#include <cstdio>
#include <exception>

Q_IMPORT_QML_PLUGIN(PelorinPlugin)

namespace {

#ifdef __APPLE__
// On the Mac: Sportscode itself, through the system's accessibility interface.
std::unique_ptr<ax::Platform> sportscodePlatform(const pelorin::Clock&) {
    return std::make_unique<ax::MacPlatform>();
}
#else
// On Linux: the simulated Sportscode, a program of its own reached over the desktop's
// accessibility bus; or, with `--in-process` or PELORIN_SPORTSCODE=in-process, the simulator
// with its demo library inside this process, on the real clock.
std::unique_ptr<ax::Platform> sportscodePlatform(const pelorin::Clock& clock) {
    const QStringList arguments = QApplication::arguments();
    if (arguments.contains(QStringLiteral("--in-process")) ||
        qEnvironmentVariable("PELORIN_SPORTSCODE") == QLatin1String("in-process"))
        return sim::makeDemo(clock);
    return std::make_unique<ax::AtSpiPlatform>();
}
#endif

const QString usage = QStringLiteral(
    "pelorin [--in-process]\n"
    "  --in-process   the simulated Sportscode with its demo library, in this process\n"
    "                 (also PELORIN_SPORTSCODE=in-process)\n"
    "  --version      print the version and exit\n"
    "  --help         print this text and exit\n");

} // namespace

int main(int argc, char** argv) {
    if (const auto answered =
            pelorin::answerCommandLine(argc, argv, QStringLiteral("pelorin"), usage, stdout))
        return *answered;
    try {
        pelorin::requireUnicodeServices();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pelorin: %s\n", e.what());
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelorin"));
    QApplication::setApplicationVersion(pelorin::version);
    QApplication::setDesktopFileName(QStringLiteral("org.pelorin.Pelorin"));
    pelorin::prepareStyle();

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
