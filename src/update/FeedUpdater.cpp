#include "FeedUpdater.h"

#include "Appcast.h"
#include "FeedErrors.h"
#include "Signature.h"

#include <QCoreApplication>
#include <algorithm>

namespace pelorin::update {

namespace {

const QString automaticKey = QStringLiteral("automaticallyChecks");
const QString lastCheckKey = QStringLiteral("lastCheck");

DomainError configurationError(const QString& text) {
    return feedError(FeedErrorCode::configuration, text);
}

} // namespace

FeedUpdater::FeedUpdater(FeedSettings settings, UpdaterDelegate& delegate, UpdatePrompts& prompts,
                         QObject* parent)
    : QObject(parent)
    , settings_(std::move(settings))
    , delegate_(delegate)
    , prompts_(prompts)
    , store_(settings_.settingsFile, QSettings::IniFormat)
    , installer_(settings_.program) {
    automatic_ = store_.value(automaticKey, false).toBool();
    daily_.setSingleShot(true);
    connect(&daily_, &QTimer::timeout, this, &FeedUpdater::runScheduledCheck);
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &FeedUpdater::installPendingUpdate);
}

void FeedUpdater::start() {
    if (started_)
        return;
    const QString feed = settings_.feed.trimmed();
    if (feed.isEmpty())
        throw configurationError(QStringLiteral("更新情報のアドレスが設定されていません。"));
    const QUrl url(feed);
    if (!Fetcher::allowed(url))
        throw configurationError(
            QStringLiteral("更新情報のアドレスが正しくありません（https: または file: のみ）：") +
            feed);
    publicKey_ = decodePublicKey(settings_.publicKey);
    ours_ = QVersionNumber::fromString(settings_.version);
    if (ours_.isNull())
        throw configurationError(QStringLiteral("このプログラムの版が正しくありません：") +
                                 settings_.version);
    feed_ = url;
    started_ = true;
    emit canCheckChanged(canCheckForUpdates());
    if (automatic_)
        scheduleFrom(lastCheck());
}

void FeedUpdater::setAutomaticallyChecksForUpdates(bool value) {
    if (value == automatic_)
        return;
    automatic_ = value;
    store_.setValue(automaticKey, value);
    store_.sync();
    if (!value) {
        daily_.stop();
        nextCheck_.reset();
    } else if (started_) {
        scheduleFrom(lastCheck());
    }
    emit automaticChecksChanged(value);
}

Subscription FeedUpdater::observeCanCheckForUpdates(std::function<void(bool)> observer) {
    observer(canCheckForUpdates());
    auto connection = connect(this, &FeedUpdater::canCheckChanged, this, observer);
    return Subscription([connection] { QObject::disconnect(connection); });
}

Subscription FeedUpdater::observeAutomaticallyChecksForUpdates(std::function<void(bool)> observer) {
    observer(automatic_);
    auto connection = connect(this, &FeedUpdater::automaticChecksChanged, this, observer);
    return Subscription([connection] { QObject::disconnect(connection); });
}

void FeedUpdater::checkForUpdates(CheckKind kind) {
    begin(kind);
}

// Whether the check went ahead; a refusal by the delegate ends it quietly.
bool FeedUpdater::begin(CheckKind kind) {
    if (!started_ || session_)
        return false;
    if (delegate_.mayPerformUpdateCheck(kind))
        return false;
    recordCheck();
    setSession(true);
    fetcher_.fetch(
        feed_, [this, kind](const QByteArray& feed) { offerNewest(kind, feed); },
        [this, kind](const DomainError& error) { fail(error, kind == CheckKind::UserInitiated); });
    return true;
}

void FeedUpdater::offerNewest(CheckKind kind, const QByteArray& feed) {
    std::optional<UpdateItem> newest;
    try {
        newest = newestNewer(parseAppcast(feed, feed_));
    } catch (const DomainError& error) {
        fail(error, kind == CheckKind::UserInitiated);
        return;
    }
    if (!newest) {
        if (kind == CheckKind::UserInitiated)
            prompts_.showUpToDate(settings_.version);
        setSession(false);
        return;
    }
    if (prompts_.offerUpdate(newest->shortVersion, newest->notes) == UpdatePrompts::Choice::Later) {
        setSession(false);
        return;
    }
    download(*newest);
}

// Only a version above ours is ever offered, so an older or equal one is never installed.
std::optional<UpdateItem> FeedUpdater::newestNewer(const std::vector<UpdateItem>& items) const {
    std::optional<UpdateItem> newest;
    QVersionNumber best = ours_;
    for (const UpdateItem& item : items) {
        const QVersionNumber version = QVersionNumber::fromString(item.version);
        if (!version.isNull() && QVersionNumber::compare(version, best) > 0) {
            best = version;
            newest = item;
        }
    }
    return newest;
}

void FeedUpdater::download(const UpdateItem& item) {
    if (item.url.isEmpty()) {
        fail(feedError(FeedErrorCode::feedFormat,
                       QStringLiteral("更新情報に更新ファイルのアドレスがありません。")),
             true);
        return;
    }
    fetcher_.fetch(
        item.url, [this, item](const QByteArray& data) { install(item, data); },
        [this](const DomainError& error) { fail(error, true); });
}

void FeedUpdater::install(const UpdateItem& item, const QByteArray& data) {
    try {
        // Nothing from the file is used before it has passed both checks.
        if (item.length < 0 || data.size() != item.length)
            throw feedError(FeedErrorCode::verification,
                            QStringLiteral("更新ファイルの大きさが更新情報と一致しません。"));
        verifySignature(data, item.signature, publicKey_);
    } catch (const DomainError& error) {
        fail(error, true);
        return;
    }
    delegate_.willInstallUpdate(item);
    try {
        installer_.stage(data);
        if (!delegate_.shouldRelaunchApplication()) {
            pendingInstall_ = true;
            setSession(false);
            return;
        }
        installer_.replace();
    } catch (const DomainError& error) {
        fail(error, true);
        return;
    }
    pendingInstall_ = false;
    if (!settings_.relaunch(installer_.program())) {
        // The new version is in place; only its start failed. Nothing is installing any more.
        fail(feedError(
                 FeedErrorCode::installation,
                 QStringLiteral("更新をインストールしましたが、新しい版を起動できませんでした。"
                                "プログラムを起動し直してください。")),
             true);
        return;
    }
    setSession(false);
}

void FeedUpdater::installPendingUpdate() {
    if (!pendingInstall_ || !installer_.hasStaged())
        return;
    pendingInstall_ = false;
    try {
        installer_.replace();
    } catch (const DomainError&) {
        // The program is quitting; the staged file stays for a later attempt by hand.
    }
}

void FeedUpdater::fail(const DomainError& error, bool show) {
    delegate_.didAbortWithError(error);
    if (show)
        prompts_.showError(error.description());
    setSession(false);
}

void FeedUpdater::setSession(bool value) {
    if (value == session_)
        return;
    session_ = value;
    emit canCheckChanged(canCheckForUpdates());
}

void FeedUpdater::recordCheck() {
    const TimePoint now = settings_.clock->now();
    store_.setValue(
        lastCheckKey,
        qint64(std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count()));
    store_.sync();
    if (automatic_)
        schedule(now + checkInterval);
}

std::optional<TimePoint> FeedUpdater::lastCheck() const {
    const QVariant last = store_.value(lastCheckKey);
    if (!last.isValid())
        return std::nullopt;
    return TimePoint(std::chrono::seconds(last.toLongLong()));
}

void FeedUpdater::scheduleFrom(std::optional<TimePoint> lastCheck) {
    schedule(lastCheck ? *lastCheck + checkInterval : settings_.clock->now());
}

void FeedUpdater::schedule(TimePoint due) {
    nextCheck_ = due;
    const auto wait =
        std::chrono::duration_cast<std::chrono::milliseconds>(due - settings_.clock->now());
    daily_.start(std::max(wait, std::chrono::milliseconds(0)));
}

void FeedUpdater::runScheduledCheck() {
    if (!automatic_)
        return;
    if (!begin(CheckKind::Scheduled))
        schedule(settings_.clock->now() + retryInterval);
}

} // namespace pelorin::update
