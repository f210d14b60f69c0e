#include "Engine.h"
#include "Integration.h"
#include "Program.h"
#include "ProgramVersion.h"
#include "Unicode.h"

#include <QApplication>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <exception>

Q_IMPORT_QML_PLUGIN(PelorinPlugin)

// On Linux the program speaks to the simulated Sportscode with its demo library, on the
// real clock, so that a person can load, tick and download and watch the files being saved.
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
    pelorin::Program program(clock, sim::makeDemo(clock));
    if (!program.show())
        return 1;
    pelorin::desktop::Integration desktop(program.model(), *program.window(), instance);
    return QApplication::exec();
}
