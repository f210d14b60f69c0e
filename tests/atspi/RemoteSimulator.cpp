/*
 * Drives the child process in lockstep: command writes one line and blocks until readOutput has
 * queued a reply line. The same output stream carries press reports, which readOutput sorts into
 * presses_ so that they are never mistaken for replies. Commands that shape the library are
 * remembered in library_, and start replays them through command before waiting for the registry.
 * The paused_ flag follows the stop and continue signals, because QProcess still reports a stopped
 * process as running.
 */
#include "RemoteSimulator.h"

#include "EventWait.h"
#include "Sportscode.h"

#include <QDeadlineTimer>
#include <csignal>

namespace {

bool shapesLibrary(const QString& line) {
    const QString name = line.section(u'\t', 0, 0);
    return name == QLatin1String("add") || name == QLatin1String("remove") ||
           name == QLatin1String("title") || name == QLatin1String("team");
}

} // namespace

QString RemoteSimulator::start(const QStringList& arguments) {
    // Half a line or an unread reply from the previous process would be matched to the first
    // command of this one. Presses are kept, so those told before a restart can still be taken.
    paused_ = false;
    pending_.clear();
    replies_.clear();
    process_.setProcessEnvironment(session_.environment());
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(SIM_PROGRAM),
                   QStringList{QStringLiteral("--downloads"), downloads_,
                               QStringLiteral("--commands"), QStringLiteral("--manual-clock"),
                               QStringLiteral("--items"), QStringLiteral("0")} +
                       arguments);
    if (!process_.waitForStarted(10000))
        return QStringLiteral("the simulated application did not start");
    // command records each line again, so the list is emptied first: three remembered lines are
    // still three after the replay, not six.
    const QStringList library = library_;
    library_.clear();
    for (const QString& line : library)
        if (const QString failed = command(line); !failed.isEmpty())
            return failed;
    const auto pid = std::int32_t(process_.processId());
    const bool listed = pelorin::waitUntil(
        QStringLiteral("the simulated application on the bus"),
        [&] {
            const auto pids = platform_.runningApplications(sim::bundleID);
            // The pid is compared so that another process listed under the same bundle ID does not
            // count.
            return std::find(pids.begin(), pids.end(), pid) != pids.end();
        },
        20000);
    return listed ? QString() : QStringLiteral("the registry never listed the application");
}

QString RemoteSimulator::command(const QString& line) {
    if (!running())
        return QStringLiteral("not running: ") + line;
    if (line == QLatin1String("reset"))
        library_.clear();
    else if (shapesLibrary(line))
        library_ << line;
    process_.write((line + u'\n').toUtf8());
    const QDeadlineTimer deadline(20000);
    while (replies_.isEmpty() && running() && !deadline.hasExpired()) {
        // Waits at least 1 ms, so the loop does not spin on a zero wait. A paused process uses up
        // the whole 20 s.
        process_.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
        readOutput();
    }
    if (replies_.isEmpty())
        return QStringLiteral("no reply to: ") + line;
    const QString reply = replies_.takeFirst();
    return reply == QLatin1String("ok") ? QString() : reply;
}

void RemoteSimulator::readOutput() {
    pending_ += process_.readAllStandardOutput();
    for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
        // Only whole lines are decoded: from "ok\npre", "ok" is taken and "pre" waits for the
        // rest, so a character split between two reads stays intact.
        const QStringList fields = QString::fromUtf8(pending_.left(end)).split(u'\t');
        pending_.remove(0, end + 1);
        if (fields.front() == QLatin1String("press"))
            presses_.push_back(fields.mid(2));
        else
            replies_ << fields.join(u'\t');
    }
}

std::vector<QStringList> RemoteSimulator::takePresses() {
    readOutput();
    return std::exchange(presses_, {});
}

void RemoteSimulator::waitGone() {
    process_.waitForFinished(10000);
    readOutput(); // a press told just before the end still counts
    paused_ = false;
}

void RemoteSimulator::kill() {
    if (!running())
        return;
    process_.kill();
    waitGone();
}

void RemoteSimulator::terminate() {
    if (!running())
        return;
    // A stopped process does not act on SIGTERM until it is continued. kill needs no such step,
    // since SIGKILL also ends a stopped process.
    if (paused_)
        resume();
    process_.terminate();
    waitGone();
}

void RemoteSimulator::pause() {
    if (running() && !paused_)
        ::kill(pid_t(process_.processId()), SIGSTOP);
    paused_ = running();
}

void RemoteSimulator::resume() {
    if (running() && paused_)
        ::kill(pid_t(process_.processId()), SIGCONT);
    paused_ = false;
}
