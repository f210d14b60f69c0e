#include "Engine.h"
#include "Program.h"
#include "atspi/AtSpiPlatform.h"

#include <QApplication>
#include <QtQml/qqmlextensionplugin.h>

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
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pelorin"));
    QApplication::setApplicationVersion(QStringLiteral("0.2.0"));
    QApplication::setDesktopFileName(QStringLiteral("pelorin"));
    pelorin::prepareStyle();

    const pelorin::SystemClock clock;
    std::unique_ptr<pelorin::Program> program;
    if (inProcess(QApplication::arguments()))
        program = std::make_unique<pelorin::Program>(clock, sim::makeDemo(clock));
    else
        program = std::make_unique<pelorin::Program>(
            clock, std::unique_ptr<ax::Platform>(std::make_unique<ax::AtSpiPlatform>()));
    if (!program->show())
        return 1;
    return QApplication::exec();
}
