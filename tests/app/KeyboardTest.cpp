/*
 * Sends real key events to the window and checks where the focus goes, what is drawn around it and
 * which calls come out. The fixture fills the fake queue with thirty rows before a test shows the
 * window. The tests then move the focus with Tab or place it on a control, let the window settle,
 * and read the focused item, the grabbed pixels or the calls recorded by the fakes.
 */
#include "Brand.h"
#include "ViewFixture.h"

#include <QTest>

namespace pelorin::testing {
namespace {

// The rows have the ids "0" to "29", so a row's id is also its place in the expected tab order.
class Keyboard : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        for (int i = 0; i < 30; ++i)
            queue.films << Film(QString::number(i), QStringLiteral("Match %1").arg(i), "2024/01/01",
                                "映像", i == 0);
        // The films were appended to the field directly, which emits nothing, so the row model has
        // to be told to read them again.
        items->refresh();
        queue.loaded = true;
    }

    QQuickItem* focused() const { return window->activeFocusItem(); }

    // The item whose row holds the focus, or an empty text when the focus is not in a row.
    QString focusedRow() const {
        // The focus sits on a control inside the row, while filmId belongs to the row, so the
        // search climbs from the focused item through its parents. Asking for a property an object
        // lacks gives an invalid QVariant, which is how the other items are passed over.
        for (QQuickItem* i = focused(); i; i = i->parentItem())
            if (i->property("filmId").isValid())
                return i->property("filmId").toString();
        return {};
    }

    void press(Qt::Key key) {
        QTest::keyClick(window.get(), key);
        settle();
    }

    bool insideTheList(QQuickItem* item) const {
        QQuickItem* list = this->item("itemList");
        // Both rectangles are mapped to scene coordinates, since the row's own coordinates say
        // nothing about how far the list has scrolled.
        const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        const QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        // The item must lie inside entirely, with half a pixel allowed for rounding: with a list
        // ending at 400, a row ending at 400.5 passes and one ending at 401 fails.
        return shown.adjusted(-0.5, -0.5, 0.5, 0.5).contains(area);
    }
};

TEST_F(Keyboard, TabWalksEveryRowAndKeepsItInView) {
    show();
    // The clear button is the stop just before the first row, so the first Tab must land on row
    // "0".
    item("clearButton")->forceActiveFocus(Qt::TabFocusReason);
    QStringList reached;
    for (int i = 0; i < 30; ++i) {
        press(Qt::Key_Tab);
        const QString id = focusedRow();
        ASSERT_FALSE(id.isEmpty()) << "tab " << i << " left the list";
        reached << id;
        EXPECT_TRUE(insideTheList(focused())) << "row " << id.toStdString() << " out of view";
    }
    QStringList all;
    for (int i = 0; i < 30; ++i)
        all << QString::number(i);
    // Thirty presses for thirty rows: a skipped row, a second stop within a row or a wrong order
    // all make the lists differ.
    EXPECT_EQ(reached, all);

    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), item("startButton")) << "after the last row comes the run panel";

    // And back again, from the last row to the first.
    reached.clear();
    // The focus starts on the run panel's button, so the first back-tab reaches row "29".
    // Prepending turns the backward walk into ascending order, and the same expected list serves
    // again.
    for (int i = 0; i < 30; ++i) {
        press(Qt::Key_Backtab);
        reached.prepend(focusedRow());
        EXPECT_TRUE(insideTheList(focused()));
    }
    EXPECT_EQ(reached, all);
    press(Qt::Key_Backtab);
    EXPECT_EQ(focused(), item("clearButton"));
}

// Pixels close to the full brand gold: the ring, not the controls' fainter gold strokes.
int goldPixels(const QImage& image) {
    const QColor gold = Brand::gold;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The distance is the sum of the three channel differences: a pixel 10 off in each
            // channel gives 30 and counts, one 15 off in each gives 45 and does not.
            const QRgb p = image.pixel(x, y);
            if (std::abs(qRed(p) - gold.red()) + std::abs(qGreen(p) - gold.green()) +
                    std::abs(qBlue(p) - gold.blue()) <
                40)
                ++n;
        }
    return n;
}

TEST_F(Keyboard, BrandedControlsShowAGoldFocusRing) {
    show();
    const struct {
        const char* what;
        std::function<QQuickItem*()> control;
    } cases[] = {
        {"branded button", [&] { return item("allowButton"); }},
        {"row check box", [&] { return inRow("0", "check"); }},
        {"search field", [&] { return item("searchField"); }},
        {"footer check box", [&] { return item("resumeBox"); }},
        {"footer check box", [&] { return item("autoCheckBox"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QQuickItem* control = c.control();
        ASSERT_NE(control, nullptr);
        // The search field's ring is drawn around its box.
        QQuickItem* framed = control->objectName() == "searchField" ? item("searchBox") : control;
        ASSERT_NE(framed, nullptr);
        // The focus is parked on the list first, so that the earlier image has no ring around this
        // control.
        item("itemList")->forceActiveFocus();
        settle();
        const int before = goldPixels(grab(framed, 4));
        // The reason matters: Qt Quick Controls report visual focus only for focus that came from
        // the keyboard, so another reason could leave the ring undrawn.
        control->forceActiveFocus(Qt::TabFocusReason);
        settle();
        const int after = goldPixels(grab(framed, 4));
        // The gain is compared, not the total, because a control may have gold of its own. A
        // control 100 wide must gain at least 100 gold pixels, about one side of a thin outline.
        EXPECT_GE(after - before, framed->width()) << before << " → " << after;
    }
}

TEST_F(Keyboard, EnterAndReturnPressTheFocusedButton) {
    // Without this the update button is disabled and could not be pressed in the last case.
    updater.canCheck = true;
    show();
    const struct {
        const char* button;
        Qt::Key key;
        QString call;
    } cases[] = {
        {"allowButton", Qt::Key_Return, "allow"},
        {"allowButton", Qt::Key_Enter, "allow"},
        {"loadButton", Qt::Key_Space, "load"},
        {"loadButton", Qt::Key_Return, "load"},
        {"selectVisibleButton", Qt::Key_Enter, "selectVisible true"},
        {"updateCheckButton", Qt::Key_Return, "check"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.button << " " << c.key);
        queue.calls.clear();
        updater.checks = 0;
        item(c.button)->forceActiveFocus(Qt::TabFocusReason);
        press(c.key);
        // The updater counts while the queue lists names, so a counted check is turned into a list
        // to compare both the same way.
        const QStringList calls = updater.checks ? QStringList{"check"} : queue.calls;
        EXPECT_EQ(calls, QStringList{c.call});
    }
}

} // namespace
} // namespace pelorin::testing
