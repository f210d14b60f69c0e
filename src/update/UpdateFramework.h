#pragma once

#include "Error.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace pelorin::update {

// Why a check runs: the user asked, or the daily automatic check came due.
enum class CheckKind { UserInitiated, Scheduled };

// One release offered by the feed.
struct UpdateItem {
    QString version;      // compared with ours: dotted numbers only ("0.3.0")
    QString shortVersion; // what the user is shown
    QString notes;
    QUrl url;           // the program file to install; absent when the feed offers none
    qint64 length = -1; // expected size in bytes; -1 when the feed gives none
    QString sha256;     // SHA-256 of the file, hexadecimal
    QString signature;  // Ed25519 signature of the file, base64
};

// The hooks the framework calls on its delegate, always on the main thread.
class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;
    // Why a check may not run now, or nothing when it may; on a refusal the framework ends the
    // check quietly.
    virtual std::optional<DomainError> updateCheckRefusal(CheckKind kind) = 0;
    virtual void willInstallUpdate(const UpdateItem& item) = 0;
    virtual void didAbortWithError(const Error& error) = 0;
    // Asked before the program is relaunched into the installed version.
    virtual bool shouldRelaunchApplication() = 0;
};

// A live observation; it ends when this object is destroyed (or reset).
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel)
        : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept
        : cancel_(std::exchange(other.cancel_, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }

    void reset() {
        if (auto cancel = std::exchange(cancel_, {}))
            cancel();
    }

private:
    std::function<void()> cancel_;
};

// The controller's updater: started once, then checks and installs on its own schedule.
class Updater {
public:
    virtual ~Updater() = default;
    // Throws an Error with a user-facing description when the updater cannot work.
    virtual void start() = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool value) = 0;
    virtual bool canCheckForUpdates() const = 0;
    // Each observer gets the current value at once, then every change, synchronously from
    // inside the updater; deferring delivery is the observer's business.
    virtual Subscription observeCanCheckForUpdates(std::function<void(bool)> observer) = 0;
    virtual Subscription
    observeAutomaticallyChecksForUpdates(std::function<void(bool)> observer) = 0;
};

// The standard controller: owns the updater and runs user-initiated checks with its own
// windows.
class UpdateController {
public:
    virtual ~UpdateController() = default;
    virtual Updater& updater() = 0;
    virtual void checkForUpdates() = 0;
};

// Makes the standard controller, its updater not yet started, with `delegate` as the
// updater's delegate.
using ControllerFactory = std::function<std::unique_ptr<UpdateController>(UpdaterDelegate&)>;

} // namespace pelorin::update
