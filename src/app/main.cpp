#include "CommandLine.h"
#include "Engine.h"
#include "Integration.h"
#include "Program.h"
#include "ProgramVersion.h"
#include "StartFailure.h"
#include "Unicode.h"
#include "atspi/AtSpiPlatform.h"

#include <QApplication>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <exception>

Q_IMPORT_QML_PLUGIN(PelorinPlugin)

namespace {

// The in-process simulator with its demo library instead of the desktop's accessibility bus:
// `--in-process` or PELORIN_SPORTSCODE=in-process.
bool inProcess(const QStringList& arguments) {
    return arguments.contains(QStringLiteral("--in-process")) ||
           qEnvironmentVariable("PELORIN_SPORTSCODE") == QLatin1String("in-process");
}

const QString usage = QStringLiteral(
    "pelorin [--in-process]\n"
    "  --in-process   the simulated Sportscode with its demo library, in this process\n"
    "                 (also PELORIN_SPORTSCODE=in-process)\n"
    "  --version      print the version and exit\n"
    "  --help         print this text and exit\n");

} // namespace

// By default the program drives Sportscode (on Linux: the simulated one, a program of its own)
// through the desktop's accessibility bus; the in-process simulator runs on the real clock.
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

    // One program per data folder: a second start raises the first one's window and leaves.
    using Claim = pelorin::desktop::SingleInstance::Claim;
    pelorin::desktop::SingleInstance instance(pelorin::QueueModel::defaultFolder());
    switch (instance.claim()) {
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
    std::unique_ptr<pelorin::Program> program;
    if (inProcess(QApplication::arguments()))
        program = std::make_unique<pelorin::Program>(clock, sim::makeDemo(clock));
    else
        program = std::make_unique<pelorin::Program>(
            clock, std::unique_ptr<ax::Platform>(std::make_unique<ax::AtSpiPlatform>()));
    if (!program->show())
        return 1;
    pelorin::desktop::Integration desktop(program->model(), *program->window(), instance);
    return QApplication::exec();
}
