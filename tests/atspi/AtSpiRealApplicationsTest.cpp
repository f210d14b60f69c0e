// What applications nobody here wrote answer, played by a fake application on a private bus: a
// spreadsheet that claims 2³¹−1 cells, GTK 4's stacks whose GetChildren lists fewer children
// than their count, and toolkits that translate their action names.
#include "FakeApplication.h"
#include "PrivateBus.h"
#include "TreeExport.h"
#include "atspi/AtSpiElement.h"
#include "atspi/AtSpiPlatform.h"

#include <atomic>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

constexpr uint roleApplication = 75, roleFrame = 23, rolePushButton = 43, roleTable = 55,
               roleTableCell = 56, rolePanel = 39;
// Bit positions in AT-SPI's 64-bit state set. The ull matters for bit 31: shifted as an int it
// would land on the sign bit, and widening to quint64 would then set the whole upper word as well.
constexpr quint64 stateEnabled = 1ull << 8, stateVisible = 1ull << 30,
                  stateManagesDescendants = 1ull << 31;
constexpr std::int32_t mostChildren = 2147483647; // 2³¹−1

const QString appName = QStringLiteral("org.example.Foreign");
const QString window = QStringLiteral("/app/window");
const QString sheet = QStringLiteral("/app/window/sheet");

class AtSpiForeignApplication : public ::testing::Test {
protected:
    std::unique_ptr<PrivateBus> bus;
    QByteArray savedAddress;
    // QDBusConnection has no default constructor, so this starts as an unconnected object and
    // SetUp assigns the real connection.
    QDBusConnection peer{QString()};
    std::unique_ptr<FakeApplication> app;
    std::unique_ptr<ax::AtSpiPlatform> platform;
    // Requests the fake was asked, by member, for the answers the test replaced.
    std::atomic<int> listed{0}, indexed{0}, pressedAt{-1};

    // The order matters: the session address must point at the private bus, and both well-known
    // names and the fake's objects must be in place, before the platform is built and looks for
    // applications.
    void SetUp() override {
        bus = std::make_unique<PrivateBus>();
        if (!bus->started())
            GTEST_SKIP() << "no private bus: " << bus->why().toStdString();
        savedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address().toUtf8());
        peer = bus->connect(QStringLiteral("peer"));
        // One connection owns both the accessibility bus launcher's name and the registry's, and
        // the same private bus is later named as the accessibility bus, so nothing reaches the
        // desktop's own.
        ASSERT_TRUE(peer.registerService(QStringLiteral("org.a11y.Bus")));
        ASSERT_TRUE(peer.registerService(QStringLiteral("org.a11y.atspi.Registry")));
        app = std::make_unique<FakeApplication>();
        app->setAccessibilityBus(bus->address());
        // The fake is registered under its unique connection name, the same name element() and
        // claim() use in their references.
        app->setRegistered({{peer.baseService(), QStringLiteral("/app")}});
        app->setObject(QStringLiteral("/app"), {roleApplication, appName, {}, {window}, 0, {}});
        app->setObject(window, {roleFrame, QStringLiteral("Book"), {}, {sheet}, stateVisible, {}});
        app->setObject(sheet, {roleTable, {}, {}, {}, 0, {}});
        app->serve(peer);
        platform = std::make_unique<ax::AtSpiPlatform>();
        platform->setMessagingTimeout({}, 5.0);
        // The fake runs inside the test process, so the process id behind its connection is the
        // test's own. Checking it here stops a test early when the platform can't find the fake at
        // all.
        ASSERT_EQ(platform->runningApplications(appName), std::vector<std::int32_t>{pid()});
    }

    // Taken down in the reverse order of SetUp, so the platform and the fake let go while the bus
    // still runs. After a skipped SetUp the saved address is still null and the environment is
    // left alone.
    void TearDown() override {
        platform.reset();
        app.reset();
        bus.reset();
        if (!savedAddress.isNull())
            qputenv("DBUS_SESSION_BUS_ADDRESS", savedAddress);
    }

    static std::int32_t pid() { return std::int32_t(::getpid()); }

    // Builds the element straight from bus name and path, without walking down from the
    // application, so a test can reach an object that no parent lists.
    ax::Element element(const QString& path) {
        return ax::atspi::elementOf(platform.get(), {peer.baseService(), path});
    }

    // The sheet claims `count` children; GetChildren lists `listedCount` of them and
    // GetChildAtIndex answers any index below the count, each counted.
    void claim(const QString& path, std::int32_t count, int listedCount, quint64 states) {
        // Copied into the handlers by value, like the path and counts, because they run long after
        // claim() has returned.
        const QString service = peer.baseService();
        app->answer(path, QStringLiteral("Get.ChildCount"),
                    [count](const QDBusMessage& c) { return fake::variant(c, count); });
        // The 64-bit set travels as two 32-bit words, the low one first: stateManagesDescendants
        // goes out as {0x80000000, 0}.
        app->answer(path, QStringLiteral("GetState"), [states](const QDBusMessage& c) {
            return fake::words(c, {uint(states), uint(states >> 32)});
        });
        app->answer(
            path, QStringLiteral("GetChildren"),
            [this, service, path, listedCount](const QDBusMessage& c) {
                // Counts requests, not children: one GetChildren that lists 5000 references adds
                // 1.
                ++listed;
                QList<std::pair<QString, QString>> refs;
                // Child i gets the same path here as in GetChildAtIndex, for example
                // /app/window/sheet/c0, so both ways of reading lead to the same elements. These
                // are references only; claim() sets no objects behind them.
                for (int i = 0; i < listedCount; ++i)
                    refs.append({service, path + QStringLiteral("/c") + QString::number(i)});
                return fake::children(c, refs);
            });
        app->answer(path, QStringLiteral("GetChildAtIndex"),
                    [this, service, path, count](const QDBusMessage& c) {
                        ++indexed;
                        const int i = c.arguments().value(0).toInt();
                        // An index outside the count gets AT-SPI's null reference rather than an
                        // error. With a count of 3, indexes 0 to 2 name a child and 3 gets the
                        // null path.
                        if (i < 0 || i >= count)
                            return fake::child(c, {}, QStringLiteral("/org/a11y/atspi/null"));
                        return fake::child(c, service,
                                           path + QStringLiteral("/c") + QString::number(i));
                    });
    }
};

// Passes every request on to the AT-SPI backend, counting the actions asked alone.
class ActionCounting final : public ax::Platform {
public:
    // Holds a reference only, so the wrapped platform must outlive this object.
    explicit ActionCounting(ax::Platform& inner)
        : inner_(inner) {}
    int alone = 0;

    bool isProcessTrusted() override { return inner_.isProcessTrusted(); }
    void promptForTrust() override { inner_.promptForTrust(); }
    std::vector<std::int32_t> runningApplications(const QString& id) override {
        return inner_.runningApplications(id);
    }
    ax::Element applicationElement(std::int32_t pid) override {
        return inner_.applicationElement(pid);
    }
    ax::ErrorCode applicationVersion(std::int32_t pid, QString& version) override {
        return inner_.applicationVersion(pid, version);
    }
    void setMessagingTimeout(const ax::Element& e, double s) override {
        inner_.setMessagingTimeout(e, s);
    }
    ax::Reading copyAttributeValue(const ax::Element& e, const QString& a) override {
        return inner_.copyAttributeValue(e, a);
    }
    std::vector<ax::Reading> copyMultipleAttributeValues(const ax::Element& e,
                                                         const QStringList& a) override {
        return inner_.copyMultipleAttributeValues(e, a);
    }
    std::vector<std::vector<ax::Reading>>
    copyMultipleAttributeValuesOfEach(const std::vector<ax::Element>& e,
                                      const QStringList& a) override {
        // The batch goes on whole. Whatever the backend asks itself while answering it doesn't
        // come back through this wrapper, so alone counts just the caller's own copyActionNames
        // calls.
        return inner_.copyMultipleAttributeValuesOfEach(e, a);
    }
    ax::ErrorCode copyAttributeNames(const ax::Element& e, QStringList& n) override {
        return inner_.copyAttributeNames(e, n);
    }
    ax::ErrorCode pid(const ax::Element& e, std::int32_t& p) override { return inner_.pid(e, p); }
    ax::ErrorCode setAttributeValue(const ax::Element& e, const QString& a,
                                    const ax::Value& v) override {
        return inner_.setAttributeValue(e, a, v);
    }
    ax::ErrorCode performAction(const ax::Element& e, const QString& a) override {
        return inner_.performAction(e, a);
    }
    ax::ErrorCode copyActionNames(const ax::Element& e, QStringList& n) override {
        ++alone;
        return inner_.copyActionNames(e, n);
    }
    // Has to be the backend's own answer: a caller that chooses between batched and single reads
    // by it would otherwise be tested on the wrong path.
    bool readsActionNamesAmongAttributes() const override {
        return inner_.readsActionNamesAmongAttributes();
    }
    // The one request not passed on, so a test can't open a settings window.
    void openAccessibilitySettings() override {}

private:
    ax::Platform& inner_;
};

// Gives 0 for an empty list and also for a value that isn't a list, so the tests check the
// reading's code beside it.
std::size_t sizeOf(const ax::Reading& reading) {
    const auto* list = ax::get<std::vector<ax::Element>>(reading.value);
    return list ? list->size() : 0;
}

} // namespace

// The count comes first: a list is asked whole only when it is short, or long and its element
// does not manage its descendants; otherwise its first children are asked one index at a time.
// A list GetChildren gives shorter than the count is read by index too, and the longer kept.
TEST_F(AtSpiForeignApplication, ChildrenAreReadByTheirCountFirst) {
    // In the GTK 4 row the count is 3 and GetChildren lists 1, so one GetChildren and up to 3
    // indexed requests must yield 3 children. Where GetChildren lists 2 against a count of 1, the
    // 2 are kept and no index is asked.
    const struct {
        const char* name;
        std::int32_t count;
        int listedCount; // what GetChildren lists
        quint64 states;
        QString attribute;
        ax::ErrorCode code;
        // AXChildren is cut to ax::childrenPerElement, while rows of an unmanaged table are not:
        // 20000 children come back cut, 20000 rows come back whole. The 5000 case needs the bound
        // to be at least 5000.
        std::size_t children;
        // listed must match exactly, since a single GetChildren on a huge sheet is already too
        // much; indexedAtMost is only an upper limit.
        int listed, indexedAtMost;
    } cases[] = {
        {"2³¹−1 cells, managing its descendants", mostChildren, 0, stateManagesDescendants,
         "AXChildren", ax::success, ax::childrenPerElement, 0, int(ax::childrenPerElement)},
        {"2³¹−1 cells managed, read as rows", mostChildren, 0, stateManagesDescendants, "AXRows",
         ax::success, ax::childrenPerElement, 0, int(ax::childrenPerElement)},
        {"2³¹−1 children, not managed", mostChildren, 0, 0, "AXChildren", ax::success,
         ax::childrenPerElement, 0, int(ax::childrenPerElement)},
        {"2³¹−1 rows, not managed: the table's fault", mostChildren, 0, 0, "AXRows",
         ax::errorFailure, 0, 0, 0},
        {"a GTK 4 stack: GetChildren lists 1 of 3", 3, 1, 0, "AXChildren", ax::success, 3, 1, 3},
        {"GetChildren lists more than the count", 1, 2, 0, "AXChildren", ax::success, 2, 1, 0},
        {"a long list, not managed: one GetChildren", 5000, 5000, 0, "AXChildren", ax::success,
         5000, 1, 0},
        {"a long list, cut to the bound", 20000, 20000, 0, "AXChildren", ax::success,
         ax::childrenPerElement, 1, 0},
        {"a long table read whole", 20000, 20000, 0, "AXRows", ax::success, 20000, 1, 0},
        {"no children: nothing more asked", 0, 5, 0, "AXChildren", ax::success, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counters belong to the fixture and would otherwise add up from case to case.
        listed = 0;
        indexed = 0;
        claim(sheet, c.count, c.listedCount, c.states);
        const ax::Reading reading = platform->copyAttributeValue(element(sheet), c.attribute);
        EXPECT_EQ(reading.code, c.code);
        EXPECT_EQ(sizeOf(reading), c.children);
        // Both counters are checked before the batch below, which sends its own requests to the
        // same fake and raises them again.
        EXPECT_EQ(listed, c.listed);
        EXPECT_LE(indexed, c.indexedAtMost);
        // The batch reads the same.
        const auto together =
            platform->copyMultipleAttributeValuesOfEach({element(sheet)}, {c.attribute});
        // One element and one attribute were asked, so the answer is the first reading of the
        // first list.
        EXPECT_EQ(together.front().front().code, c.code);
        EXPECT_EQ(sizeOf(together.front().front()), c.children);
        // Drops the replaced answers, so the next case doesn't inherit this one's.
        app->clearAnswers();
    }
}

// The export of a spreadsheet that claims 2³¹−1 cells and manages them ends without asking
// it for all of them, and holds the first ones.
TEST_F(AtSpiForeignApplication, ExportOfASheetOf2To31CellsNeverAsksForThemAll) {
    claim(sheet, mostChildren, 0, stateManagesDescendants);
    pelorin::ExportOptions options;
    const auto tree = pelorin::exportTree(*platform, platform->applicationElement(pid()), options);
    EXPECT_EQ(listed, 0);
    EXPECT_LE(indexed, 2 * int(ax::childrenPerElement)); // children and rows
    // The 3 are the application, its window and the sheet; the rest are the sheet's first cells.
    // The rows lead to the same paths as the children, and the expected total counts them once.
    EXPECT_EQ(tree["elementCount"].get<std::size_t>(), 3 + ax::childrenPerElement);
}

// Pressing and listing the actions go by the actions' own names, whatever the user's language
// shows: 「クリック」 is "click", LibreOffice's empty name is "press".
TEST_F(AtSpiForeignApplication, ActionsAreFoundByTheirOwnNames) {
    const QString button = QStringLiteral("/app/window/button");
    const struct {
        const char* name;
        // Both lists run in parallel: position i is the same action, under its displayed name and
        // its own.
        QStringList shown, own; // GetActions' names, GetName(i)'s
        ax::ErrorCode pressed;
        // The position DoAction must receive, or -1 when no DoAction may arrive. With {"expand",
        // "activate"} the press is the second action, so 1.
        int index; // the action done
        // Several press-like actions show as a single AXPress at the place of the first, and
        // others keep their own name: click, press, release becomes AXPress, release.
        QStringList listed;
    } cases[] = {
        {"GTK in Japanese", {"クリック"}, {"click"}, ax::success, 0, {"AXPress"}},
        {"GTK 3's button",
         {"クリック", "押す", "離す"},
         {"click", "press", "release"},
         ax::success,
         0,
         {"AXPress", "release"}},
        {"LibreOffice's empty name", {""}, {"press"}, ax::success, 0, {"AXPress"}},
        {"a link", {"ジャンプ"}, {"jump"}, ax::success, 0, {"AXPress"}},
        {"activate after another",
         {"展開", "有効化"},
         {"expand", "activate"},
         ax::success,
         1,
         {"expand", "AXPress"}},
        {"no press among them", {"離す"}, {"release"}, ax::errorActionUnsupported, -1, {"release"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The button isn't among the window's children in this test; element() addresses it
        // directly.
        app->setObject(button, {rolePushButton, "B", {}, {}, stateVisible | stateEnabled, c.shown});
        app->setActionNames(button, c.own);
        // Reset for each case, so that the unsupported one proves nothing was pressed instead of
        // seeing an earlier case's index.
        pressedAt = -1;
        // Replaces the fake's DoAction to record which index was asked, and replies true as if the
        // action had been done.
        app->answer(button, "DoAction", [this](const QDBusMessage& call) {
            pressedAt = call.arguments().value(0).toInt();
            return call.createReply(true);
        });
        EXPECT_EQ(platform->performAction(element(button), "AXPress"), c.pressed);
        EXPECT_EQ(pressedAt, c.index);
        QStringList names;
        EXPECT_EQ(platform->copyActionNames(element(button), names), ax::success);
        EXPECT_EQ(names, c.listed);
        const auto read =
            platform->copyMultipleAttributeValuesOfEach({element(button)}, {"AXActionNames"});
        // Fatal on purpose: the next line dereferences the pointer ax::get returns, which needs a
        // reading that holds a string list.
        ASSERT_EQ(read.front().front().code, ax::success);
        EXPECT_EQ(*ax::get<QStringList>(read.front().front().value), c.listed);
        app->clearAnswers();
    }
}

// The export reads every element's action names in its batches, with the other attributes:
// none is asked alone, and the press shows under its port name.
TEST_F(AtSpiForeignApplication, ExportReadsActionNamesInItsBatches) {
    const QString button = QStringLiteral("/app/window/button");
    // Sets the window again with the button as its second child; the export walks down from the
    // application and wouldn't reach the button otherwise.
    app->setObject(window,
                   {roleFrame, QStringLiteral("Book"), {}, {sheet, button}, stateVisible, {}});
    app->setObject(button,
                   {rolePushButton, "B", {}, {}, stateVisible | stateEnabled, {"クリック"}});
    // The shown name is Japanese and only the own name is "click", so AXPress in the export can't
    // come from the displayed text.
    app->setActionNames(button, {"click"});
    ActionCounting counting(*platform);
    // The application element is also asked through the wrapper, and the export gets no other
    // platform, so any single action request it makes is counted.
    const auto tree =
        pelorin::exportTree(counting, counting.applicationElement(pid()), pelorin::ExportOptions{});
    EXPECT_EQ(counting.alone, 0);
    // The root is the application, its first child the window, and the window's second child the
    // button, after the sheet.
    const auto& written = tree["tree"]["children"][0]["children"][1];
    EXPECT_EQ(written["role"], "AXButton");
    EXPECT_EQ(written["actions"], nlohmann::ordered_json::array({"AXPress"}));
}
