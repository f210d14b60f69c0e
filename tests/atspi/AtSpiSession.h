#pragma once

#include "ax/Platform.h"

#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <vector>

// A private desktop for one test: an X server (Xvfb, no reset), a session bus that starts the
// accessibility bus and registry on demand, and a runtime folder of its own, so that two
// sessions never share the accessibility bus's address. This process's environment points at
// it while the session lives; child programs run on it with the xcb platform, and keep their
// data and settings in its folder.
class AtSpiSession {
public:
    AtSpiSession() = default;
    ~AtSpiSession();
    AtSpiSession(const AtSpiSession&) = delete;
    AtSpiSession& operator=(const AtSpiSession&) = delete;

    // Empty when the session runs; otherwise why it cannot (missing packages), for a skip.
    QString start();

    // Starts a program on the session; it is stopped with the session at the latest.
    QProcess& launch(const QString& program, const QStringList& arguments);
    // The simulated application, saving into `downloads`.
    QProcess& launchSimulator(const QString& downloads, const QStringList& arguments = {});
    // Waits (bounded) until an application of this name is in the registry; its pid, or 0.
    static std::int32_t waitForApplication(ax::Platform& platform, const QString& name,
                                           int timeoutMs = 15000);

    // The environment a program started on the session runs with.
    QProcessEnvironment environment() const;

private:
    QTemporaryDir runtime_;
    QProcess xvfb_;
    QProcess dbus_;
    QString display_;
    QString address_;
    std::vector<std::pair<QByteArray, QByteArray>> savedEnvironment_;
    std::vector<std::unique_ptr<QProcess>> children_;
};

// Runs the event loop for this long: only for the benchmark, whose memory figures are taken once
// the program has settled. Tests wait for a condition (waitUntil).
void pumpFor(int milliseconds);
