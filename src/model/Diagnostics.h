#pragma once

#include "Inbox.h"
#include "QueueModel.h"
#include "TreeExport.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <atomic>
#include <map>
#include <thread>

namespace pelorin {

// The connection check and the diagnostic export, for the window: each runs off the main
// thread, through the model's driver, and neither while a load or a run is under way.
class Diagnostics : public QObject {
    Q_OBJECT
    // Neither a load, nor a run, nor a check or export of its own is under way.
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY availableChanged)
    // The last check's steps: each a map of name, passed, found and advice.
    Q_PROPERTY(QVariantList steps READ steps NOTIFY stepsChanged)
    // "" before any check, "passed" or "failed" after one.
    Q_PROPERTY(QString outcome READ outcome NOTIFY stepsChanged)
    Q_PROPERTY(bool redact READ redact WRITE setRedact NOTIFY redactChanged)
    // The export's progress and outcome, as the dialog shows them.
    Q_PROPERTY(QString exportStatus READ exportStatus NOTIFY exportStatusChanged)

public:
    explicit Diagnostics(QueueModel& model, QObject* parent = nullptr);
    ~Diagnostics() override;

    bool available() const;
    bool busy() const { return busy_; }
    QVariantList steps() const { return steps_; }
    QString outcome() const { return outcome_; }
    bool redact() const { return redact_; }
    void setRedact(bool value);
    QString exportStatus() const { return exportStatus_; }

    Q_INVOKABLE void check();
    // Writes the diagnostic file at `path` (a local path or a file URL).
    Q_INVOKABLE void exportTo(const QString& path);
    // In the Downloads folder, named with the date and time.
    Q_INVOKABLE QString defaultExportPath() const;

    // The queue's items counted per status.
    static std::map<QString, int> countsPerStatus(const FilmList& films);
    // Writes the file at `path`; the failure's description, or nothing.
    static std::optional<QString> writeFile(const QString& path,
                                            const nlohmann::ordered_json& file);

signals:
    void availableChanged();
    void stepsChanged();
    void redactChanged();
    void exportStatusChanged();
    // A check or an export has ended.
    void finished();

private slots:
    // Named by the inbox's wake-up: runs the next piece of work handed back.
    void takeFromInbox() { inbox_.runNext(); }

private:
    template <class Work> void runAside(Work work);
    void setBusy(bool value);
    void showReport(const ConnectionReport& report);
    void setExportStatus(const QString& value);

    QPointer<QueueModel> model_;
    SCUI driver_;
    bool busy_ = false;
    bool redact_ = true;
    QVariantList steps_;
    QString outcome_;
    QString exportStatus_;
    Inbox inbox_{this, "takeFromInbox"};
    std::thread worker_;
};

} // namespace pelorin
