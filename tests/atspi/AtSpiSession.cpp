/*
 * Gives a test its own X display and session bus, and runs programs inside them. Starting checks
 * that the needed programs are installed, starts Xvfb, publishes its display in this process's
 * environment, then starts the bus daemon and publishes its address too. Programs launched
 * afterwards inherit those values, so the session must be started first. Destruction stops the
 * children, then the bus and the display, and puts the environment back.
 */
#include "AtSpiSession.h"

#include "EventWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QStandardPaths>
#include <QThread>

namespace {

// The variables that starting a session overwrites in this process; they are saved beforehand and
// restored on destruction.
const char* const variables[] = {"DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"};

// The first line a starting process prints (Xvfb may end its display number without one).
QString firstLine(QProcess& process, int timeoutMs) {
    // An empty result is how callers learn that the process did not start.
    if (!process.waitForStarted(timeoutMs))
        return {};
    // The time limit applies to starting and to reading separately, so a call can take up to about
    // twice timeoutMs.
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray seen;
    while (!seen.contains('\n') && !deadline.hasExpired() && process.state() == QProcess::Running) {
        process.waitForReadyRead(50);
        seen += process.readAllStandardOutput();
        if (!seen.isEmpty() && !seen.contains('\n'))
            process.waitForReadyRead(100), seen += process.readAllStandardOutput();
    }
    return QString::fromUtf8(seen.left(seen.indexOf('\n'))).trimmed();
}

// Asks politely first and kills only after three seconds, so one stubborn process can hold up the
// destructor for about six.
void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace

// Keeps delivering this process's own events while time passes, which a plain sleep would hold
// back. With zero it returns without processing any.
void pumpFor(int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Returns an empty string on success, otherwise the reason, which a test can show when it skips.
// After a failure part of the way through, the destructor still stops whatever was started.
QString AtSpiSession::start() {
    for (const char* program : {"Xvfb", "dbus-daemon"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            return QStringLiteral("%1 is not installed (packages xvfb, dbus)").arg(program);
    if (!QFileInfo::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")))
        return QStringLiteral("the accessibility bus is not installed (package at-spi2-core)");
    const QString xcb =
        QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms/libqxcb.so");
    if (!QFileInfo::exists(xcb))
        return QStringLiteral("Qt's xcb platform is not installed (package qt6-qpa-plugins)");
    if (!runtime_.isValid())
        return QStringLiteral("no temporary folder");

    xvfb_.setProcessChannelMode(QProcess::SeparateChannels);
    // With -displayfd 1 the server picks a free display itself and writes its number to standard
    // output, so sessions running side by side do not collide. A printed 99 becomes the display
    // ":99".
    xvfb_.start(QStringLiteral("Xvfb"),
                {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                 QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-noreset"),
                 QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    const QString number = firstLine(xvfb_, 10000);
    if (number.isEmpty())
        return QStringLiteral("Xvfb did not start");
    display_ = u':' + number;

    // Must come before the first qputenv below. If Xvfb failed, nothing has been saved and the
    // destructor has nothing to restore.
    for (const char* name : variables)
        savedEnvironment_.emplace_back(name, qgetenv(name));
    qputenv("DISPLAY", display_.toUtf8());
    qputenv("XDG_RUNTIME_DIR", runtime_.path().toUtf8());

    // Taken after the display and runtime folder are set, so services the bus starts inherit them.
    dbus_.setProcessEnvironment(environment());
    // --nofork keeps the daemon as the direct child that QProcess can stop; the address goes to
    // standard output, where firstLine reads it.
    dbus_.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1")});
    address_ = firstLine(dbus_, 10000);
    if (address_.isEmpty())
        return QStringLiteral("the session bus did not start");
    // Set in the test process as well, so that its own bus clients and every later launch use this
    // bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", address_.toUtf8());
    return {};
}

AtSpiSession::~AtSpiSession() {
    // Children go first, while the bus and display they are connected to still exist.
    for (auto& child : children_)
        stop(*child);
    stop(dbus_);
    stop(xvfb_);
    for (const auto& [name, value] : savedEnvironment_) {
        // qgetenv gives a null array for an unset variable and an empty one for a variable set to
        // nothing, so each returns to its exact former state.
        if (value.isNull())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
}

// Built afresh from the current process environment on each call, so it carries the display and
// bus address only once they have been set.
QProcessEnvironment AtSpiSession::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    // The programs' lists and settings stay in the session's folder, never the user's.
    env.insert(QStringLiteral("XDG_DATA_HOME"), runtime_.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), runtime_.filePath(QStringLiteral("config")));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

QProcess& AtSpiSession::launch(const QString& program, const QStringList& arguments) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Standard output is discarded while errors are forwarded to the test's own error output.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(program, arguments);
    process->waitForStarted(5000);
    children_.push_back(std::move(process));
    // The list holds pointers, so this reference stays valid when later launches make it grow.
    return *children_.back();
}

QProcess& AtSpiSession::launchSimulator(const QString& downloads, const QStringList& arguments) {
    return launch(QStringLiteral(SIM_PROGRAM),
                  QStringList{QStringLiteral("--downloads"), downloads} + arguments);
}

std::int32_t AtSpiSession::waitForApplication(ax::Platform& platform, const QString& name,
                                              int timeoutMs) {
    // Stays zero if nothing appears in time, so callers must check for it. When several
    // applications match, the first is taken.
    std::int32_t pid = 0;
    pelorin::waitUntil(
        QStringLiteral("the application on the bus"),
        [&] {
            const auto pids = platform.runningApplications(name);
            pid = pids.empty() ? 0 : pids.front();
            return pid != 0;
        },
        timeoutMs);
    return pid;
}
