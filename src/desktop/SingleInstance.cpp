/*
 * Keeps one process per data folder by pairing a lock file with a local socket. claim() takes the
 * lock before it listens, so the lock alone decides who is first. A process that gets `another`
 * can call raiseRunning(), which knocks on the socket until answer() in the holder replies. Both
 * sides derive the socket name from the folder, so they need no other way to find each other.
 */
#include "SingleInstance.h"

#include "DesktopLog.h"
#include "SystemErrorText.h"
#if defined(__APPLE__)
#include "mac/MacPorts.h"
#endif

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QtGlobal>
#include <cerrno>
#include <filesystem>
#include <signal.h>

namespace pelorin::desktop {

namespace {

const QByteArray raiseRequest = "raise\n";
const QByteArray raiseDone = "raised\n";

// How long a later start keeps knocking: the first one may still be starting up.
constexpr int knockMs = 5000;

QString serverNameFor(const QString& folder) {
    // The absolute path gives the same name whatever the working directory. Hashing and keeping 24
    // hex digits makes the name short and free of path separators, however long the folder's path
    // is.
    const QByteArray key =
        QCryptographicHash::hash(QDir(folder).absolutePath().toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("pelorin-%1").arg(QString::fromLatin1(key.toHex().left(24)));
}

} // namespace

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent)
    , lockPath_(QDir(folder).filePath(QStringLiteral("pelorin.lock")))
    , serverName_(serverNameFor(folder))
    , lock_(lockPath_) {
    std::error_code created;
    // The lock file needs its folder to exist. An error is kept, not thrown, so that claim() can
    // report it as the cause when locking fails.
    std::filesystem::create_directories(QFile::encodeName(folder).toStdString(), created);
    if (created)
        folderError_ = folder + QStringLiteral("：") + systemErrorText(created.value());
    // Only a holder that is gone makes the lock stale, never its age: a program may run for days.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

SingleInstance::Claim SingleInstance::claim() {
    // Cleared so that an error left by some earlier call is not reported as this one's.
    errno = 0;
    if (!lock_.tryLock(0)) {
        // The lock reports only a kind; the system's words are those of its failed open.
        const int error = errno;
        if (lock_.error() == QLockFile::LockFailedError)
            return Claim::another;
        failure_ = !folderError_.isEmpty() ? folderError_
                   : error != 0 ? lockPath_ + QStringLiteral("：") + systemErrorText(error)
                                : lockPath_;
        return Claim::failed;
    }
    // Holding the lock, any socket left under our name belongs to an instance that is gone.
    QLocalServer::removeServer(serverName_);
    server_ = std::make_unique<QLocalServer>();
    // Access options take effect when listening starts, so they are set before listen().
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::answer);
    // A failed listen still leaves the claim `mine`: the lock is held, and only raise requests are
    // lost.
    if (!server_->listen(serverName_))
        qCWarning(lcDesktop).noquote()
            << "A later start cannot reach this one:" << server_->errorString();
    return Claim::mine;
}

SingleInstance::Claim SingleInstance::claimAfter(qint64 previous, int patienceMs) {
    const SystemClock clock;
    return claimAfter(
        previous, clock, [] { QThread::msleep(100); }, patienceMs / 1000.0);
}

SingleInstance::Claim SingleInstance::claimAfter(qint64 previous, const Clock& clock,
                                                 const std::function<void()>& pause,
                                                 double patienceSeconds) {
    // Signal 0 delivers nothing and only tests that the process exists; EPERM means it does, under
    // another user.
    const auto alive = [previous] { return ::kill(pid_t(previous), 0) == 0 || errno == EPERM; };
    const TimePoint since = clock.now();
    for (;;) {
        const bool waiting = alive(); // before the claim: it may quit just after it
        const Claim claimed = claim();
        // `failed` returns at once, as waiting is only for a held lock. If the previous process
        // was already gone before the try, the holder is some other instance. The lock is tried at
        // least once, even with no patience.
        if (claimed != Claim::another || !waiting ||
            secondsBetween(since, clock.now()) >= patienceSeconds)
            return claimed;
        pause();
    }
}

bool SingleInstance::raiseRunning() {
#if defined(__APPLE__)
    yieldActivation();
#endif
    // Checked only between tries, so a try begun just before the limit still runs through its own
    // waits.
    const QDeadlineTimer deadline(knockMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(serverName_);
        if (socket.waitForConnected(500)) {
            socket.write(raiseRequest);
            socket.waitForBytesWritten(1000);
            // Ends at a whole line, or when a wait brings no more data within a second.
            while (!socket.canReadLine() && socket.waitForReadyRead(1000)) {
            }
            if (socket.readLine() == raiseDone)
                return true;
        }
        QThread::msleep(100);
    }
    qCWarning(lcDesktop) << "Pelorin is already running but did not answer.";
    return false;
}

void SingleInstance::onRaise(std::function<void()> raise) {
    raise_ = std::move(raise);
    // Several early requests share one flag and so raise the window once.
    if (raisePending_ && raise_) {
        raisePending_ = false;
        raise_();
    }
}

void SingleInstance::answer() {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A request may arrive in pieces; the rest brings another readyRead.
            if (!socket->canReadLine())
                return;
            if (socket->readLine() == raiseRequest) {
                qCDebug(lcDesktop) << "A later start asked to raise the window.";
                if (raise_)
                    raise_();
                else
                    raisePending_ = true;
                // Sent even when the raise is only pending, so the later start can stop knocking.
                socket->write(raiseDone);
            }
            // Closes only after the reply has been written out; the disconnected signal then
            // deletes the socket.
            socket->disconnectFromServer();
        });
    }
}

} // namespace pelorin::desktop
