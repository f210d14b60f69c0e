/*
 * Puts the shipped view into a real window over fake collaborators, so that tests can find items
 * by object name, read their state and grab their pixels. SetUp() builds the list model and the
 * engine, and show() then creates the view and the window. The lookups, grab(), settle() and
 * resize() all work on what show() made, so a test calls it first.
 */
#include "ViewFixture.h"

#include "Engine.h"

#include <QQmlComponent>
#include <QtQuickTest/quicktest.h>

namespace pelorin::testing {

void ViewFixture::SetUp() {
    // The model holds no films of its own here: both callbacks ask the queue again, so its change
    // signals have to trigger refresh().
    items = std::make_unique<VisibleFilmsModel>(
        [this] { return queue.visible(); },
        [this](const QString& id) { return queue.record().saved(id); });
    QObject::connect(&queue, &FakeQueue::changed, items.get(), &VisibleFilmsModel::refresh);
    QObject::connect(&queue.record(), &SavedRecord::changed, items.get(),
                     &VisibleFilmsModel::refresh);
    engine = std::make_unique<QQmlEngine>();
    prepareEngine(*engine);
}

void ViewFixture::TearDown() {
    // The view goes before the engine that created it. setParentItem() gave it a visual parent but
    // no owner, so the window would not delete it; it is null if show() never ran.
    delete view;
    window.reset();
    engine.reset();
}

void ViewFixture::show() {
    QQmlComponent component(engine.get(), QUrl(QString::fromLatin1(mainViewUrl)));
    ASSERT_FALSE(component.isError()) << component.errorString().toStdString();
    // Initial properties are in place before the bindings are first evaluated, so the view never
    // runs without its models.
    QObject* made = component.createWithInitialProperties(
        {{QStringLiteral("queue"), QVariant::fromValue<QueueModel*>(&queue)},
         {QStringLiteral("updater"), QVariant::fromValue<AppUpdater*>(&updater)},
         {QStringLiteral("items"), QVariant::fromValue(items.get())}});
    ASSERT_NE(made, nullptr) << component.errorString().toStdString();
    view = qobject_cast<QQuickItem*>(made);
    window = std::make_unique<QQuickWindow>();
    applyPalette(*window);
    window->resize(960, 960);
    view->setParentItem(window->contentItem());
    view->setSize(QSizeF(960, 960));
    window->show();
    settle();
}

void ViewFixture::settle() {
    // One round can cause further work, such as rows created by a layout, hence three. Each waits
    // at most a second for polishing.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QQuickTest::qWaitForPolish(window.get(), 1000);
    }
}

void ViewFixture::resize(QSize size) {
    window->resize(size);
    view->setSize(size);
    settle();
}

QImage ViewFixture::grab(QQuickItem* item, int margin) const {
    const QRectF bounds = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // Rounds outwards to whole pixels: x 10.5 and width 20 become 10 to 31, and with a margin of
    // 2, 8 to 33.
    const QRect area = bounds.toAlignedRect().adjusted(-margin, -margin, margin, margin);
    return window->grabWindow().copy(area);
}

QQuickItem* ViewFixture::item(const QString& objectName) const {
    QQuickItem* found = findItem(view, objectName);
    // Records a failure but carries on, so callers must handle null. A test expecting enabled() or
    // visible() to be false still fails on a misspelt name.
    EXPECT_NE(found, nullptr) << "no item " << objectName.toStdString();
    return found;
}

QString ViewFixture::text(const QString& objectName) const {
    QQuickItem* found = item(objectName);
    return found ? found->property("text").toString() : QString();
}

bool ViewFixture::enabled(const QString& objectName) const {
    QQuickItem* found = item(objectName);
    return found && found->isEnabled();
}

bool ViewFixture::visible(const QString& objectName) const {
    QQuickItem* found = item(objectName);
    return found && found->isVisible();
}

QQuickItem* ViewFixture::row(const QString& id) const {
    QQuickItem* list = item(QStringLiteral("itemList"));
    if (!list)
        return nullptr;
    auto* content = list->property("contentItem").value<QQuickItem*>();
    // Searches just the rows that exist now; the visibility check passes over hidden ones carrying
    // the same id.
    for (QQuickItem* child : content->childItems())
        if (child->property("filmId").toString() == id && child->isVisible())
            return child;
    ADD_FAILURE() << "no row for " << id.toStdString();
    return nullptr;
}

QQuickItem* ViewFixture::inRow(const QString& id, const QString& objectName) const {
    QQuickItem* found = findItem(row(id), objectName);
    EXPECT_NE(found, nullptr) << "no " << objectName.toStdString() << " in row "
                              << id.toStdString();
    return found;
}

} // namespace pelorin::testing
