#include "ItemUnderWay.h"

#include <gtest/gtest.h>

using namespace pelorin;

namespace {

TimePoint at(int seconds) {
    return TimePoint(std::chrono::seconds(seconds));
}

SCUI::Started startedIn(std::uint64_t window, std::int32_t pid, SCUI::Pressed press) {
    return {ax::Element(nullptr, window), press, pid};
}

// A new item forgets the last one's press and times, but its ticks still watch the library
// window the last press was made in.
TEST(ItemUnderWay, ANewItemStartsAfreshButKeepsTheLibraryWindow) {
    ItemUnderWay item(at(0));
    EXPECT_FALSE(item.id());
    item.begin("a", at(10));
    item.pressed(startedIn(7, 42, SCUI::Pressed::unconfirmed), at(11));
    item.reading(0.5, at(12));
    item.openPressed(SCUI::Pressed::confirmed, at(13));
    EXPECT_EQ(item.began(), at(13));
    EXPECT_EQ(item.pressedAt(), at(11));

    item.begin("b", at(20));
    EXPECT_EQ(item.id(), "b");
    EXPECT_FALSE(item.pressSent());
    EXPECT_FALSE(item.takeUnconfirmed());
    EXPECT_EQ(item.began(), at(20));
    EXPECT_EQ(item.lastChange(), at(20));
    EXPECT_EQ(item.libraryWindow(), ax::Element(nullptr, 7));
    EXPECT_EQ(item.libraryPid(), 42);
    // The first reading is a change, even of the fraction the last item ended on.
    item.reading(0.5, at(25));
    EXPECT_EQ(item.lastChange(), at(25));
}

// Only a press that reached Sportscode makes the item one a stop interrupts; a failure says
// whether it was sent, and between items nothing is under way.
TEST(ItemUnderWay, AStopInterruptsTheItemOnlyOnceItsPressWasSent) {
    const struct {
        const char* name;
        std::function<void(ItemUnderWay&)> act;
        bool sent;
    } cases[] = {
        {"begun", [](ItemUnderWay&) {}, false},
        {"pressed",
         [](ItemUnderWay& i) { i.pressed(startedIn(1, 1, SCUI::Pressed::confirmed), at(2)); },
         true},
        {"failedBeforeSending", [](ItemUnderWay& i) { i.pressFailed(false); }, false},
        {"failedAfterSending", [](ItemUnderWay& i) { i.pressFailed(true); }, true},
        {"ended",
         [](ItemUnderWay& i) {
             i.pressed(startedIn(1, 1, SCUI::Pressed::confirmed), at(2));
             i.end();
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ItemUnderWay item(at(0));
        item.begin("a", at(1));
        c.act(item);
        EXPECT_EQ(item.pressSent(), c.sent);
    }
}

// The stall limit counts from the last change of the fraction, not from the last reading.
TEST(ItemUnderWay, OnlyAChangedFractionMovesTheLastChange) {
    ItemUnderWay item(at(0));
    item.begin("a", at(0));
    item.reading(0.2, at(5));
    item.reading(0.2, at(9));
    EXPECT_EQ(item.lastChange(), at(5));
    item.reading(0.3, at(12));
    EXPECT_EQ(item.lastChange(), at(12));
}

// A press answered late is asked about once, by the reading after it.
TEST(ItemUnderWay, AnUnconfirmedPressIsToldOnce) {
    ItemUnderWay item(at(0));
    item.begin("a", at(0));
    item.pressed(startedIn(1, 1, SCUI::Pressed::unconfirmed), at(1));
    EXPECT_TRUE(item.takeUnconfirmed());
    EXPECT_FALSE(item.takeUnconfirmed());
    item.openPressed(SCUI::Pressed::unconfirmed, at(2));
    EXPECT_TRUE(item.takeUnconfirmed());
    item.openPressed(SCUI::Pressed::confirmed, at(3));
    EXPECT_FALSE(item.takeUnconfirmed());
}

} // namespace
