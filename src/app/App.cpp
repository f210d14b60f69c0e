#include "App.h"

#include "BuildNotice.h"
#include "Engine.h"
#include "ProgramVersion.h"
#include "WindowFit.h"

#include <QCoreApplication>
#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStandardPaths>

namespace pelorin {

PelorinApp::PelorinApp(std::unique_ptr<QueueModel> model, std::unique_ptr<AppUpdater> updater,
                       QObject* parent)
    : QObject(parent)
    , model_(std::move(model))
    , updater_(std::move(updater))
    , items_(new VisibleFilmsModel(
          [m = model_.get()] { return m->visible(); },
          [m = model_.get()](const QString& id) { return m->record().saved(id); }, this))
    , diagnostics_(new Diagnostics(*model_, this)) {
    connect(model_.get(), &QueueModel::filmsChanged, items_, &VisibleFilmsModel::refresh);
    connect(model_.get(), &QueueModel::queryChanged, items_, &VisibleFilmsModel::refresh);
    connect(&model_->record(), &SavedRecord::changed, items_, &VisibleFilmsModel::refresh);
}

PelorinApp::~PelorinApp() {
    delete window_;
    delete diagnostics_; // waits for a check or export under way, while the model still stands
    // The updater reads the model through a guarded pointer; drop it first all the same.
    updater_.reset();
}

QQuickWindow* PelorinApp::showWindow(QQmlEngine& engine) {
    QQmlComponent component(&engine, QUrl(QString::fromLatin1(windowUrl)));
    // Qt 6.4 crashes when asked to create from a component that failed to load.
    if (component.isError()) {
        qCritical().noquote() << component.errorString();
        return nullptr;
    }
    QObject* made = component.createWithInitialProperties(
        {{QStringLiteral("queue"), QVariant::fromValue(queue())},
         {QStringLiteral("updater"), QVariant::fromValue(updater())},
         {QStringLiteral("items"), QVariant::fromValue(items())},
         {QStringLiteral("diagnostics"), QVariant::fromValue(diagnostics())}});
    if (!made) {
        qCritical().noquote() << component.errorString();
        return nullptr;
    }
    window_ = qobject_cast<QQuickWindow*>(made);
    connect(window_, SIGNAL(aboutRequested()), this, SLOT(about()));
    connect(window_, SIGNAL(exportRequested()), this, SLOT(exportDiagnostics()));
    connect(window_, SIGNAL(recordExportRequested()), this, SLOT(exportRecord()));
    applyPalette(*window_);
    // The start-up task belongs to the content being shown, so it runs on every showing; it
    // is queued as a task of its own on the main thread, after the showing itself.
    connect(window_, &QWindow::visibleChanged, this, [this](bool shown) {
        if (shown)
            QMetaObject::invokeMethod(this, &PelorinApp::contentShown, Qt::QueuedConnection);
    });
    QCoreApplication::instance()->installEventFilter(this);
    fitToScreen(*window_);
    window_->show();
    return window_;
}

// Every request to quit arrives as this event: the menu command and its key through the QML
// engine, the Mac's application menu and ⌘Q from the system. Qt 6.4 quits without closing the
// windows; closing first lets the window ask during a run, and its answer decide.
bool PelorinApp::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Quit && watched == QCoreApplication::instance() && window_ &&
        window_->isVisible() && !window_->close()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void PelorinApp::contentShown() {
    updater_->start(model_.get());
    model_->setUpdater(updater_.get());
}

void PelorinApp::about() {
    const QString notice = update::buildNotice();
    QMessageBox::about(nullptr, QStringLiteral("Pelorinについて"),
                       QStringLiteral("<b>Pelorin</b> v") + version +
                           QStringLiteral("<br>Team Libraryから、選んだ項目を順番に保存") +
                           (notice.isEmpty() ? QString() : "<br><br>" + notice.toHtmlEscaped()));
}

} // namespace pelorin

namespace pelorin {

QString suggestedExportPath(const QString& defaultPath) {
    const QFileInfo suggested(defaultPath);
    if (suggested.absoluteDir().exists())
        return defaultPath;
    return QDir::home().filePath(suggested.fileName());
}

void PelorinApp::exportDiagnostics() {
    if (!diagnostics_->available())
        return;
    const QString path = QFileDialog::getSaveFileName(
        nullptr, QStringLiteral("診断情報を書き出す"),
        suggestedExportPath(diagnostics_->defaultExportPath()), QStringLiteral("JSON (*.json)"));
    if (!path.isEmpty())
        diagnostics_->exportTo(path);
}

} // namespace pelorin

namespace pelorin {

// Written on the list writer's thread, after every line handed to it before; a failure is told
// in a box, since nothing else of the window would show it.
void PelorinApp::exportRecord() {
    const QString suggested = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation) +
                              QStringLiteral("/Pelorin-保存記録-") +
                              QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                              QStringLiteral(".csv");
    const QString path = QFileDialog::getSaveFileName(nullptr, QStringLiteral("保存記録を書き出す"),
                                                      suggested, QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty())
        return;
    model_->record().exportTo(path, [](const RecordExport& outcome) {
        if (outcome.failure)
            QMessageBox::warning(nullptr, QStringLiteral("保存記録を書き出せませんでした"),
                                 *outcome.failure);
    });
}

} // namespace pelorin
