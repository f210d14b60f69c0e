/*
 * Runs the connection check and the diagnostic export on a worker thread and publishes their
 * results as properties for the window. Each operation starts only when available() holds, gathers
 * what it needs from the model on the calling thread, and gives the slow part to runAside. The
 * worker returns a closure that is posted through the inbox, so properties change on the main
 * thread and not on the worker. The busy flag spans the whole trip, from the start until that
 * closure has run.
 */
#include "Diagnostics.h"

#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>
#include <sys/stat.h>

namespace pelorin {

Diagnostics::Diagnostics(QueueModel& model, QObject* parent)
    : QObject(parent)
    , model_(&model)
    , driver_(model.driver()) {
    // Availability depends on these three model states as well as on the busy flag, so a change in
    // one of them is passed on as availableChanged.
    for (auto changed :
         {&QueueModel::loadingChanged, &QueueModel::runningChanged, &QueueModel::startingChanged})
        connect(&model, changed, this, &Diagnostics::availableChanged);
}

Diagnostics::~Diagnostics() {
    // The worker uses this object and its inbox, so it must end before the members go. Destroying
    // a thread that is still joinable would also terminate the program.
    if (worker_.joinable())
        worker_.join();
}

bool Diagnostics::available() const {
    // The model is held by a QPointer, which turns null when the model is destroyed; from then on
    // nothing can start.
    return !busy_ && model_ && !model_->loading() && !model_->running() && !model_->starting();
}

void Diagnostics::setBusy(bool value) {
    busy_ = value;
    emit availableChanged();
}

void Diagnostics::setRedact(bool value) {
    if (redact_ == value)
        return;
    redact_ = value;
    emit redactChanged();
}

void Diagnostics::setExportStatus(const QString& value) {
    exportStatus_ = value;
    emit exportStatusChanged();
}

// The work reads Sportscode on a thread of its own; what it hands back runs here, on the
// main thread, unless this object has gone (its posted calls go with it).
template <class Work> void Diagnostics::runAside(Work work) {
    // An ended thread stays joinable until joined, and assigning over a joinable std::thread
    // terminates the program. The wait is short, since busy is cleared only by the call the
    // previous worker posted as its last step.
    if (worker_.joinable())
        worker_.join();
    setBusy(true);
    worker_ = std::thread([this, work = std::move(work)] {
        std::function<void()> then = work();
        inbox_.post([this, then = std::move(then)] {
            // The order matters to listeners: the results are in place before busy clears, and
            // finished comes last, so a handler of it can read them and start another operation.
            then();
            setBusy(false);
            emit finished();
        });
    });
}

void Diagnostics::showReport(const ConnectionReport& report) {
    steps_.clear();
    for (const CheckStep& step : report.steps)
        steps_.append(QVariantMap{{QStringLiteral("name"), step.name},
                                  {QStringLiteral("passed"), step.passed},
                                  {QStringLiteral("found"), step.found},
                                  {QStringLiteral("advice"), step.advice}});
    // The outcome shares stepsChanged with the steps, so both are set before the signal goes out.
    outcome_ = report.passed() ? QStringLiteral("passed") : QStringLiteral("failed");
    emit stepsChanged();
}

void Diagnostics::check() {
    if (!available())
        return;
    // The previous results are cleared at once, so they are not shown while the new check runs.
    steps_.clear();
    outcome_.clear();
    emit stepsChanged();
    runAside([driver = driver_, this]() -> std::function<void()> {
        ConnectionReport report = checkConnection(driver);
        return [this, report = std::move(report)] { showReport(report); };
    });
}

void Diagnostics::exportTo(const QString& where) {
    if (!available() || !model_)
        return;
    // Only text starting with "file:" is parsed as a URL; a plain path is used as it stands, so a
    // percent sign in it is not decoded.
    const QString path =
        where.startsWith(QLatin1String("file:")) ? QUrl(where).toLocalFile() : where;
    ExportOptions options;
    options.redact = redact_;
    // Counted before the worker starts, which then holds its own copy and does not read the model
    // from another thread.
    const auto counts = countsPerStatus(model_->films());
    setExportStatus(QStringLiteral("書き出しています…"));
    options.progress = [this](std::size_t read) {
        inbox_.post([this, read] {
            // Progress that arrives after the export has ended must not overwrite its final
            // status.
            if (busy_)
                setExportStatus(QStringLiteral("書き出しています…（") + QString::number(read) +
                                QStringLiteral("要素）"));
        });
    };
    runAside([driver = driver_, options, counts, path, this]() -> std::function<void()> {
        // An exception leaving the thread's function would terminate the program, so it is turned
        // into the same failure text as a failed write.
        std::optional<QString> failure;
        try {
            failure = writeFile(path, diagnosticFile(driver, counts, options));
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        return [this, failure, path] {
            setExportStatus(failure ? QStringLiteral("書き出せませんでした：") + *failure
                                    : QStringLiteral("書き出しました：") +
                                          QDir::toNativeSeparators(path));
        };
    });
}

QString Diagnostics::defaultExportPath() const {
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) + u'/' +
           defaultDiagnosticName();
}

std::map<QString, int> Diagnostics::countsPerStatus(const FilmList& films) {
    std::map<QString, int> counts;
    for (const Film& film : films)
        ++counts[film.status];
    return counts;
}

// Written whole or not at all: a temporary beside it, private to the user, renamed over an
// older file only once complete. A link at the path (one another user planted in a shared
// folder among them) is never written through.
std::optional<QString> Diagnostics::writeFile(const QString& path,
                                              const nlohmann::ordered_json& file) {
    const QByteArray name = QFile::encodeName(path);
    struct stat entry {};
    // lstat describes a link itself, where stat would follow it and hide that it is one.
    const bool exists = ::lstat(name.constData(), &entry) == 0;
    if (exists && S_ISLNK(entry.st_mode))
        return QStringLiteral("リンクには書き出せません。別の場所か名前を選んでください。");
    // The writer keeps an older file's permissions: an older export readable by others is
    // made private first.
    if (exists && S_ISREG(entry.st_mode))
        ::chmod(name.constData(), 0600);
    const std::string text = file.dump(1) + '\n';
    QString error;
    // fromRawData does not copy, so the text must stay alive until the write returns.
    if (!writeFileAtomically(path, QByteArray::fromRawData(text.data(), qsizetype(text.size())),
                             &error))
        return error;
    return std::nullopt;
}

} // namespace pelorin
