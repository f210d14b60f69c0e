#include "FeedUpdater.h"

#include "Appcast.h"
#include "FeedErrors.h"
#include "FeedSignature.h"
#include "FetchTexts.h"
#include "LocalCopy.h"
#include "Signature.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>

namespace pelorin::update {

namespace {

const QString automaticKey = QStringLiteral("automaticallyChecks");
const QString lastCheckKey = QStringLiteral("lastCheck");
const QString newestFeedKey = QStringLiteral("newestFeedExpiry");

qint64 seconds(TimePoint at) {
    return std::chrono::duration_cast<std::chrono::seconds>(at.time_since_epoch()).count();
}

DomainError configurationError(const QString& text) {
    return feedError(FeedErrorCode::configuration, text);
}

DomainError formatError(const QString& text) {
    return feedError(FeedErrorCode::feedFormat, text);
}

// The feed's signature lies beside it.
QUrl signatureAddress(const QUrl& feed) {
    if (feed.isLocalFile())
        return QUrl::fromLocalFile(feed.toLocalFile() + QStringLiteral(".sig"));
    QUrl address = feed;
    address.setPath(feed.path() + QStringLiteral(".sig"));
    return address;
}

void restart(QBuffer& buffer) {
    buffer.close();
    buffer.setData(QByteArray());
    buffer.open(QIODevice::WriteOnly);
}

} // namespace

FeedUpdater::FeedUpdater(FeedSettings settings, UpdaterDelegate& delegate, UpdatePrompts& prompts,
                         QObject* parent)
    : QObject(parent)
    , settings_(std::move(settings))
    , delegate_(delegate)
    , prompts_(prompts)
    , store_(settings_.settingsFile, QSettings::IniFormat)
    , fetcher_(settings_.inactivityTimeout, settings_.headTimeout, settings_.certificateAuthorities)
    , installer_(settings_.program) {
    automatic_ = store_.value(automaticKey, false).toBool();
    daily_.setSingleShot(true);
    connect(&daily_, &QTimer::timeout, this, &FeedUpdater::runScheduledCheck);
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &FeedUpdater::installPendingUpdate);
}

FeedUpdater::~FeedUpdater() {
    if (worker_.joinable())
        worker_.join();
    // A file whose check came back too late for this thread to take it is removed here.
    if (staging_)
        installer_.discard(staging_->file);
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
    ours_ = Version::parse(settings_.version);
    if (!ours_)
        throw configurationError(QStringLiteral("このプログラムの版が正しくありません：") +
                                 settings_.version);
    feed_ = url;
    started_ = true;
    // Whatever a crash left beside the program is ours to remove; nothing else is there yet.
    installer_.removeStale();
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
    if (delegate_.updateCheckRefusal(kind).has_value())
        return false;
    setSession(true);
    ++generation_;
    restart(feedBody_);
    fetcher_.fetch(
        feed_, Subject::Feed, {settings_.feedSizeLimit, settings_.feedTimeLimit}, feedBody_,
        [this, kind] { fetchFeedSignature(kind); },
        [this, kind](const DomainError& error) { fail(error, kind == CheckKind::UserInitiated); });
    return true;
}

void FeedUpdater::fetchFeedSignature(CheckKind kind) {
    restart(signatureBody_);
    fetcher_.fetch(
        signatureAddress(feed_), Subject::Feed, {signatureSizeLimit, settings_.feedTimeLimit},
        signatureBody_, [this, kind] { readFeed(kind); },
        [this, kind](const DomainError& error) { fail(error, kind == CheckKind::UserInitiated); });
}

// Not a byte of the feed is read before its signature has been checked.
void FeedUpdater::readFeed(CheckKind kind) {
    std::optional<UpdateItem> newest;
    TimePoint expires;
    try {
        expires =
            verifyFeed(feedBody_.data(), signatureBody_.data(), publicKey_, settings_.clock->now());
        refuseOlderFeed(expires);
        newest = newestNewer(parseAppcast(feedBody_.data(), feed_));
    } catch (const DomainError& error) {
        fail(error, kind == CheckKind::UserInitiated);
        return;
    }
    recordCheck(expires);
    offer(kind, newest);
}

// A feed signed to expire before one already read was signed before it: served again, it
// could hide what that one offered.
void FeedUpdater::refuseOlderFeed(TimePoint expires) const {
    const QVariant newest = store_.value(newestFeedKey);
    if (newest.isValid() && seconds(expires) < newest.toLongLong())
        throw feedError(FeedErrorCode::verification,
                        QStringLiteral("以前に受け取ったものより古い更新情報のため、使用しません"
                                       "（有効期限 %1）。")
                            .arg(QDateTime::fromSecsSinceEpoch(seconds(expires))
                                     .toUTC()
                                     .toString(QStringLiteral("yyyy-MM-dd HH:mm 'UTC'"))));
}

void FeedUpdater::offer(CheckKind kind, const std::optional<UpdateItem>& newest) {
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

// Only a version above ours is ever offered. A version that is not strictly dotted numbers
// refuses the whole feed, so that a publishing mistake is seen rather than skipped.
std::optional<UpdateItem> FeedUpdater::newestNewer(const std::vector<UpdateItem>& items) const {
    std::optional<UpdateItem> newest;
    Version best = *ours_;
    for (const UpdateItem& item : items) {
        const auto version = Version::parse(item.version);
        if (!version)
            throw formatError(QStringLiteral("更新情報の版が正しくありません：") + item.version);
        if (*version > best) {
            best = *version;
            newest = item;
        }
    }
    return newest;
}

void FeedUpdater::checkNewer(const UpdateItem& item) const {
    const auto version = Version::parse(item.version);
    if (!version || !(*version > *ours_))
        throw formatError(QStringLiteral("更新情報の版が正しくありません：") + item.version);
}

// A file comes from where the feed came from: HTTPS after HTTPS, a local file after a local
// feed.
void FeedUpdater::checkDownloadable(const UpdateItem& item) const {
    if (item.url.isEmpty())
        throw formatError(QStringLiteral("更新情報に更新ファイルのアドレスがありません。"));
    if (item.url.isLocalFile() != feed_.isLocalFile() || !Fetcher::allowed(item.url))
        throw feedError(FeedErrorCode::fetch,
                        fetchTexts(Subject::File).notAllowed + item.url.toDisplayString());
    if (item.length < 0)
        throw formatError(QStringLiteral("更新情報に更新ファイルの大きさがありません。"));
    static const QRegularExpression sha256(QStringLiteral("^[0-9a-fA-F]{64}$"));
    if (!sha256.match(item.sha256).hasMatch())
        throw formatError(QStringLiteral("更新情報に更新ファイルのハッシュがありません。"));
}

void FeedUpdater::download(const UpdateItem& item) {
    try {
        checkDownloadable(item);
        staging_ = std::make_shared<Staged>(Staged{installer_.createStaging(), item});
    } catch (const DomainError& error) {
        fail(error, true);
        return;
    }
    if (item.url.isLocalFile())
        return verifyOnWorker(item.url.toLocalFile());
    // HTTPS arrives a chunk per event, each written as it comes.
    fetcher_.fetch(
        item.url, Subject::File, {item.length, settings_.fileTimeLimit}, *staging_->file.file,
        [this] { verifyOnWorker(std::nullopt); },
        [this](const DomainError& error) {
            installer_.discard(staging_->file);
            staging_.reset();
            fail(error, true);
        });
}

// Copying a local file and checking it take seconds for a large one: the worker does both,
// through the open file that will be installed (never again by its name), and hands the
// outcome back to this thread, which does not touch the file meanwhile.
void FeedUpdater::verifyOnWorker(std::optional<QString> source) {
    std::shared_ptr<Staged> job = staging_;
    runOnWorker([this, job, source = std::move(source), generation = generation_] {
        std::optional<DomainError> failure;
        try {
            QFile& file = *job->file.file;
            if (source)
                copyLocalFile(*source, Subject::File, job->item.length, file);
            if (!file.flush())
                throw feedError(FeedErrorCode::installation,
                                fetchTexts(Subject::File).cannotSave + job->file.path);
            settings_.verifyFile(file.handle(), job->file.path, job->item, publicKey_);
        } catch (const DomainError& error) {
            failure = error;
        }
        inbox_.post([this, job, generation, failure] { verified(job, generation, failure); });
    });
}

void FeedUpdater::verified(const std::shared_ptr<Staged>& job, quint64 generation,
                           const std::optional<DomainError>& failure) {
    if (staging_ == job)
        staging_.reset();
    if (generation != generation_) {
        // The program began to quit (or the session was superseded) while the file was
        // checked: it is not installed now.
        installer_.discard(job->file);
        return;
    }
    if (failure) {
        installer_.discard(job->file);
        fail(*failure, true);
        return;
    }
    install(std::move(*job));
}

// The worker before has handed back its outcome, so the join waits for nothing but its end.
void FeedUpdater::runOnWorker(std::function<void()> job) {
    if (worker_.joinable())
        worker_.join();
    worker_ = std::thread(std::move(job));
}

void FeedUpdater::install(Staged staged) {
    // A newer download supersedes one still waiting for the program to quit.
    if (pending_) {
        installer_.discard(pending_->file);
        pending_.reset();
    }
    delegate_.willInstallUpdate(staged.item);
    if (!delegate_.shouldRelaunchApplication()) {
        pending_ = std::move(staged);
        setSession(false);
        return;
    }
    try {
        installer_.replace(staged.file);
    } catch (const DomainError& error) {
        installer_.discard(staged.file);
        fail(error, true);
        return;
    }
    staged.file.file.reset();
    relaunchInstalled();
}

void FeedUpdater::relaunchInstalled() {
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

// The staged file is checked again in full, through the same open file, before it replaces
// us; only while its name still holds that file is it installed. A file still being verified
// is dropped when its result arrives.
void FeedUpdater::installPendingUpdate() {
    ++generation_;
    if (!pending_)
        return;
    Staged staged = std::move(*pending_);
    pending_.reset();
    try {
        checkNewer(staged.item);
        settings_.verifyFile(staged.file.file->handle(), staged.file.path, staged.item, publicKey_);
        installer_.replace(staged.file);
    } catch (const DomainError&) {
        // The program is quitting: nobody to tell, and nothing is installed.
        installer_.discard(staged.file);
    }
}

void FeedUpdater::fail(const DomainError& error, bool show) {
    delegate_.didAbortWithError(error);
    if (show)
        prompts_.showError(error.description());
    setSession(false);
    if (automatic_) {
        // Not a day later: the check did not happen. Not at once either, or a broken feed
        // would be asked again and again.
        const TimePoint retry = settings_.clock->now() + retryInterval;
        const auto last = lastCheck();
        schedule(last ? std::max(*last + checkInterval, retry) : retry);
    }
}

void FeedUpdater::setSession(bool value) {
    if (value == session_)
        return;
    session_ = value;
    emit canCheckChanged(canCheckForUpdates());
}

// Only a check that read a valid feed counts.
void FeedUpdater::recordCheck(TimePoint feedExpires) {
    const TimePoint now = settings_.clock->now();
    if (seconds(feedExpires) > store_.value(newestFeedKey, qint64(0)).toLongLong())
        store_.setValue(newestFeedKey, seconds(feedExpires));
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

// Never in the past and never more than a day ahead, whatever the clock did since the last
// check.
void FeedUpdater::schedule(TimePoint due) {
    const TimePoint now = settings_.clock->now();
    const auto wait =
        std::clamp(std::chrono::duration_cast<std::chrono::milliseconds>(due - now),
                   std::chrono::milliseconds(0), std::chrono::milliseconds(checkInterval));
    nextCheck_ = now + wait;
    daily_.start(wait);
}

void FeedUpdater::runScheduledCheck() {
    if (!automatic_)
        return;
    if (!begin(CheckKind::Scheduled))
        schedule(settings_.clock->now() + retryInterval);
}

} // namespace pelorin::update
