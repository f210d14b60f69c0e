#pragma once

#include "AtSpiSession.h"

#include <QProcess>
#include <QStringList>
#include <vector>

// The simulated application as another process on the session, on a manual clock, driven
// through its command channel (standard input and output). It can be killed, stopped,
// continued and started again; a new process is shown the library the last one showed.
class RemoteSimulator {
public:
    RemoteSimulator(AtSpiSession& session, ax::Platform& platform, QString downloads)
        : session_(session)
        , platform_(platform)
        , downloads_(std::move(downloads)) {}
    ~RemoteSimulator() { kill(); }
    RemoteSimulator(const RemoteSimulator&) = delete;
    RemoteSimulator& operator=(const RemoteSimulator&) = delete;

    // Starts a new process (the old one must be gone) and waits until the registry lists it;
    // the library commands since the last reset are shown again. Empty, or what went wrong.
    QString start(const QStringList& arguments = {});
    bool running() const { return process_.state() == QProcess::Running; }
    // The next process starts empty, as "reset" leaves a running one.
    void forgetLibrary() { library_.clear(); }

    // Sends one command and waits for its reply; empty when it was carried out, or why not.
    QString command(const QString& line);

    void kill();      // SIGKILL, and waits until it is gone
    void terminate(); // as a user quits it
    void pause();     // SIGSTOP: it answers nothing until resumed
    void resume();    // SIGCONT
    bool paused() const { return paused_; }

    // The rows selected at each Download press told since the last call. Reply to a command
    // first: every press before it has then been read.
    std::vector<QStringList> takePresses();

private:
    void readOutput();
    void waitGone();

    AtSpiSession& session_;
    ax::Platform& platform_;
    QString downloads_;
    QProcess process_;
    bool paused_ = false;
    QByteArray pending_;
    QStringList replies_;
    std::vector<QStringList> presses_;
    QStringList library_; // commands that shaped the library since the last reset
};
