#pragma once

#include "EventWait.h"
#include "FilmJson.h"
#include "Printers.h"
#include "QueueModel.h"
#include "QueueModelProbe.h"
#include "Sportscode.h"
#include "ThroughPlatform.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// A simulated item with all its settings.
inline sim::Item simItem(const QString& title, const QString& date = {}, const QString& kind = {},
                         const QString& extension = QStringLiteral("mov"), double seconds = 4.0,
                         const QString& identifier = {}) {
    sim::Item item(title, date, kind);
    item.extension = extension;
    item.seconds = seconds;
    item.identifier = identifier;
    return item;
}

// Waits until the driver calls that the model has posted have all come back (or been dropped),
// and the lists they left are on disk.
inline void settle(pelorin::QueueModel& model) {
    EXPECT_TRUE(pelorin::waitUntil(QStringLiteral("the driver calls to come back"),
                                   [&] { return pendingDriverCalls(model) == 0; }));
    model.waitUntilSaved();
}

// The model as the run's tests use it: every call through `->` returns once the driver work it
// started has come back, so a test reads the state that the operation left, as the window
// would see it once the operation is over. model.get() reaches the model without waiting.
class SettledModel {
public:
    class Access {
    public:
        explicit Access(pelorin::QueueModel* model)
            : model_(model) {}
        ~Access() {
            if (model_)
                settle(*model_);
        }
        Access(const Access&) = delete;
        Access& operator=(const Access&) = delete;
        pelorin::QueueModel* operator->() const { return model_; }

    private:
        pelorin::QueueModel* model_;
    };

    SettledModel() = default;
    explicit SettledModel(std::unique_ptr<pelorin::QueueModel> model)
        : model_(std::move(model)) {}
    Access operator->() const { return Access(model_.get()); }
    pelorin::QueueModel* get() const { return model_.get(); }
    void reset(std::unique_ptr<pelorin::QueueModel> model = {}) { model_ = std::move(model); }

private:
    std::unique_ptr<pelorin::QueueModel> model_;
};

// The real queue model and driver against the simulated application, on a manual clock.
class RunFixture : public ::testing::Test {
protected:
    QTemporaryDir data;
    QTemporaryDir downloads;
    pelorin::ManualClock clock;
    // Under a home folder, as on the desktop, so that the saved files' paths name the user.
    static inline const QString userName = QStringLiteral("hanako");
    sim::Sportscode app{
        clock, downloads.filePath(QStringLiteral("Users/") + userName + QStringLiteral("/Movies"))};
    ThroughPlatform port{app};
    pelorin::XattrExtensionFlag flag;
    SettledModel model;

    void SetUp() override { restart(); }

    // A fresh model over the same saved list, as after a restart of the program.
    void restart() {
        model.reset();
        model.reset(std::make_unique<pelorin::QueueModel>(pelorin::SCUI(port.platform(), flag),
                                                          clock, data.path()));
    }

    QStringList addItems(int count, double seconds = 4.0) {
        QStringList ids;
        for (int i = 1; i <= count; ++i)
            ids << app.addItem(simItem(QString("Match %1").arg(i),
                                       "2024/05/0" + QString::number(i % 10),
                                       QStringLiteral("映像"), "mov", seconds));
        return ids;
    }

    // Waits for the snapshot's worker thread, not for time: the clock does not move.
    void load() {
        model->load();
        ASSERT_TRUE(pelorin::waitUntil(QStringLiteral("the load to end"),
                                       [&] { return !model.get()->loading(); }));
    }

    void tickAfter(double seconds) {
        clock.advance(seconds);
        model->tick();
    }

    // Ticks every 1.5 s until the run ends (or the bound is reached).
    int runToEnd(int maxTicks = 2000) {
        int ticks = 0;
        while (model->running() && ticks++ < maxTicks)
            tickAfter(1.5);
        return ticks;
    }

    // Ticks every 1.5 s until `done` holds; false when the bound is reached first.
    bool tickUntil(const std::function<bool()>& done, int maxTicks = 2000) {
        for (int ticks = 0; !done(); ++ticks) {
            if (ticks == maxTicks)
                return false;
            tickAfter(1.5);
        }
        return true;
    }

    const pelorin::Film& film(const QString& id) const {
        for (const auto& f : model.get()->films())
            if (f.id == id)
                return f;
        throw std::out_of_range(id.toStdString());
    }

    QStringList statuses() const {
        QStringList out;
        for (const auto& f : model.get()->films())
            out << f.status;
        return out;
    }

    std::optional<pelorin::FilmList> saved() const {
        model.get()->waitUntilSaved();
        QFile f(model.get()->historyPath());
        if (!f.open(QIODevice::ReadOnly))
            return std::nullopt;
        return pelorin::decodeFilms(f.readAll());
    }

    static QString halted(const QString& reason) {
        return reason +
               QStringLiteral(
                   " 自動操作を停止しました。Sportscode側の取得は自動キャンセルしません。");
    }
};
