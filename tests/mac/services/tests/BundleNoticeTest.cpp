// The Notification Center throws for a process without a bundle identifier (the bare program
// run from a build folder): over the stand-in's main bundle, no notifier is made then.
#include "MacPorts.h"
#include "StandinBundle.h"

#include <gtest/gtest.h>

namespace pelorin::desktop {
namespace {

class CountingNotifier final : public RunNotifier {
public:
    void post(const QString&, const QString&, std::function<void()>) override {}
};

TEST(MacRunNotifier, OnlyABundleWithAnIdentifierGetsTheNotificationCenter) {
    const struct {
        const char* identifier;
        bool center;
    } cases[] = {{"", false}, {"org.pelorin.Pelorin", true}};
    for (const auto& c : cases) {
        standin::setMainBundleIdentifier(QString::fromUtf8(c.identifier));
        int made = 0;
        const auto notifier = makeBundledRunNotifier([&] {
            ++made;
            return std::make_unique<CountingNotifier>();
        });
        EXPECT_EQ(made, c.center ? 1 : 0) << c.identifier;
        EXPECT_EQ(dynamic_cast<CountingNotifier*>(notifier.get()) != nullptr, c.center)
            << c.identifier;
        EXPECT_NE(notifier, nullptr);
    }
    standin::setMainBundleIdentifier({});
}

} // namespace
} // namespace pelorin::desktop
