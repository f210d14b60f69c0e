/*
 * Runs the real queue model against a simulated application over AT-SPI, with a recorder between
 * the model and the backend. SetUp() starts the session and stacks backend, recorder and model; a
 * test then launches the simulator, loads, starts and ticks until its condition holds. The
 * recorder's count and longest duration show what the model's requests cost. Launching polls the
 * backend directly, so that wait does not enter the recorder's figures.
 */
#pragma once

#include "AtSpiSession.h"
#include "EventWait.h"
#include "QueueModel.h"
#include "QueueModelProbe.h"
#include "Sportscode.h"
#include "atspi/AtSpiPlatform.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>

// The AT-SPI backend with a log of the actions it performed and of every request's duration.
class RecordingPlatform final : public ax::Platform {
public:
    // Keeps a reference only: the inner platform must outlive this one.
    explicit RecordingPlatform(ax::Platform& inner)
        : inner_(inner) {}

    int actions() const {
        std::lock_guard lock(mutex_);
        return actions_;
    }
    // The longest single request since construction or the last resetLongest(), in seconds; 0 if
    // none has finished.
    double longestRequestSeconds() const {
        std::lock_guard lock(mutex_);
        return longest_;
    }
    // A request still under way at this moment is recorded when it ends, with its whole duration,
    // including the part before the reset.
    void resetLongest() {
        std::lock_guard lock(mutex_);
        longest_ = 0;
    }

    bool isProcessTrusted() override { return inner_.isProcessTrusted(); }
    void promptForTrust() override { inner_.promptForTrust(); }
    std::vector<std::int32_t> runningApplications(const QString& id) override {
        return timed([&] { return inner_.runningApplications(id); });
    }
    ax::Element applicationElement(std::int32_t pid) override {
        return timed([&] { return inner_.applicationElement(pid); });
    }
    ax::ErrorCode applicationVersion(std::int32_t pid, QString& version) override {
        return timed([&] { return inner_.applicationVersion(pid, version); });
    }
    void setMessagingTimeout(const ax::Element& e, double s) override {
        inner_.setMessagingTimeout(e, s);
    }
    ax::Reading copyAttributeValue(const ax::Element& e, const QString& a) override {
        return timed([&] { return inner_.copyAttributeValue(e, a); });
    }
    // A batch is timed as one request, however many attributes it asks for.
    std::vector<ax::Reading> copyMultipleAttributeValues(const ax::Element& e,
                                                         const QStringList& a) override {
        return timed([&] { return inner_.copyMultipleAttributeValues(e, a); });
    }
    ax::ErrorCode copyAttributeNames(const ax::Element& e, QStringList& n) override {
        return timed([&] { return inner_.copyAttributeNames(e, n); });
    }
    ax::ErrorCode pid(const ax::Element& e, std::int32_t& p) override {
        return timed([&] { return inner_.pid(e, p); });
    }
    ax::ErrorCode setAttributeValue(const ax::Element& e, const QString& a,
                                    const ax::Value& v) override {
        return timed([&] { return inner_.setAttributeValue(e, a, v); });
    }
    ax::ErrorCode performAction(const ax::Element& e, const QString& a) override {
        {
            // Counted before the call, so an action that is refused or times out counts too. The
            // inner scope releases the mutex before timed() locks it again; holding it across that
            // call would deadlock.
            std::lock_guard lock(mutex_);
            ++actions_;
        }
        return timed([&] { return inner_.performAction(e, a); });
    }
    // Deliberately not forwarded, so a test opens no settings window.
    void openAccessibilitySettings() override {}
    // Passed on without taking the mutex, so a cancellation can reach the backend while another
    // thread's request is under way.
    void setCancelled(bool cancelled) override { inner_.setCancelled(cancelled); }
    bool cancelled() const override { return inner_.cancelled(); }

private:
    // Runs the request without the lock, so a slow one does not block the readers, and locks only
    // to merge its duration: 0.02, 0.5 and 0.1 s leave 0.5. The steady clock keeps changes of the
    // system time out of it. The request must return a value, which is why the void calls are
    // forwarded untimed.
    template <class F> auto timed(F&& f) -> decltype(f()) {
        const auto begin = std::chrono::steady_clock::now();
        auto result = f();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        std::lock_guard lock(mutex_);
        longest_ = std::max(longest_, seconds);
        return result;
    }

    ax::Platform& inner_;
    // Guards the two figures below, which the driver thread's requests write while the test reads
    // them.
    mutable std::mutex mutex_;
    int actions_ = 0;
    double longest_ = 0;
};

// A private session with the simulated application, and the real model and driver reading it
// through the AT-SPI backend.
class AtSpiFixture : public ::testing::Test {
protected:
    AtSpiSession session;
    QTemporaryDir data;
    QTemporaryDir downloads;
    pelorin::SystemClock clock;
    // Members are destroyed in reverse order, so the recorder goes before the backend it refers
    // to, and the session goes last.
    std::unique_ptr<ax::AtSpiPlatform> atspi;
    std::unique_ptr<RecordingPlatform> platform;
    pelorin::XattrExtensionFlag extensionFlag;
    std::unique_ptr<pelorin::QueueModel> model;
    // Borrowed from the session and not deleted here; null until launchSimulator() runs.
    QProcess* simulator = nullptr;

    void SetUp() override {
        // Skipping leaves the pointers below null; TearDown() still runs, and resetting an empty
        // model does nothing.
        if (const QString missing = session.start(); !missing.isEmpty())
            GTEST_SKIP() << "AT-SPI session unavailable: " << missing.toStdString();
        atspi = std::make_unique<ax::AtSpiPlatform>();
        platform = std::make_unique<RecordingPlatform>(*atspi);
        platform->promptForTrust(); // the user's "操作を許可": the desktop's switch on
        model = std::make_unique<pelorin::QueueModel>(pelorin::SCUI(*platform, extensionFlag),
                                                      clock, data.path());
    }

    // Ends the model first, while the platform, clock and session it works with still exist.
    void TearDown() override { model.reset(); }

    // Starts the simulated application and waits until the registry lists it. Its failure
    // ends only this helper: call it inside ASSERT_NO_FATAL_FAILURE, so that a test does not
    // go on without the application.
    void launchSimulator(const QStringList& arguments = {}) {
        simulator = &session.launchSimulator(downloads.path(), arguments);
        std::int32_t pid = 0;
        pelorin::waitUntil(
            QStringLiteral("the simulated application on the bus"),
            [&] {
                // An application that has ended will never register, so the wait stops at once
                // rather than after 15 s. The two assertions below then tell an early exit from a
                // missing registration.
                if (simulator->state() != QProcess::Running)
                    return true;
                const auto pids = atspi->runningApplications(sim::bundleID);
                pid = pids.empty() ? 0 : pids.front();
                return pid != 0;
            },
            15000);
        ASSERT_EQ(simulator->state(), QProcess::Running)
            << "the simulated application ended with exit status " << simulator->exitCode()
            << " (its arguments refused, or its start failed: see its error output above)";
        ASSERT_NE(pid, 0) << "the simulated application never appeared in the registry";
    }

    // Waits for the load to end, not to succeed: a test checks the outcome itself.
    void load() {
        model->load();
        ASSERT_TRUE(pelorin::waitUntil(
            QStringLiteral("the load to end"), [&] { return !model->loading(); }, 60000));
    }

    // Start's checks and first steps run on the driver thread: wait until they are back.
    void start() {
        model->start();
        // Both conditions are needed: the model must have left its starting state and no driver
        // call may still be queued or running.
        ASSERT_TRUE(pelorin::waitUntil(
            QStringLiteral("start's checks to come back"),
            [&] { return !model->starting() && pendingDriverCalls(*model) == 0; }, 20000));
    }

    // Ticks as the run's timer would, a little faster (every 150 ms): the transfers run on real
    // time.
    bool tickUntil(const QString& what, const std::function<bool()>& done, int timeoutMs) {
        QElapsedTimer sinceTick;
        return pelorin::waitUntil(
            what,
            [&] {
                if (done())
                    return true;
                // The timer is invalid until the first tick, so that one comes at once. With polls
                // at 0, 100 and 200 ms, ticks fall at 0 and 200. Since done() is asked first, no
                // tick follows once the condition holds.
                if (!sinceTick.isValid() || sinceTick.hasExpired(150)) {
                    model->tick();
                    sinceTick.start();
                }
                return false;
            },
            timeoutMs);
    }

    // Null for an unknown id. The pointer leads into the model's own list, so look the film up
    // again after anything that may change the list.
    const pelorin::Film* film(const QString& id) const {
        for (const auto& f : model->films())
            if (f.id == id)
                return &f;
        return nullptr;
    }

    // The whole message expected after a halt: the reason, a space and the fixed notice, which
    // must match the model's wording exactly.
    static QString halted(const QString& reason) {
        return reason +
               QStringLiteral(
                   " 自動操作を停止しました。Sportscode側の取得は自動キャンセルしません。");
    }
};
