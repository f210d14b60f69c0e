/*
 * Checks how branded buttons look at rest, while pressed and when disabled. Fill and stroke are
 * read from a button's background item through colourOf, and real mouse events are sent to its
 * centre in scene coordinates, so the recorded call also proves that the click arrived.
 */
#include "Brand.h"
#include "ViewFixture.h"

#include <QColor>
#include <QTest>

namespace pelorin::testing {
namespace {

using BrandButton = ViewFixture;

QColor colourOf(QQuickItem* button, const char* part) {
    auto* background = button->property("background").value<QQuickItem*>();
    // A border is an object of its own, so its colour sits one step deeper than the fill's. Any
    // other part name gives the fill.
    if (QByteArray(part) == "border")
        return background->property("border").value<QObject*>()->property("color").value<QColor>();
    return background->property("color").value<QColor>();
}

TEST_F(BrandButton, PressedAndDisabledOpacities) {
    show();
    QQuickItem* button = item("allowButton");
    ASSERT_NE(button, nullptr);
    EXPECT_DOUBLE_EQ(button->opacity(), 1.0);
    EXPECT_EQ(colourOf(button, "color").rgb(), Brand::panel.rgb());
    QColor stroke = colourOf(button, "border");
    EXPECT_EQ(stroke.rgb(), Brand::gold.rgb());
    // Compared apart from the colour, because rgb() leaves the transparency out.
    EXPECT_NEAR(stroke.alphaF(), 0.65, 0.01);
    EXPECT_GE(button->height(), 42);

    const QPoint centre = button->mapToScene({button->width() / 2, button->height() / 2}).toPoint();
    QTest::mousePress(window.get(), Qt::LeftButton, {}, centre);
    EXPECT_DOUBLE_EQ(button->opacity(), 0.7);
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, centre);
    EXPECT_DOUBLE_EQ(button->opacity(), 1.0);
    EXPECT_EQ(queue.calls, QStringList{"allow"});

    // A disabled primary button keeps its fill and stroke and shows no pressed effect.
    QQuickItem* start = item("startButton");
    ASSERT_FALSE(start->isEnabled());
    EXPECT_DOUBLE_EQ(start->opacity(), 0.4);
    EXPECT_EQ(colourOf(start, "color").rgb(), Brand::deepRed.rgb());
    EXPECT_EQ(colourOf(start, "border").rgb(), Brand::red.rgb());
    const QPoint startCentre =
        start->mapToScene({start->width() / 2, start->height() / 2}).toPoint();
    QTest::mousePress(window.get(), Qt::LeftButton, {}, startCentre);
    // Still 0.4 while the mouse button is held: being disabled wins over the pressed 0.7.
    EXPECT_DOUBLE_EQ(start->opacity(), 0.4);
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, startCentre);
    EXPECT_EQ(start->height(), button->height()) << "a longer label widens, never heightens";
    EXPECT_GT(start->width(), button->width());
}

} // namespace
} // namespace pelorin::testing
