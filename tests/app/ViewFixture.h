#pragma once

#include "Fakes.h"
#include "VisibleFilmsModel.h"
#include "WindowDriving.h"

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>
#include <memory>

namespace pelorin::testing {

// The shipped MainView, shown offscreen in a 960 x 960 window over a fake queue and updater.
class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the view; tests that change the fakes' starting state do so before calling it.
    void show();
    // Lets bindings, layouts and the list's lazy rows catch up.
    void settle();
    // Gives the window and the view this size and lets the layout follow.
    void resize(QSize size);
    // What the window draws inside the item's bounds (plus `margin` on every side).
    QImage grab(QQuickItem* item, int margin = 0) const;

    QQuickItem* item(const QString& objectName) const;
    QString text(const QString& objectName) const;
    bool enabled(const QString& objectName) const;
    bool visible(const QString& objectName) const;
    // The row the list shows for this item, and an object inside it.
    QQuickItem* row(const QString& id) const;
    QQuickItem* inRow(const QString& id, const QString& objectName) const;

    FakeGround ground;
    FakeQueue queue{ground};
    FakeUpdater updater{ground};
    std::unique_ptr<VisibleFilmsModel> items;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem* view = nullptr;
};

} // namespace pelorin::testing
