#include "CommandChannel.h"
#include "CommandLine.h"
#include "ProgramVersion.h"
#include "SimOptions.h"
#include "SimView.h"
#include "SlowAnswers.h"
#include "TableAccessible.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <cstdio>
#include <memory>

// The simulated application in real windows. It always exposes itself on the accessibility
// bus (whatever the desktop's switch says), under the application name that the bundle
// identifier maps to, so that the driver finds it as it would find the real one.
int main(int argc, char** argv) {
    if (const auto answered =
            pelorin::answerCommandLine(argc, argv, QStringLiteral("sportscode-sim"),
                                       simapp::usage(), simapp::knownOptions(), stdout, stderr))
        return *answered;
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    // Drawn in software: each window is a plain backing store, with no graphics context or
    // render thread of its own, so a pile of document windows costs memory in kilobytes.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(sim::bundleID);
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Sportscode (simulated)"));
    // Qt 6.4 keeps this off the accessibility bus: its Application interface's Version is Qt's.
    QGuiApplication::setApplicationVersion(pelorin::version);

    QString error;
    const auto options = simapp::parseOptions(QGuiApplication::arguments(), error);
    if (!options) {
        std::fprintf(stderr, "%s\n%s", qPrintable(error), qPrintable(simapp::usage()));
        return 2;
    }

    pelorin::ManualClock manualClock;
    const pelorin::SystemClock systemClock;
    const pelorin::Clock& clock =
        options->manualClock ? static_cast<const pelorin::Clock&>(manualClock) : systemClock;
    sim::Sportscode sportscode(clock, options->downloadFolder, options->layout);
    sportscode.faults() = options->faults;
    sportscode.load(options->library);
    sportscode.openDocuments(options->documents);

    simapp::SlowAnswers slow(options->answerDelayMs);
    if (options->answerDelayMs > 0 || options->commands)
        app.installEventFilter(&slow);

    simapp::SimView view(sportscode, options->layout);
    simapp::SimCommands commands(sportscode, view, slow,
                                 options->manualClock ? &manualClock : nullptr);
    std::unique_ptr<simapp::CommandChannel> channel;
    if (options->commands)
        channel = std::make_unique<simapp::CommandChannel>(commands, view);
    QQmlApplicationEngine engine;
    // The window names the view as a type and takes it as its required property, as the
    // program's window takes its model.
    qmlRegisterUncreatableType<simapp::SimView>("SportscodeSim", 1, 0, "SimView",
                                                QStringLiteral("given to the window"));
    engine.setInitialProperties({{QStringLiteral("sim"), QVariant::fromValue(&view)}});
    engine.load(QUrl(QStringLiteral("qrc:/sim/qml/LibraryWindow.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    simapp::keepTableChildren(
        engine.rootObjects().constFirst()->findChild<QQuickItem*>(QStringLiteral("libraryTable")));
    return QGuiApplication::exec();
}
