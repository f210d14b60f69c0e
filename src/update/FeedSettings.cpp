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

QString FeedSettings::buildNotice() {
#if PELORIN_UPDATE_DEVELOPMENT_KEY
    return QStringLiteral("この版は開発用の鍵で更新を確認します（配布用ではありません）。");
#else
    return {};
#endif
}

} // namespace pelorin::update
