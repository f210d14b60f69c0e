#pragma once

#include "AppUpdater.h"
#include "Diagnostics.h"
#include "QueueModel.h"
#include "VisibleFilmsModel.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <memory>

class QQmlEngine;

namespace pelorin {

// Where the export's save dialog opens: `defaultPath` when its folder exists, else the same
// name in the home folder (a dialog given a folder that does not exist opens the working one).
QString suggestedExportPath(const QString& defaultPath);

// The program's shell: owns the one queue model and the one updater for the life of the
// process, shows the single window, and links the two when the window's content is shown.
class PelorinApp : public QObject {
    Q_OBJECT
    Q_PROPERTY(pelorin::QueueModel* queue READ queue CONSTANT)
    Q_PROPERTY(pelorin::AppUpdater* updater READ updater CONSTANT)
    Q_PROPERTY(pelorin::VisibleFilmsModel* items READ items CONSTANT)
    Q_PROPERTY(pelorin::Diagnostics* diagnostics READ diagnostics CONSTANT)

public:
    PelorinApp(std::unique_ptr<QueueModel> model, std::unique_ptr<AppUpdater> updater,
               QObject* parent = nullptr);
    ~PelorinApp() override;

    QueueModel* queue() const { return model_.get(); }
    AppUpdater* updater() const { return updater_.get(); }
    VisibleFilmsModel* items() const { return items_; }
    Diagnostics* diagnostics() const { return diagnostics_; }

    // Creates the window in `engine` (prepared with prepareEngine) and shows it.
    QQuickWindow* showWindow(QQmlEngine& engine);
    QQuickWindow* window() const { return window_; }

    // The start-up task, run each time the window's content is shown: start the updater
    // with the model, then give the model its (non-owning) link to the updater.
    Q_INVOKABLE void contentShown();

public slots:
    // The About box; the window's About command asks for it.
    void about();
    // Asks where to write the diagnostic file (the dated default in Downloads) and writes it.
    void exportDiagnostics();
    // Asks where to write the record of saved items (a dated CSV in Downloads) and writes it.
    void exportRecord();

protected:
    // A request to quit closes the window first, and is refused while the window stays open.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<QueueModel> model_;
    std::unique_ptr<AppUpdater> updater_;
    VisibleFilmsModel* items_;
    Diagnostics* diagnostics_;
    QPointer<QQuickWindow> window_;
};

} // namespace pelorin
