#include "FeedSettings.h"

#include "UpdateBuildSettings.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

namespace pelorin::update {

namespace {

bool relaunchProgram(const QString& program) {
    if (!QProcess::startDetached(program, QCoreApplication::arguments().mid(1)))
        return false;
    QCoreApplication::quit();
    return true;
}

} // namespace

FeedSettings FeedSettings::fromBuild() {
    static const SystemClock systemClock;
    FeedSettings settings;
    settings.feed = QStringLiteral(PELORIN_UPDATE_FEED);
    settings.publicKey = QStringLiteral(PELORIN_UPDATE_PUBLIC_KEY);
    settings.version = QStringLiteral(PELORIN_VERSION);
    settings.program = QCoreApplication::applicationFilePath();
    settings.settingsFile =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
        QStringLiteral("/Pelorin/updates.ini");
    settings.relaunch = relaunchProgram;
    settings.clock = &systemClock;
    return settings;
}

} // namespace pelorin::update
