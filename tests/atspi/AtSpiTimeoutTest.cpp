/*
 * Times one blocking role read against a stopped process: the simulator is launched, its
 * application element gets a half-second limit, and the test follows first children three levels
 * down before it sends SIGSTOP.
 */
#include "AtSpiFixture.h"

#include <chrono>
#include <csignal>

namespace {

using AtSpiTimeoutTest = AtSpiFixture;

// The port's contract: after setMessagingTimeout(application, s) a request to any element of
// that application returns within s, here a deep one of a stopped application.
TEST_F(AtSpiTimeoutTest, AtSpiADeepElementOfAStoppedApplicationAnswersAfterItsTimeout) {
    ASSERT_NO_FATAL_FAILURE(launchSimulator());
    const auto pids = atspi->runningApplications(sim::bundleID);
    ASSERT_FALSE(pids.empty());
    const ax::Element application = atspi->applicationElement(pids.front());
    atspi->setMessagingTimeout(application, 0.5);
    ax::Element deep = application;
    for (int level = 0; level < 3; ++level) {
        const ax::Reading read = atspi->copyAttributeValue(deep, ax::attr::children);
        const auto* children = ax::get<std::vector<ax::Element>>(read.value);
        ASSERT_TRUE(children && !children->empty()) << "level " << level;
        deep = children->front();
    }
    // This read succeeds while the process still runs, so the failure further down is not a
    // property of the element itself.
    ASSERT_EQ(atspi->copyAttributeValue(deep, ax::attr::role).code, ax::success);

    ::kill(pid_t(simulator->processId()), SIGSTOP);
    const auto begin = std::chrono::steady_clock::now();
    // Nothing between the two signals can leave the test early, so the simulator is continued even
    // when the expectations fail.
    const ax::Reading reading = atspi->copyAttributeValue(deep, ax::attr::role);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    ::kill(pid_t(simulator->processId()), SIGCONT);
    EXPECT_EQ(reading.code, ax::errorCannotComplete);
    // The lower bound, 50 ms under the limit, shows that the call really waited instead of failing
    // at once.
    EXPECT_GE(seconds, 0.45);
    EXPECT_LT(seconds, 10.0) << "the bus's own default is 25 s";
}

} // namespace
