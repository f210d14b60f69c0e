#include "Engine.h"
#include "Integration.h"
#include "Program.h"
#include "ProgramVersion.h"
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

} // namespace

// By default the program drives Sportscode (on Linux: the simulated one, a program of its own)
// through the desktop's accessibility bus; the in-process simulator runs on the real clock.
int main(int argc, char** argv) {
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
    pelorin::desktop::SingleInstance instance(pelorin::QueueModel::defaultFolder());
    if (!instance.claim()) {
        instance.raiseRunning();
        return 0;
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
