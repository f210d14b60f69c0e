/*
 * Lets tests run the window against a queue model and an updater whose state is plain public
 * fields. A test assigns fields directly before the window is shown, or through set() afterwards;
 * set() emits the one changed signal that all the fake's properties share, and the window's
 * bindings read the new values. In the other direction, the window's calls land in the calls list
 * of the queue or in the counters of the updater, where the test reads them. Both fakes are built
 * on one FakeGround, which supplies what their real base classes ask for in their constructors.
 */
#pragma once

#include "AppUpdater.h"
#include "Clock.h"
#include "ExtensionHider.h"
#include "Film.h"
#include "HeadlessPrompts.h"
#include "QueueModel.h"
#include "ax/MemoryTree.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

// The getter of a read-only property whose value is the public field of that name, which
// tests set directly.
#define FAKE_READ(field)                                                                           \
    auto field##Value() const {                                                                    \
        return field;                                                                              \
    }

namespace pelorin::testing {

// What the real model under a fake stands on; it outlives the fake.
struct FakeGround {
    // QTemporaryDir deletes the folder when the ground is destroyed, so nothing the base model
    // might write there outlasts the test.
    QTemporaryDir folder;
    ax::MemoryTree tree;
    XattrExtensionFlag flag;
    ManualClock clock;
    update::HeadlessPrompts prompts;
};

// Stands in for the queue model: the window's properties are typed, so the fake is a queue
// model, idle and never driven, that redeclares every property and operation of it; each one
// is settable from the test, and every call the window makes is written down.
// (FakeConformanceTest holds the fake to the real type.)
class FakeQueue : public QueueModel {
    Q_OBJECT
    Q_PROPERTY(int filmCount READ filmCount NOTIFY changed)
    Q_PROPERTY(QString team READ teamValue NOTIFY changed)
    Q_PROPERTY(QString message READ messageValue NOTIFY changed)
    Q_PROPERTY(bool messageOffersCheck READ messageOffersCheckValue NOTIFY changed)
    Q_PROPERTY(QString query MEMBER query NOTIFY changed)
    Q_PROPERTY(bool running READ runningValue NOTIFY changed)
    Q_PROPERTY(pelorin::QueueModel::RunEnd runEnd READ runEndValue NOTIFY changed)
    Q_PROPERTY(bool stopAfterCurrent MEMBER stopAfterCurrent NOTIFY changed)
    Q_PROPERTY(bool closesDocuments MEMBER closesDocuments NOTIFY changed)
    Q_PROPERTY(bool resumesAutomatically MEMBER resumesAutomatically NOTIFY changed)
    Q_PROPERTY(bool resumeWaiting READ resumeWaitingValue NOTIFY changed)
    Q_PROPERTY(QString resumeNotice READ resumeNoticeValue NOTIFY changed)
    Q_PROPERTY(int resumes READ resumesValue NOTIFY changed)
    Q_PROPERTY(double progress READ progressValue NOTIFY changed)
    Q_PROPERTY(QString activeTitle READ activeTitleValue NOTIFY changed)
    Q_PROPERTY(QString timeLeft READ timeLeftValue NOTIFY changed)
    Q_PROPERTY(QString timeLeftSpoken READ timeLeftSpokenValue NOTIFY changed)
    Q_PROPERTY(QString warning READ warningValue NOTIFY changed)
    Q_PROPERTY(int unreadableRows READ unreadableRowsValue NOTIFY changed)
    Q_PROPERTY(QString saveError READ saveErrorValue NOTIFY changed)
    Q_PROPERTY(bool loaded READ loadedValue NOTIFY changed)
    Q_PROPERTY(bool loading READ loadingValue NOTIFY changed)
    Q_PROPERTY(bool starting READ startingValue NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    Q_PROPERTY(int step READ stepValue NOTIFY changed)
    Q_PROPERTY(QString guidance READ guidanceValue NOTIFY changed)
    FAKE_READ(team)
    FAKE_READ(message)
    FAKE_READ(messageOffersCheck)
    FAKE_READ(running)
    FAKE_READ(runEnd)
    FAKE_READ(progress)
    FAKE_READ(resumeWaiting)
    FAKE_READ(resumeNotice)
    FAKE_READ(resumes)
    FAKE_READ(activeTitle)
    FAKE_READ(timeLeft)
    FAKE_READ(timeLeftSpoken)
    FAKE_READ(warning)
    FAKE_READ(unreadableRows)
    FAKE_READ(saveError)
    FAKE_READ(loaded)
    FAKE_READ(loading)
    FAKE_READ(starting)
    FAKE_READ(step)
    FAKE_READ(guidance)

public:
    // Declare the ground before the fake in a test: locals are destroyed in reverse order, so the
    // fake then goes before the tree, flag and clock its base was built on.
    explicit FakeQueue(FakeGround& ground)
        : QueueModel(SCUI(ground.tree, ground.flag), ground.clock, ground.folder.path()) {}

    QString team = QStringLiteral("未接続");
    QString message;
    // A MEMBER property, so the window can write it as well as read it. The setter that moc
    // generates emits changed only when the value differs, and such a write leaves no entry in
    // calls.
    QString query;
    bool messageOffersCheck = false;
    bool running = false;
    RunEnd runEnd = RunEnd::none;
    bool stopAfterCurrent = false;
    bool closesDocuments = false;
    bool resumesAutomatically = false;
    bool resumeWaiting = false;
    QString resumeNotice;
    int resumes = 0;
    double progress = 0;
    QString activeTitle;
    QString timeLeft;
    QString timeLeftSpoken;
    QString warning;
    int unreadableRows = 0;
    QString saveError;
    // False by default; a test that wants the window to treat its films as a loaded list sets it,
    // as the keyboard and reveal fixtures do.
    bool loaded = false;
    bool loading = false;
    bool starting = false;
    int step = 1;
    QString guidance;
    FilmList films;
    // The window's calls in the order they came, with arguments as part of the text, such as
    // "selectVisible true". It grows until the test clears it, so a test that loops over cases
    // clears it before each one.
    QStringList calls;

    // Derived from films, so it can't disagree with the list; the size is narrowed to the int that
    // the property declares.
    int filmCount() const { return int(films.size()); }
    int selectedCount() const;
    FilmList visible() const;
    // Sets a field and lets the window see it.
    template <class T, class V> void set(T FakeQueue::*field, V&& value) {
        // The field's type and the value's type are deduced apart, so a QString field also takes a
        // literal. The assignment comes before the signal because bindings read the field while
        // the signal is being emitted.
        this->*field = std::forward<V>(value);
        // Emitted even when the value is the same as before. Two calls to set() give two
        // emissions, so the window passes through the state between them.
        emit changed();
    }
    void setFilms(FilmList list);

    // Records the name and nothing else, like load(), start() and stop(): after start(), running
    // is still what the test made it. QML looks methods up in the object's own meta-object, where
    // this declaration hides the base's.
    Q_INVOKABLE void allow() { calls << QStringLiteral("allow"); }
    Q_INVOKABLE void recheckPermission() { calls << QStringLiteral("recheckPermission"); }
    Q_INVOKABLE void load() { calls << QStringLiteral("load"); }
    Q_INVOKABLE void select(const QString& id, bool selected);
    Q_INVOKABLE void selectVisible(bool selected);
    Q_INVOKABLE void start() { calls << QStringLiteral("start"); }
    Q_INVOKABLE void stop() { calls << QStringLiteral("stop"); }

signals:
    // The notify signal of every property of this class, so one emission refreshes whatever the
    // window has bound.
    void changed();
};

// Stands in for the updater, the same way.
class FakeUpdater : public AppUpdater {
    Q_OBJECT
    Q_PROPERTY(bool canCheck READ canCheckValue NOTIFY changed)
    Q_PROPERTY(bool installing READ installingValue NOTIFY changed)
    Q_PROPERTY(bool automaticallyChecks MEMBER automaticallyChecks NOTIFY changed)
    Q_PROPERTY(QString configurationError READ configurationErrorValue NOTIFY changed)
    Q_PROPERTY(bool hasConfigurationError READ hasConfigurationErrorValue NOTIFY changed)
    FAKE_READ(canCheck)
    FAKE_READ(installing)
    FAKE_READ(configurationError)
    FAKE_READ(hasConfigurationError)

public:
    // The factory gives the base a null controller, so no update framework stands behind the fake.
    explicit FakeUpdater(FakeGround& ground)
        : AppUpdater(ground.prompts, [](update::UpdaterDelegate&) { return nullptr; }) {}

    bool canCheck = false;
    bool installing = false;
    bool automaticallyChecks = false;
    QString configurationError;
    // Not derived from configurationError: a test that wants the error line must set both to
    // agreeing values.
    bool hasConfigurationError = false;
    // A count rather than a list of names, since check() takes no arguments; a test with several
    // cases sets it back to 0 for each.
    int checks = 0;
    int starts = 0;

    // Works as the queue's set() does, and emits this object's own changed signal.
    template <class T, class V> void set(T FakeUpdater::*field, V&& value) {
        this->*field = std::forward<V>(value);
        emit changed();
    }
    Q_INVOKABLE void check() { ++checks; }
    // The shell's, never the window's.
    Q_INVOKABLE void start(pelorin::QueueModel*) { ++starts; }

signals:
    void changed();
};

} // namespace pelorin::testing
