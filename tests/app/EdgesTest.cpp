#include "ViewFixture.h"

#include <QQuickItem>

namespace pelorin::testing {
namespace {

// What an item draws, in scene coordinates: its bounds, widened to its text where the text
// runs past them (a text squeezed by its layout without eliding draws beyond its box).
QRectF drawnArea(QQuickItem* item) {
    QRectF area(0, 0, item->width(), item->height());
    const QVariant contentWidth = item->property("contentWidth");
    if (item->property("text").isValid() && contentWidth.isValid())
        area.setWidth(std::max(area.width(), contentWidth.toReal()));
    return item->mapRectToScene(area);
}

// Every visible item that draws outside `bounds`; the insides of clipping items (the list's
// rows) are their own business, only the clipping item itself has to fit.
void collectOutside(QQuickItem* item, const QRectF& bounds, QStringList& outside) {
    if (!item->isVisible() || item->opacity() == 0)
        return;
    const QRectF area = drawnArea(item);
    if (area.width() > 0 && area.height() > 0 &&
        !bounds.adjusted(-0.5, -0.5, 0.5, 0.5).contains(area)) {
        QString name = item->objectName();
        if (name.isEmpty())
            name = item->property("text").toString().left(20);
        if (name.isEmpty())
            name = QString::fromLatin1(item->metaObject()->className());
        outside << QStringLiteral("%1 (%2,%3 %4x%5)")
                       .arg(name)
                       .arg(area.x())
                       .arg(area.y())
                       .arg(area.width())
                       .arg(area.height());
    }
    if (item->clip())
        return;
    for (QQuickItem* child : item->childItems())
        collectOutside(child, bounds, outside);
}

// Every visible text cut short by its own box: drawn lower than its box is high, or elided,
// besides the two texts that are cut short by design (the team's name and the item under way).
void collectCut(QQuickItem* item, QStringList& cut) {
    if (!item->isVisible() || item->opacity() == 0)
        return;
    const QVariant contentHeight = item->property("contentHeight");
    if (item->property("text").isValid() && contentHeight.isValid() &&
        !item->property("text").toString().isEmpty()) {
        const QString name = item->objectName();
        const bool byDesign = name == QLatin1String("teamLabel") || name == "activeTitle";
        if (contentHeight.toReal() > item->height() + 0.5 ||
            (!byDesign && item->property("truncated").toBool()))
            cut << QStringLiteral("%1 (%2 in %3)")
                       .arg(name.isEmpty() ? item->property("text").toString().left(20) : name)
                       .arg(contentHeight.toReal())
                       .arg(item->height());
    }
    for (QQuickItem* child : item->childItems())
        collectCut(child, cut);
}

class Edges : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        for (int i = 0; i < 30; ++i)
            queue.films << Film(QString::number(i), QStringLiteral("Match %1").arg(i), "2024/01/01",
                                "映像", i % 3 == 0);
        items->refresh();
        queue.loaded = true;
    }
    QSize minimumSize() const {
        return {view->property("minimumWidth").toInt(), view->property("minimumHeight").toInt()};
    }
    QRectF sceneRect(const QString& name) const {
        QQuickItem* found = item(name);
        return found ? found->mapRectToScene(QRectF(0, 0, found->width(), found->height()))
                     : QRectF();
    }
};

TEST_F(Edges, NothingLeavesTheWindowOrIsCutAtTheMinimumSize) {
    const QString longText = QString(200, QChar(u'あ'));
    const QString longWords = QStringLiteral("Team Library ").repeated(16).trimmed();
    const struct {
        const char* what;
        QString team, title;
        bool running, configurationError;
    } cases[] = {
        {"a 200-character team", longText, "Alpha", false, false},
        {"a 200-character team of words", longWords, "Alpha", true, true},
        {"a 200-character title", "Hakuto RFC", longText, true, false},
        {"both, with the error line", longText, longWords, true, true},
    };
    show();
    resize(minimumSize());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        queue.films[0].title = c.title;
        queue.set(&FakeQueue::team, c.team);
        queue.set(&FakeQueue::activeTitle, c.title);
        queue.set(&FakeQueue::running, c.running);
        queue.set(&FakeQueue::message, c.title + QStringLiteral("を取得しています。"));
        updater.set(&FakeUpdater::configurationError,
                    c.configurationError ? "更新の初期化に失敗しました：x" : "");
        updater.set(&FakeUpdater::hasConfigurationError, c.configurationError);
        items->refresh();
        settle();
        QStringList outside;
        collectOutside(view, QRectF(QPointF(0, 0), minimumSize()), outside);
        EXPECT_TRUE(outside.isEmpty()) << outside.join(QStringLiteral("\n")).toStdString();
        QStringList cut;
        collectCut(view, cut);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral("\n")).toStdString();
        // The team's name is cut short, never wrapped or dropped.
        EXPECT_LE(sceneRect("teamLabel").right(), sceneRect("selectedCountText").left());
    }
}

// The size a laptop's screen leaves: 860 x 820.
TEST_F(Edges, TheMinimumIsWhatALaptopLeaves) {
    show();
    EXPECT_EQ(minimumSize(), QSize(860, 820));
}

TEST_F(Edges, TheListKeepsThreeRowsAtTheMinimumSize) {
    const struct {
        bool running, configurationError;
        int rows;
    } cases[] = {{false, false, 3}, {true, false, 3}, {false, true, 2}, {true, true, 2}};
    queue.activeTitle = "Match 0";
    queue.message = "Match 0を取得しています。";
    show();
    resize(minimumSize());
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "running " << c.running << ", error " << c.configurationError);
        queue.set(&FakeQueue::running, c.running);
        updater.set(&FakeUpdater::configurationError,
                    c.configurationError ? "更新の初期化に失敗しました：x" : "");
        updater.set(&FakeUpdater::hasConfigurationError, c.configurationError);
        settle();
        QQuickItem* list = item("itemList");
        QQuickItem* first = row("0");
        ASSERT_TRUE(list && first);
        // Whole rows; the divider line closing the last one may fall below the list. The
        // update's error line, when there is one, takes a row's room.
        EXPECT_GE(list->height(), c.rows * first->height() - 1)
            << "list " << list->height() << ", row " << first->height();
        // The content column keeps its bottom inset (closer in a short window).
        EXPECT_LE(sceneRect("closingNote").bottom(), view->height() - 14 + 0.5);
        // The list can scroll, and says so all the time, not only while it moves.
        QQuickItem* bar = item("listScrollBar");
        ASSERT_NE(bar, nullptr);
        auto* handle = bar->property("contentItem").value<QQuickItem*>();
        EXPECT_TRUE(bar->isVisible());
        EXPECT_GT(handle->opacity(), 0.5);
    }
}

} // namespace
} // namespace pelorin::testing
