#include "FeedSettings.h"

#include "CommandLine.h"
#include "UpdateBuildSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace pelorin::update {

namespace {

// The new program is told that this one is still quitting (joining its threads, saving): it
// waits for the single-instance lock instead of raising this window.
bool relaunchProgram(const QString& program) {
    const QStringList arguments =
        relaunchArguments(QCoreApplication::arguments().mid(1), QCoreApplication::applicationPid());
    const bool started = QProcess::startDetached(program, arguments);
    if (!started)
        return false;
    QCoreApplication::quit();
    return true;
}

constexpr auto settingsLocation = QStandardPaths::GenericConfigLocation;

} // namespace

FeedSettings FeedSettings::fromBuild() {
    static const SystemClock systemClock;
    FeedSettings settings;
    settings.feed = QStringLiteral(PELORIN_UPDATE_FEED);
    settings.publicKey = QStringLiteral(PELORIN_UPDATE_PUBLIC_KEY);
    settings.version = QStringLiteral(PELORIN_VERSION);
    settings.program = QCoreApplication::applicationFilePath();
    settings.settingsFile =
        QStandardPaths::writableLocation(settingsLocation) + QStringLiteral("/Pelorin/updates.ini");
    settings.relaunch = relaunchProgram;
    settings.clock = &systemClock;
    return settings;
}

} // namespace pelorin::update
