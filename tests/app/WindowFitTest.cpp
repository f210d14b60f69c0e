// The size the window opens at on screens of every size.
#include "WindowFit.h"

#include <gtest/gtest.h>

namespace pelorin::testing {
namespace {

TEST(WindowFit, OpensWithinTheScreenAndNeverBelowItsMinimum) {
    const QSize wanted(960, 991), minimum(860, 851);
    const QMargins titleBar(0, 32, 0, 0);
    // The title bar's 32 comes off the available height first, then the minimum applies. A height
    // of 924 leaves 892, which is used; 820 leaves 788, so the minimum of 851 wins. The last case
    // shows the minimum winning even where the window overhangs the screen.
    const struct {
        const char* screen;
        QSize available, expected;
    } cases[] = {
        {"a large screen", {1920, 1160}, {960, 991}},
        {"1440 x 900 less a menu bar and a Dock", {1440, 820}, {960, 851}},
        {"1440 x 900 with no Dock", {1440, 876}, {960, 851}},
        {"1470 x 956 less a menu bar", {1470, 924}, {960, 892}},
        {"narrower than the window", {900, 1000}, {900, 968}},
        {"smaller than the minimum", {800, 600}, {860, 851}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        EXPECT_EQ(fittedSize(wanted, minimum, c.available, titleBar), c.expected);
    }
}

} // namespace
} // namespace pelorin::testing
