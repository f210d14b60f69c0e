#include "Engine.h"
#include "Program.h"
#include "Unicode.h"
#include "Version.h"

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
    QApplication::setDesktopFileName(QStringLiteral("pelorin"));
    pelorin::prepareStyle();

    const pelorin::SystemClock clock;
    pelorin::Program program(clock, sim::makeDemo(clock));
    if (!program.show())
        return 1;
    return QApplication::exec();
}
