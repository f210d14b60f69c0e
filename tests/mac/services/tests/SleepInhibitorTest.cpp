// The Mac's sleep inhibitor over the stand-in of IOKit's power assertions: one "prevent user
// idle system sleep" assertion while held, released on release and when the inhibitor goes;
// its name (a Core Foundation string) released with it.
#include "MacPorts.h"
#include "StandinPower.h"

#include <gtest/gtest.h>

namespace pelorin::desktop {
namespace {

TEST(MacSleepInhibitor, OneAssertionWhileHeldReleasedAtEveryEnd) {
    const int strayBefore = standin::strayReleases();
    {
        auto inhibitor = makeMacSleepInhibitor();
        EXPECT_TRUE(standin::activeAssertions().empty());

        inhibitor->hold(QStringLiteral("ダウンロード中です"));
        inhibitor->hold(QStringLiteral("もう一度"));
        const auto held = standin::activeAssertions();
        ASSERT_EQ(held.size(), 1u) << "holding twice keeps the first hold";
        EXPECT_EQ(held[0].type, "PreventUserIdleSystemSleep");
        EXPECT_EQ(held[0].name, "ダウンロード中です");

        inhibitor->release();
        inhibitor->release();
        EXPECT_TRUE(standin::activeAssertions().empty());

        inhibitor->hold(QStringLiteral("次の実行"));
        EXPECT_EQ(standin::activeAssertions().size(), 1u);
        // The program quits in the middle of a run: the inhibitor goes with it.
    }
    EXPECT_TRUE(standin::activeAssertions().empty());
    EXPECT_EQ(standin::strayReleases(), strayBefore) << "never released twice";
}

} // namespace
} // namespace pelorin::desktop
