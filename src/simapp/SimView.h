#pragma once

#include "DocumentsModel.h"
#include "RowsModel.h"
#include "SCNames.h"
#include "Sportscode.h"

#include <QObject>
#include <QTimer>

namespace simapp {

// What the windows show of the simulated application, read from its element tree, and the
// clicks that go back to it. Every click goes through the simulator's own accessibility port,
// so its fault knobs hold for a person and for the driver alike.
class SimView final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString team READ team NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* rows READ rows CONSTANT)
    Q_PROPERTY(QString downloadTitle READ downloadTitle CONSTANT)
    Q_PROPERTY(bool downloadEnabled READ downloadEnabled NOTIFY changed)
    Q_PROPERTY(bool sidebar READ sidebar CONSTANT)
    Q_PROPERTY(bool sheetShown READ sheetShown NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString sheetTitle READ sheetTitle NOTIFY changed)
    Q_PROPERTY(QString information READ information NOTIFY changed)
    Q_PROPERTY(bool openEnabled READ openEnabled NOTIFY changed)
    Q_PROPERTY(bool alertShown READ alertShown NOTIFY changed)
    Q_PROPERTY(QString alertText READ alertText NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel* documents READ documents CONSTANT)
    Q_PROPERTY(QStringList otherWindows READ otherWindows NOTIFY otherWindowsChanged)
    // Sportscode's own names for the parts the windows draw.
    Q_PROPERTY(QString teamSwitcherID READ teamSwitcherID CONSTANT)
    Q_PROPERTY(QString alertDescription READ alertDescription CONSTANT)

public:
    SimView(sim::Sportscode& sim, const sim::Layout& layout, QObject* parent = nullptr);

    QString team() const { return state_.team; }
    static QString teamSwitcherID() { return sc::teamSwitcherID; }
    static QString alertDescription() { return sc::alertDescription; }
    QAbstractItemModel* rows() { return &rows_; }
    QString downloadTitle() const { return layout_.downloadTitle; }
    bool downloadEnabled() const { return state_.downloadEnabled; }
    bool sidebar() const { return layout_.sidebarOutline; }
    bool sheetShown() const { return state_.sheetShown; }
    double progress() const { return state_.progress; }
    QString sheetTitle() const { return state_.sheetTitle; }
    QString information() const { return state_.information; }
    bool openEnabled() const { return state_.openEnabled; }
    bool alertShown() const { return state_.alertShown; }
    QString alertText() const { return state_.alertText; }
    QAbstractItemModel* documents() { return &documents_; }
    // Windows of the application that are neither the library nor a document (a panel, a
    // preferences window), by title.
    QStringList otherWindows() const { return otherWindows_; }
    void openWindow(const QString& title);
    void closeOtherWindows();

    Q_INVOKABLE void selectRow(int index);
    Q_INVOKABLE void pressDownload();
    Q_INVOKABLE void pressOpen();
    Q_INVOKABLE void pressAlertButton();
    // The close button of the document window whose row carries `key`.
    Q_INVOKABLE void closeDocument(int key);

    // Brings the windows up to the simulator's clock.
    void refresh();

signals:
    void changed();
    void otherWindowsChanged();
    // Download was pressed and the simulator recorded the press: the rows selected then, and
    // the item whose transfer it started (empty when none).
    void downloadPressed(const QStringList& selected, const QString& started);

private:
    struct State {
        QString team;
        bool downloadEnabled = false;
        bool sheetShown = false;
        double progress = 0;
        QString sheetTitle, information;
        bool openEnabled = false;
        bool alertShown = false;
        QString alertText;
        bool operator==(const State&) const = default;
    };

    ax::Element first(sim::Part part) const;
    ax::Value peek(sim::Part part, const QString& attribute) const;
    void press(sim::Part part, double answerSeconds = 0);
    // Holds the press's answer, which the bus carries back only when this returns.
    static void answerLate(double seconds);

    sim::Sportscode& sim_;
    sim::Layout layout_;
    RowsModel rows_;
    State state_;
    DocumentsModel documents_;
    QStringList otherWindows_;
    QTimer clock_;
};

} // namespace simapp
