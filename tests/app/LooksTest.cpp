#include "Brand.h"
#include "ViewFixture.h"

#include <QColor>
#include <QQmlEngine>

namespace pelorin::testing {
namespace {

// The lightest grey level drawn in the image: a label's colour stands out from its button.
int lightest(const QImage& image) {
    int best = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            best = std::max(best, qGray(image.pixel(x, y)));
    return best;
}

int distance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
           std::abs(qBlue(a) - qBlue(b));
}

// Checked on what is drawn, on the plain page background (no pattern, no logo), so that the
// colours around the controls are known exactly.
class Looks : public ViewFixture {
protected:
    void showPlain() {
        show();
        Brand* brand = engine->singletonInstance<Brand*>(qmlTypeId("Pelorin", 1, 0, "Brand"));
        ASSERT_NE(brand, nullptr);
        brand->setImageFolder(":/nowhere");
        settle();
    }
};

TEST_F(Looks, ADisabledUpdateButtonDrawsItsLabelDimmed) {
    const struct { bool canCheck, running; } disabledCases[] = {{false, false}, {true, true}};
    updater.canCheck = true;
    showPlain();
    QQuickItem* button = item("updateCheckButton");
    ASSERT_NE(button, nullptr);
    const int enabledLabel = lightest(grab(button));
    EXPECT_GT(enabledLabel, 200) << "an enabled label is drawn in the text colour";
    for (const auto& c : disabledCases) {
        SCOPED_TRACE(::testing::Message() << c.canCheck << c.running);
        updater.set(&FakeUpdater::canCheck, c.canCheck);
        queue.set(&FakeQueue::running, c.running);
        settle();
        ASSERT_FALSE(button->isEnabled());
        EXPECT_LT(lightest(grab(button)), enabledLabel * 0.7);
    }
}

TEST_F(Looks, TintedRowsStayInsideTheListsRoundedCorners) {
    for (int i = 0; i < 30; ++i)
        queue.films << Film(QString::number(i), "Title", "2024/01/01", "映像", true);
    items->refresh();
    showPlain();
    QQuickItem* panel = item("listPanel");
    ASSERT_NE(panel, nullptr);
    const QImage image = grab(panel);
    const QRgb page = Brand::page.rgb();
    const int w = image.width(), h = image.height();
    // The corners lie outside the radius-8 outline: the page shows there, not a row's tint.
    for (QPoint corner : {QPoint(0, h - 1), QPoint(w - 1, h - 1), QPoint(1, h - 1)}) {
        SCOPED_TRACE(::testing::Message() << corner.x() << "," << corner.y());
        EXPECT_LE(distance(image.pixel(corner), page), 6);
    }
    // Just inside the outline the tint is drawn.
    EXPECT_GT(distance(image.pixel(w / 2, h - 4), page), 30);
}

TEST_F(Looks, HeaderGradientRunsFromTopLeadingToBottomTrailing) {
    showPlain();
    QQuickItem* band = item("headerBand");
    ASSERT_NE(band, nullptr);
    const QImage image = grab(band);
    const int w = image.width(), h = image.height();
    // On a diagonal gradient between the corners, the other two corners are halfway.
    const QRgb topTrailing = image.pixel(w - 2, 1), bottomLeading = image.pixel(1, h - 2);
    EXPECT_LE(distance(topTrailing, bottomLeading), 12);
    EXPECT_GT(qRed(image.pixel(1, 1)), qRed(topTrailing) + 20) << "the red end at the top left";
    EXPECT_LE(distance(image.pixel(w - 1, h - 1), Brand::page.rgb()), 12);
}

TEST_F(Looks, FooterControlsHaveTheHeightOfTheBrandedOnes) {
    queue.films = {Film("a", "Alpha", "", "")};
    items->refresh();
    showPlain();
    QQuickItem* footerBox = item("autoCheckBox");
    QQuickItem* rowBox = inRow("a", "check");
    ASSERT_TRUE(footerBox && rowBox);
    auto indicator = [](QQuickItem* box) {
        return box->property("indicator").value<QQuickItem*>();
    };
    EXPECT_EQ(indicator(footerBox)->height(), indicator(rowBox)->height());
    EXPECT_EQ(item("updateCheckButton")->height(), item("allowButton")->height());
}

} // namespace
} // namespace pelorin::testing
