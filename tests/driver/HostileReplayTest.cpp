// The replay reads files that users send: any file is replayed or refused with an error,
// never with a crash or undefined behaviour.
#include "TreeReplay.h"

#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using namespace pelorin;

// An application element whose only child nests `levels` deep.
json nested(int levels) {
    json file{{"tree", {{"id", 0}, {"role", "AXApplication"}}}};
    json* at = &file["tree"];
    for (int id = 1; id <= levels; ++id) {
        json& children = (*at)["children"] = json::array();
        children.push_back({{"id", id}, {"role", "AXGroup"}});
        at = &children.back();
    }
    return file;
}

json withRoot(json root) {
    return json{{"tree", std::move(root)}};
}

// Each file is refused with its reason; none of them crashes.
TEST(HostileReplay, RefusesWhatNoExportWrites) {
    const json hugeId = json::parse(R"({"tree": {"id": 1e300, "role": "AXApplication"}})");
    const struct {
        const char* name;
        json file;
        const char* reason;
    } cases[] = {
        {"12,000 levels of nesting", nested(12000), "deeper than"},
        {"an id of 1e300", hugeId, "an element id is out of range"},
        {"an id past int", withRoot({{"id", 4294967296LL}}), "an element id is out of range"},
        {"an id past int64", withRoot({{"id", 18446744073709551615ULL}}),
         "an element id is out of range"},
        {"a fractional id", withRoot({{"id", 1.5}}), "an element id is out of range"},
        {"a reference to 1e300",
         withRoot({{"id", 0}, {"attributes", {{"AXParent", {{"ref", 1e300}}}}}}),
         "an element id is out of range"},
        {"an error code of 1e300", withRoot({{"id", 0}, {"role", {{"error", 1e300}}}}),
         "an error code is out of range"},
        {"an action's error code past int",
         withRoot(
             {{"id", 0}, {"actions", {"AXPress"}}, {"actionErrors", {{"AXPress", 9999999999LL}}}}),
         "an error code is out of range"},
        {"a process id past int",
         json{{"tree", {{"id", 0}}}, {"sportscode", {{"pid", 9999999999LL}}}},
         "the process id is out of range"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ax::MemoryTree tree;
        try {
            replayTree(tree, c.file);
            ADD_FAILURE() << "replayed";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

// As deep as an export nests, and more, still replays; so does an element with 100,000
// attributes, each read back as the file gives it.
TEST(HostileReplay, ReplaysWhatIsMerelyLarge) {
    {
        ax::MemoryTree tree;
        const ax::Element application = replayTree(tree, nested(200));
        EXPECT_EQ(tree.size(), 201u);
        EXPECT_EQ(std::get<QString>(tree.copyAttributeValue(application, "AXRole").value),
                  QStringLiteral("AXApplication"));
    }
    json attributes = json::object();
    constexpr int count = 100000;
    for (int i = 0; i < count; ++i)
        attributes["AXExtra" + std::to_string(i)] = i;
    ax::MemoryTree tree;
    const ax::Element application =
        replayTree(tree, withRoot({{"id", 0}, {"attributes", std::move(attributes)}}));
    for (const int i : {0, 31, 32, 54321, count - 1}) {
        const ax::Reading read =
            tree.copyAttributeValue(application, "AXExtra" + QString::number(i));
        ASSERT_EQ(read.code, ax::success) << i;
        EXPECT_EQ(std::get<double>(read.value), i);
    }
    tree.unset(application, "AXExtra7");
    EXPECT_EQ(tree.copyAttributeValue(application, "AXExtra7").code, ax::errorAttributeUnsupported);
    EXPECT_EQ(std::get<double>(tree.copyAttributeValue(application, "AXExtra8").value), 8);
}

} // namespace
