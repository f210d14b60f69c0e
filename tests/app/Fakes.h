#pragma once

#include "Film.h"

#include <QObject>
#include <QStringList>

namespace pelorin::testing {

// Stands in for the queue model: the same properties and operations the window uses, every
// one settable from the test, and every call the window makes written down.
class FakeQueue : public QObject {
    Q_OBJECT
    Q_PROPERTY(int filmCount READ filmCount NOTIFY changed)
    Q_PROPERTY(QString team MEMBER team NOTIFY changed)
    Q_PROPERTY(QString message MEMBER message NOTIFY changed)
    Q_PROPERTY(QString query MEMBER query NOTIFY changed)
    Q_PROPERTY(bool running MEMBER running NOTIFY changed)
    Q_PROPERTY(bool stopAfterCurrent MEMBER stopAfterCurrent NOTIFY changed)
    Q_PROPERTY(bool closesDocuments MEMBER closesDocuments NOTIFY changed)
    Q_PROPERTY(double progress MEMBER progress NOTIFY changed)
    Q_PROPERTY(QString activeTitle MEMBER activeTitle NOTIFY changed)
    Q_PROPERTY(QString warning MEMBER warning NOTIFY changed)
    Q_PROPERTY(QString saveError MEMBER saveError NOTIFY changed)
    Q_PROPERTY(bool loaded MEMBER loaded NOTIFY changed)
    Q_PROPERTY(bool loading MEMBER loading NOTIFY changed)
    Q_PROPERTY(bool starting MEMBER starting NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    Q_PROPERTY(int step MEMBER step NOTIFY changed)
    Q_PROPERTY(QString guidance MEMBER guidance NOTIFY changed)

public:
    QString team = QStringLiteral("未接続");
    QString message;
    QString query;
    bool running = false;
    bool stopAfterCurrent = false;
    bool closesDocuments = false;
    double progress = 0;
    QString activeTitle;
    QString warning;
    QString saveError;
    bool loaded = false;
    bool loading = false;
    bool starting = false;
    int step = 1;
    QString guidance;
    FilmList films;
    QStringList calls;

    int filmCount() const { return int(films.size()); }
    int selectedCount() const;
    FilmList visible() const;
    // Sets a property by name and lets the window see it.
    void set(const char* name, const QVariant& value);
    void setFilms(FilmList list);

    Q_INVOKABLE void allow() { calls << QStringLiteral("allow"); }
    Q_INVOKABLE void load() { calls << QStringLiteral("load"); }
    Q_INVOKABLE void select(const QString& id, bool selected);
    Q_INVOKABLE void selectVisible(bool selected);
    Q_INVOKABLE void start() { calls << QStringLiteral("start"); }
    Q_INVOKABLE void stop() { calls << QStringLiteral("stop"); }

signals:
    void changed();
};

// Stands in for the update controller.
class FakeUpdater : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheck MEMBER canCheck NOTIFY changed)
    Q_PROPERTY(bool installing MEMBER installing NOTIFY changed)
    Q_PROPERTY(bool automaticallyChecks MEMBER automaticallyChecks NOTIFY changed)
    Q_PROPERTY(QString configurationError MEMBER configurationError NOTIFY changed)
    Q_PROPERTY(bool hasConfigurationError MEMBER hasConfigurationError NOTIFY changed)

public:
    bool canCheck = false;
    bool installing = false;
    bool automaticallyChecks = false;
    QString configurationError;
    bool hasConfigurationError = false;
    int checks = 0;

    void set(const char* name, const QVariant& value);
    Q_INVOKABLE void check() { ++checks; }

signals:
    void changed();
};

} // namespace pelorin::testing
