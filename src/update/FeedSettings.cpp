#include "FeedSettings.h"

#include "CommandLine.h"
#include "UpdateBuildSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#if defined(__APPLE__)
#include <grp.h>
#endif

namespace pelorin::update {

namespace {

// The new program is told that this one is still quitting (joining its threads, saving): it
// waits for the single-instance lock instead of raising this window.
bool relaunchProgram(const QString& program) {
    const QStringList arguments =
        relaunchArguments(QCoreApplication::arguments().mid(1), QCoreApplication::applicationPid());
#if defined(__APPLE__)
    // A bundle is started as an application (by Launch Services), a second instance of it
    // while this one quits.
    const bool started = QProcess::startDetached(
        QStringLiteral("/usr/bin/open"),
        QStringList{QStringLiteral("-n"), program, QStringLiteral("--args")} + arguments);
#else
    const bool started = QProcess::startDetached(program, arguments);
#endif
    if (!started)
        return false;
    QCoreApplication::quit();
    return true;
}

#if defined(__APPLE__)
// Beside queue.json in ~/Library/Application Support/Pelorin: ~/Library/Preferences, Qt's
// configuration folder there, belongs to the system's own preference files.
constexpr auto settingsLocation = QStandardPaths::GenericDataLocation;
#else
constexpr auto settingsLocation = QStandardPaths::GenericConfigLocation;
#endif

} // namespace

FeedSettings FeedSettings::fromBuild() {
    static const SystemClock systemClock;
    FeedSettings settings;
    settings.feed = QStringLiteral(PELORIN_UPDATE_FEED);
    settings.publicKey = QStringLiteral(PELORIN_UPDATE_PUBLIC_KEY);
    settings.version = QStringLiteral(PELORIN_VERSION);
    settings.program = QCoreApplication::applicationFilePath();
#if defined(__APPLE__)
    // The program runs from Pelorin.app/Contents/MacOS: updates replace the whole bundle.
    const QString bundle = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../..");
    if (bundle.endsWith(QStringLiteral(".app"))) {
        settings.bundle = bundle;
        settings.codeCheck = platformCodeCheck(QStringLiteral(PELORIN_UPDATE_CODE_REQUIREMENT));
        // /Applications is root:admin, 0775.
        const group* admin = ::getgrnam("admin");
        settings.administrators = admin ? admin->gr_gid : gid_t(80);
    }
#endif
    settings.settingsFile =
        QStandardPaths::writableLocation(settingsLocation) + QStringLiteral("/Pelorin/updates.ini");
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
