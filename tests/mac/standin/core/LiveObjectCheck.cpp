// Linked into every test program that uses the stand-in: a test that ends with live Core
// Foundation objects (or unbalanced retains of a constant) fails, naming what is left; the
// program's totals are printed at its end.

#include "Object.h"

#include <gtest/gtest.h>
#include <iostream>

namespace {

class LiveObjectCheck final : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        const standin::Counts c = standin::counts();
        EXPECT_EQ(c.live, 0u) << "Core Foundation objects left alive at the end of the test:\n"
                              << standin::describeLive();
    }
    void OnTestProgramEnd(const ::testing::UnitTest&) override {
        const standin::Counts c = standin::counts();
        std::cout << "Core Foundation stand-in: " << c.created << " objects created, " << c.released
                  << " released, " << c.live << " live\n";
    }
};

// Failures raised by a listener count only if it comes before the printing listener.
const bool installed = [] {
    auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
    auto* printer = listeners.Release(listeners.default_result_printer());
    listeners.Append(new LiveObjectCheck);
    if (printer)
        listeners.Append(printer);
    return true;
}();

} // namespace
