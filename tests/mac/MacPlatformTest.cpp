/*
 * Runs ax::MacPlatform, and in places the raw AX calls, against an application tree in memory. A
 * test puts attributes, failures and hooks into a MemoryTree, the AccessibilitySession built on it
 * lets the AXUIElement functions answer from that tree, and what comes back is compared with what
 * the tree holds. A handle belongs to the backend that made it, so tests hold two for one element:
 * the tree's to set it up, reach()'s to read it. standin::waited() adds up the seconds spent on a
 * hung application, which makes time-outs exact figures.
 */
#include "MacPlatform.h"

#include "MacValues.h"
#include "Object.h"
#include "Printers.h"
#include "Session.h"
#include "ax/MemoryTree.h"
#include "ax/Names.h"

#include <ApplicationServices/ApplicationServices.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <unordered_set>

namespace {

using ax::Element;
using ax::MemoryTree;
using ax::Reading;

// Wraps a UTF-8 literal as the QString alternative of ax::Value, so trees can be written with
// plain literals.
ax::Value text(const char* s) {
    return QString::fromUtf8(s);
}

// An application (pid 812) in memory, read through the macOS backend over the stand-in.
class MacPlatformTest : public ::testing::Test {
protected:
    MacPlatformTest() {
        // The window is the application's one child, so reach({0}) is the window and reach({0, 0})
        // the window's first child.
        app = tree.node({{"AXRole", text("AXApplication")}});
        tree.setApplication(812, app);
        tree.setRunning("com.example.app", {812});
        window = tree.child(app, {{"AXRole", text("AXWindow")}, {"AXTitle", text("Team Library")}});
    }

    // The same element through the backend: its application, then children by index.
    Element reach(std::initializer_list<int> path) {
        // An empty path gives the application itself. Each step is a fresh read of the children,
        // so two walks along one path make separate handles.
        Element at = mac.applicationElement(812);
        for (int index : path) {
            // std::get throws if the read gave no element list, and at() below throws on an index
            // past its end, so a wrong path ends the test instead of reading something else.
            const auto children = std::get<std::vector<Element>>(
                mac.copyAttributeValue(at, ax::attr::children).value);
            at = children.at(std::size_t(index));
        }
        return at;
    }

    // What a reading shows, elements named by their titles, so that readings of the two
    // backends compare.
    std::string shown(ax::Platform& platform, const Reading& r) {
        // The code comes first, so two readings with the same value but different codes still
        // differ; a reading without a value shows as the code and a colon alone.
        std::string out = std::to_string(r.code) + ":";
        // The title is read through the platform passed in, because the other backend would not
        // know the handle. An element whose title is no text shows as "?".
        const auto title = [&](const Element& e) {
            const auto* t = ax::get<QString>(platform.copyAttributeValue(e, "AXTitle").value);
            return t ? t->toStdString() : std::string("?");
        };
        // The kind is written before the value, so the text "1" and the number 1 do not compare
        // equal.
        if (const auto* s = ax::get<QString>(r.value))
            out += "text " + s->toStdString();
        else if (const auto* n = ax::get<double>(r.value))
            out += "number " + std::to_string(*n);
        else if (const auto* u = ax::get<QUrl>(r.value))
            out += "url " + u->toString().toStdString();
        else if (const auto* l = ax::get<QStringList>(r.value))
            out += "texts " + l->join('|').toStdString();
        else if (const auto* e = ax::get<Element>(r.value))
            out += "element " + title(*e);
        else if (const auto* list = ax::get<std::vector<Element>>(r.value))
            for (const Element& each : *list)
                out.append(1, ' ').append(title(each));
        return out;
    }

    // The order of these members matters: the session refers to the tree, so the tree is built
    // before it and destroyed after it, and the backend and its handles go before both.
    MemoryTree tree;
    standin::AccessibilitySession session{tree};
    ax::MacPlatform mac;
    Element app, window;
};

// Every kind of value and failure reads through the backend as it reads in memory, alone and
// among several in one request.
TEST_F(MacPlatformTest, ReadingsEqualTheInMemoryOnesAloneAndTogether) {
    // Serves two purposes: with B it makes the window's AXChildren a list of two, and it is the
    // single element behind AXFocusedUIElement below.
    const Element a = tree.child(window, {{"AXTitle", text("A")}});
    tree.child(window, {{"AXTitle", text("B")}});
    tree.set(window, "AXValue", 0.25);
    tree.set(window, "AXEnabled", 1.0);
    tree.set(window, "AXMain", 0.0);
    tree.set(window, "AXURL", QUrl::fromLocalFile("/tmp/Match A.mov"));
    tree.set(window, "AXDocument", text("file:///tmp/Match%20A.mov"));
    tree.set(window, "AXNames", QStringList{"x", "第3節"});
    tree.set(window, "AXFocusedUIElement", a);
    // An attribute that exists but holds no value, a case apart from the two errors below and from
    // AXMissing, which is never set.
    tree.set(window, "AXDescription", ax::Value{});
    tree.setError(window, "AXHelp", ax::errorCannotComplete);
    tree.setError(window, "AXSubrole", ax::errorNotImplemented);
    const QStringList names{"AXTitle",    "AXValue",       "AXEnabled", "AXMain",
                            "AXURL",      "AXDocument",    "AXNames",   "AXFocusedUIElement",
                            "AXChildren", "AXDescription", "AXHelp",    "AXSubrole",
                            "AXMissing"};
    const Element through = reach({0});
    const auto together = mac.copyMultipleAttributeValues(through, names);
    // Must stop the test on a mismatch, since the loop indexes the readings by the position of the
    // name.
    ASSERT_EQ(together.size(), std::size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        // The expected text comes from the tree with the tree's own handle; the two lines below
        // read the same element through the backend's.
        const std::string expected = shown(tree, tree.copyAttributeValue(window, names[i]));
        EXPECT_EQ(shown(mac, mac.copyAttributeValue(through, names[i])), expected);
        EXPECT_EQ(shown(mac, together[std::size_t(i)]), expected);
    }
}

// The platform answers "AXEnabled" with a CFBoolean; the backend reads it as the number the
// driver compares.
TEST_F(MacPlatformTest, BooleansArriveAsCFBooleanAndReadAsOneOrZero) {
    tree.set(window, "AXEnabled", 1.0);
    // Uses the raw calls, since the backend would already have turned the CFBoolean into a number.
    // What a Create or Copy call returns belongs to the caller and is released below.
    const AXUIElementRef ref = AXUIElementCreateApplication(812);
    CFTypeRef children = nullptr;
    ASSERT_EQ(AXUIElementCopyAttributeValue(ref, ax::mac::stringOf("AXChildren").get(), &children),
              kAXErrorSuccess);
    // The array keeps its own reference to the window, so the application's element is no longer
    // needed.
    CFRelease(ref);
    CFTypeRef enabled = nullptr;
    // A Get call lends its result: w is valid while children lives, which is why children is
    // released last and w not at all.
    const auto w =
        static_cast<AXUIElementRef>(CFArrayGetValueAtIndex(static_cast<CFArrayRef>(children), 0));
    ASSERT_EQ(AXUIElementCopyAttributeValue(w, ax::mac::stringOf("AXEnabled").get(), &enabled),
              kAXErrorSuccess);
    // CFBoolean has one shared object for true, so comparing pointers is enough; a CFNumber of 1
    // would fail here.
    EXPECT_EQ(enabled, kCFBooleanTrue);
    CFRelease(enabled);
    CFRelease(children);
    EXPECT_EQ(mac.copyAttributeValue(reach({0}), "AXEnabled").value, ax::Value(1.0));
}

// Each read gives a new platform object; handles of one element are equal and hash alike, so
// the driver's visited sets work; copies make no objects; the last copy releases.
TEST_F(MacPlatformTest, HandlesCompareByElementAndOwnTheirReference) {
    tree.child(window, {{"AXTitle", text("A")}});
    // first and again come from two separate walks to the window, while other is its child.
    const Element first = reach({0}), again = reach({0}), other = reach({0, 0});
    EXPECT_EQ(first, again);
    EXPECT_EQ(std::hash<Element>{}(first), std::hash<Element>{}(again));
    EXPECT_NE(first, other);
    // Three handles go in and two stay, since first and again are one element to the set.
    const std::unordered_set<Element> visited{first, again, other};
    EXPECT_EQ(visited.size(), 2u);

    // Taken after the walks above, so the comparisons below see what copying alone does.
    const standin::Counts before = standin::counts();
    std::vector<Element> copies(100, first);
    // A hundred copies share the one platform object.
    EXPECT_EQ(standin::counts().created, before.created);
    copies.clear();
    // Dropping the copies gives back what they held and no more: first still owns its reference.
    EXPECT_EQ(standin::counts().live, before.live);

    // window is the tree's handle, not one made by mac.
    EXPECT_EQ(mac.copyAttributeValue(window, "AXTitle").code, ax::errorInvalidElement)
        << "a handle of another backend";
    EXPECT_EQ(mac.copyAttributeValue(Element(), "AXTitle").code, ax::errorInvalidElement);
}

TEST_F(MacPlatformTest, WritesSelectionsAndActionsReachTheApplication) {
    const Element table = tree.child(window, {{"AXRole", text("AXTable")}});
    const Element row = tree.child(table, {{"AXRole", text("AXRow")}});
    int presses = 0;
    // The comma expression counts the press and then answers success.
    tree.onAction(table, "AXPress", [&] { return ++presses, ax::success; });
    const Element macTable = reach({0, 0});
    const Element macRow = reach({0, 0, 0});

    EXPECT_EQ(mac.setAttributeValue(macTable, "AXSelectedRows", std::vector{macRow}), ax::success);
    // The tree finds its own row in the selection, so the backend turned its handle into the
    // element behind it.
    EXPECT_EQ(tree.peek(table, "AXSelectedRows"), ax::Value(std::vector{row}));
    // Here the element written to is valid and the one inside the value is foreign, so the
    // argument is at fault; a foreign target reads as an invalid element instead.
    EXPECT_EQ(mac.setAttributeValue(macTable, "AXSelectedRows", std::vector{row}),
              ax::errorIllegalArgument)
        << "an element of another backend";
    EXPECT_EQ(mac.performAction(macTable, "AXPress"), ax::success);
    EXPECT_EQ(mac.performAction(macRow, "AXPress"), ax::errorActionUnsupported);
    // The row has no press action, and the refused press did not fall through to the table's
    // handler.
    EXPECT_EQ(presses, 1);
}

TEST_F(MacPlatformTest, TrustPromptProcessesAndSettingsReachTheApplication) {
    tree.setTrusted(false);
    EXPECT_FALSE(mac.isProcessTrusted());
    mac.promptForTrust();
    EXPECT_EQ(tree.promptCount(), 1);
    tree.setTrusted(true);
    EXPECT_TRUE(mac.isProcessTrusted());
    EXPECT_EQ(mac.runningApplications("com.example.app"), std::vector<std::int32_t>{812});
    EXPECT_TRUE(mac.runningApplications("com.example.none").empty());
    std::int32_t pid = 0;
    EXPECT_EQ(mac.pid(mac.applicationElement(812), pid), ax::success);
    EXPECT_EQ(pid, 812);
    // No application has pid 999: a handle is still given out, and the failure shows at the first
    // read.
    EXPECT_EQ(mac.copyAttributeValue(mac.applicationElement(999), "AXRole").code,
              ax::errorInvalidElement);
    mac.openAccessibilitySettings();
    EXPECT_EQ(tree.settingsOpenCount(), 1);
    QStringList names;
    EXPECT_EQ(mac.copyAttributeNames(reach({0}), names), ax::success);
    EXPECT_EQ(names, (QStringList{"AXRole", "AXTitle"}));
}

// The version is the process's bundle's, as the About panel shows it; anything less reads as no
// value, a process that is no application as an invalid element.
TEST_F(MacPlatformTest, ApplicationVersionIsTheBundlesVersionAndBuild) {
    // bundled points pid 812 at the folder made for the case, bundleGone at a path that does not
    // exist, and withoutBundle gives it an empty path; none asks about pid 813, for which nothing
    // is set up.
    enum class Process { bundled, bundleGone, withoutBundle, none };
    // Version and build join as "14.3.2 (14320)". When both are 14.3 the result is "14.3", not
    // "14.3 (14.3)", and a build stored as an integer is left out.
    const struct {
        const char* name;
        Process process;
        const char* info; // the Info.plist's entries; nullptr: no Info.plist
        ax::ErrorCode code;
        const char* version;
    } cases[] = {
        {"version and build", Process::bundled,
         "<key>CFBundleShortVersionString</key><string>14.3.2</string>"
         "<key>CFBundleVersion</key><string>14320</string>",
         ax::success, "14.3.2 (14320)"},
        {"version only", Process::bundled,
         "<key>CFBundleShortVersionString</key><string>14.3.2</string>", ax::success, "14.3.2"},
        {"build only", Process::bundled, "<key>CFBundleVersion</key><string>14320</string>",
         ax::success, "14320"},
        {"the same twice", Process::bundled,
         "<key>CFBundleShortVersionString</key><string>14.3</string>"
         "<key>CFBundleVersion</key><string>14.3</string>",
         ax::success, "14.3"},
        {"a build that is no text", Process::bundled,
         "<key>CFBundleShortVersionString</key><string>14.3.2</string>"
         "<key>CFBundleVersion</key><integer>14320</integer>",
         ax::success, "14.3.2"},
        {"neither", Process::bundled,
         "<key>CFBundleIdentifier</key><string>com.example.app</string>", ax::errorNoValue, ""},
        {"no Info.plist", Process::bundled, nullptr, ax::errorNoValue, ""},
        {"the bundle gone", Process::bundleGone, nullptr, ax::errorNoValue, ""},
        {"no bundle", Process::withoutBundle, nullptr, ax::errorNoValue, ""},
        {"no application", Process::none, nullptr, ax::errorInvalidElement, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so no Info.plist of an earlier one can be read.
        QTemporaryDir folder;
        const QString bundle = folder.filePath(QStringLiteral("Sportscode.app"));
        QDir().mkpath(bundle + QStringLiteral("/Contents"));
        // Without entries the Contents folder stays empty, which is the case of a bundle with no
        // Info.plist.
        if (c.info) {
            QFile plist(bundle + QStringLiteral("/Contents/Info.plist"));
            ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
            plist.write(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                   "<plist version=\"1.0\"><dict>") +
                        c.info + "</dict></plist>\n");
        }
        if (c.process == Process::bundled)
            standin::setApplicationBundle(812, bundle);
        else if (c.process == Process::bundleGone)
            standin::setApplicationBundle(812, folder.filePath(QStringLiteral("Gone.app")));
        else if (c.process == Process::withoutBundle)
            standin::setApplicationBundle(812, QString());
        const std::int32_t pid = c.process == Process::none ? 813 : 812;
        // Starts empty for each case, so the empty text expected of a failure shows that nothing
        // was written to it.
        QString version;
        EXPECT_EQ(mac.applicationVersion(pid, version), c.code);
        EXPECT_EQ(version, QString::fromUtf8(c.version)); // untouched on a failure
    }
}

// The contract of the port: after setMessagingTimeout(application, s) a request to any element
// of that application returns within s, here a hung one after 2 s, not the system's 6.
TEST_F(MacPlatformTest, ADeepElementOfAHungApplicationAnswersAfterTheApplicationsTimeout) {
    // Two levels below the window, so the time-out set on the application has to carry through
    // several reads.
    tree.child(tree.child(window, {{"AXTitle", text("A")}}), {{"AXTitle", text("deep")}});
    const Element application = mac.applicationElement(812);
    mac.setMessagingTimeout(application, 2.0);
    // Reached before the application hangs, because the walk needs answers.
    const Element deep = reach({0, 0, 0});
    standin::setHung(true);
    EXPECT_EQ(mac.copyAttributeValue(deep, "AXTitle").code, ax::errorCannotComplete);
    EXPECT_DOUBLE_EQ(standin::waited(), 2.0);
    // Two attributes in one request cost one wait: the total goes from 2 to 4 seconds, not to 6.
    const auto together = mac.copyMultipleAttributeValues(deep, {"AXTitle", "AXRole"});
    EXPECT_EQ(together[1].code, ax::errorCannotComplete);
    EXPECT_DOUBLE_EQ(standin::waited(), 4.0);
}

// What the backend works around: on the platform a time-out set on one object covers that
// object only; the elements read from it keep the process default.
TEST_F(MacPlatformTest, TheStandInKeepsTimeOutsPerObjectAndProcessWide) {
    // Works on the raw calls, without the backend, to show the behaviour that its other time-out
    // test depends on.
    const AXUIElementRef application = AXUIElementCreateApplication(812);
    // A negative time-out is refused; the next call sets the one that counts.
    EXPECT_EQ(AXUIElementSetMessagingTimeout(application, -1), kAXErrorIllegalArgument);
    ASSERT_EQ(AXUIElementSetMessagingTimeout(application, 1.5f), kAXErrorSuccess);
    CFTypeRef windows = nullptr;
    ASSERT_EQ(
        AXUIElementCopyAttributeValue(application, ax::mac::stringOf("AXChildren").get(), &windows),
        kAXErrorSuccess);
    const auto w =
        static_cast<AXUIElementRef>(CFArrayGetValueAtIndex(static_cast<CFArrayRef>(windows), 0));
    // Hung only now, since the children above had to be read first.
    standin::setHung(true);
    CFTypeRef value = nullptr;
    const auto title = ax::mac::stringOf("AXTitle");
    EXPECT_EQ(AXUIElementCopyAttributeValue(application, title.get(), &value),
              kAXErrorCannotComplete);
    // The application's own object waits its 1.5 seconds.
    EXPECT_DOUBLE_EQ(standin::waited(), 1.5);
    EXPECT_EQ(AXUIElementCopyAttributeValue(w, title.get(), &value), kAXErrorCannotComplete);
    // The window, although read from that application, adds the system's default on top of the
    // 1.5.
    EXPECT_DOUBLE_EQ(standin::waited(), 1.5 + standin::systemDefaultTimeout);
    // A time-out set on the system-wide element becomes the default of the process, so the
    // window's next read waits 0.5: 1.5 + 0.5 gives the 2.0 below, beside the earlier default.
    const AXUIElementRef systemWide = AXUIElementCreateSystemWide();
    AXUIElementSetMessagingTimeout(systemWide, 0.5f);
    EXPECT_EQ(AXUIElementCopyAttributeValue(w, title.get(), &value), kAXErrorCannotComplete);
    EXPECT_DOUBLE_EQ(standin::waited(), 2.0 + standin::systemDefaultTimeout);
    // The failed reads left value alone, so there is nothing of it to release. The window is lent
    // by the windows array and is not released either.
    EXPECT_EQ(value, nullptr);
    for (CFTypeRef object : {CFTypeRef(application), windows, CFTypeRef(systemWide)})
        CFRelease(object);
}

// A multiple read with options 0 answers each attribute in its slot: an AXValue of the error
// type for a failure, kCFNull for no value.
TEST_F(MacPlatformTest, MultipleReadsAnswerFailuresInTheirSlots) {
    tree.set(window, "AXDescription", ax::Value{});
    tree.setError(window, "AXHelp", ax::errorCannotComplete);
    const AXUIElementRef application = AXUIElementCreateApplication(812);
    const auto names = ax::mac::stringsOf({"AXRole", "AXDescription", "AXHelp"});
    CFArrayRef values = nullptr;
    // The application has no AXDescription or AXHelp, yet the call as a whole succeeds: with
    // options 0 a failure stays in its slot.
    ASSERT_EQ(AXUIElementCopyMultipleAttributeValues(application, names.get(), 0, &values),
              kAXErrorSuccess);
    // Must come before values is used again below, or the first array would leak.
    CFRelease(values);
    // The window is the one with those attributes.
    CFTypeRef children = nullptr;
    AXUIElementCopyAttributeValue(application, ax::mac::stringOf("AXChildren").get(), &children);
    const auto w =
        static_cast<AXUIElementRef>(CFArrayGetValueAtIndex(static_cast<CFArrayRef>(children), 0));
    ASSERT_EQ(AXUIElementCopyMultipleAttributeValues(w, names.get(), 0, &values), kAXErrorSuccess);
    // Slots follow the order of names: the role, then the attribute without a value, then the
    // failing one.
    EXPECT_EQ(CFGetTypeID(CFArrayGetValueAtIndex(values, 0)), CFStringGetTypeID());
    EXPECT_EQ(CFArrayGetValueAtIndex(values, 1), kCFNull);
    // Lent by the array, so it is read before values is released.
    const auto slot = static_cast<AXValueRef>(CFArrayGetValueAtIndex(values, 2));
    AXError code = kAXErrorSuccess;
    ASSERT_TRUE(AXValueGetValue(slot, kAXValueTypeAXError, &code));
    EXPECT_EQ(code, kAXErrorCannotComplete);
    CFRelease(values);
    // With the stop option the call itself returns the first failure, that of AXDescription, and
    // never gets to AXHelp's.
    ASSERT_EQ(AXUIElementCopyMultipleAttributeValues(
                  w, names.get(), kAXCopyMultipleAttributeOptionStopOnError, &values),
              kAXErrorNoValue);
    for (CFTypeRef object : {CFTypeRef(application), children})
        CFRelease(object);
}

} // namespace

// A batch is one synchronous request per element: between them it stops once past its budget
// (measured here on the stand-in's clock of waits), or once cancelled; what it did not ask
// then reads as timed out, and the application is asked nothing more.
TEST_F(MacPlatformTest, BoundedBatchStopsPastItsBudgetOrWhenCancelled) {
    // The tree's handles of the rows, kept for the hooks set further down.
    std::vector<Element> made;
    for (int i = 0; i < 20; ++i)
        made.push_back(tree.child(window, {{"AXTitle", text("row")}}));
    ax::MacPlatform waiting([] {
        return std::chrono::steady_clock::time_point() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double>(standin::waited()));
    });
    // waiting is a backend of its own, so the time-out must be set on an application handle that
    // it made itself.
    const Element application = waiting.applicationElement(812);
    waiting.setMessagingTimeout(application, 2.0);
    const auto childrenOf = [&](const Element& e) {
        return std::get<std::vector<Element>>(
            waiting.copyAttributeValue(e, ax::attr::children).value);
    };
    // The application's first child is the window, whose children are the 20 rows.
    const auto rows = childrenOf(childrenOf(application).at(0));
    ASSERT_EQ(rows.size(), 20u);

    standin::setHung(true);
    const auto hung = waiting.copyMultipleAttributeValuesOfEach(rows, {"AXTitle"});
    // Each hung row costs 2 seconds, so asking all 20 would take 40; the batch stops when the
    // budget, a number of time-outs, is used up.
    EXPECT_DOUBLE_EQ(standin::waited(), ax::callBudgetInTimeOuts * 2.0); // not 20 time-outs
    // Rows that timed out and rows never asked read alike, and the result still has an entry for
    // each row.
    for (const auto& readings : hung)
        EXPECT_EQ(readings.front().code, ax::errorCannotComplete);
    standin::setHung(false);

    int read = 0;
    // i is captured by value, since the hooks run after the loop has ended; the counter and the
    // backend are shared by reference.
    for (std::size_t i = 0; i < made.size(); ++i)
        tree.onRead(made[i], "AXTitle", [&, i] {
            ++read;
            // The read count matters as much as the row: in the last batch below this row is the
            // sixth read, so it does not cancel again.
            if (i == 2 && read == 3)
                waiting.setCancelled(true); // a halt while the third row is being read
            return Reading{ax::success, text("row")};
        });
    const auto cancelled = waiting.copyMultipleAttributeValuesOfEach(rows, {"AXTitle"});
    // The read under way when the cancel comes is completed, so rows 0 to 2 succeed and the fourth
    // is not asked.
    EXPECT_EQ(read, 3);
    for (std::size_t i = 0; i < cancelled.size(); ++i)
        EXPECT_EQ(cancelled[i].front().code, i < 3 ? ax::success : ax::errorCannotComplete) << i;
    // Lifted before the next batch, which then reads through to the last row.
    waiting.setCancelled(false);
    EXPECT_EQ(waiting.copyMultipleAttributeValuesOfEach(rows, {"AXTitle"}).back().front().code,
              ax::success);
}

namespace {

// An application whose sheet claims `claimed` values of its lists and gives any range of them,
// counting the counts and ranges asked; what it stores is a short list, whose whole reads the
// tree counts.
class ClaimingTree final : public MemoryTree {
public:
    Element sheet;
    // How many values the sheet says it has; 0 switches both overrides back to what the tree
    // stores.
    std::int64_t claimed = 0;
    // ranges counts the range reads answered from the claim, counted the counts asked of the
    // sheet, for any attribute and also when the claim is 0.
    int ranges = 0, counted = 0;
    std::vector<Element> cells; // given round and round

    ax::ErrorCode attributeValueCount(const Element& element, const QString& attribute,
                                      std::int64_t& values) override {
        // Adds 1 for the sheet and 0 for any other element.
        counted += element == sheet;
        if (element != sheet || claimed == 0)
            return MemoryTree::attributeValueCount(element, attribute, values);
        values = claimed;
        return ax::success;
    }
    Reading copyAttributeValues(const Element& element, const QString& attribute,
                                std::int64_t index, std::int64_t maximum) override {
        if (element != sheet || claimed == 0)
            return MemoryTree::copyAttributeValues(element, attribute, index, maximum);
        ++ranges;
        std::vector<Element> part;
        // The last range may be short, since it ends at the claim. The index wraps over the cells,
        // so with seven of them value 20 is cell 6, and a claim of any size needs no more
        // elements.
        for (std::int64_t i = index; i < std::min(claimed, index + maximum); ++i)
            part.push_back(cells[std::size_t(i) % cells.size()]);
        return {ax::success, std::move(part)};
    }
};

} // namespace

// Element lists are counted first (AXUIElementGetAttributeValueCount): a spreadsheet that claims
// 2³¹−1 cells is read in ranges (AXUIElementCopyAttributeValues), never whole, up to the bound
// on children; a table's rows are read whole, in ranges, unless it claims more than any holds.
TEST(MacLongLists, AreCountedFirstAndReadInRanges) {
    ClaimingTree tree;
    const Element app = tree.node({{"AXRole", text("AXApplication")}});
    tree.setApplication(812, app);
    // The sheet is made before the cells, so it is the application's first child, the one that
    // front() picks below.
    tree.sheet = tree.child(app, {{"AXRole", text("AXTable")}});
    for (int i = 0; i < 7; ++i)
        tree.cells.push_back(tree.child(app, {{"AXRole", text("AXCell")}}));
    // Two stored rows here and three stored children below: the size of a whole read tells which
    // list was read.
    tree.set(tree.sheet, "AXRows",
             std::vector<Element>(tree.cells.begin(), tree.cells.begin() + 2));
    tree.set(tree.sheet, "AXChildren",
             std::vector<Element>(tree.cells.begin(), tree.cells.begin() + 3));
    standin::AccessibilitySession session{tree};
    ax::MacPlatform mac;
    const Element sheet =
        std::get<std::vector<Element>>(
            mac.copyAttributeValue(mac.applicationElement(812), ax::attr::children).value)
            .front();
    // 20,000 rows in 20 ranges is 1,000 a range. A claim of exactly 1,000 is still read whole, and
    // that read gives the three stored children, not the claim.
    const struct {
        const char* name;
        std::int64_t claimed; // 0: the list stored, read as it is
        QString attribute;
        ax::ErrorCode code;
        std::size_t values;
        int ranges, wholeReads;
    } cases[] = {
        {"2³¹−1 cells", 2147483647, "AXChildren", ax::success, ax::childrenPerElement, 10, 0},
        {"2³¹−1 rows: the table's fault", 2147483647, "AXRows", ax::errorFailure, 0, 0, 0},
        {"20,000 rows, all of them", 20000, "AXRows", ax::success, 20000, 20, 0},
        {"a claim of 1,000: read with the rest", 1000, "AXChildren", ax::success, 3, 0, 1},
        {"a short list as stored", 0, "AXRows", ax::success, 2, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tree.claimed = c.claimed;
        // Read alone and within a multiple read, the list must cost the same counts, ranges and
        // whole reads.
        for (const bool together : {false, true}) {
            // Cleared for each pass, because the expected figures are those of a single reading.
            tree.ranges = tree.counted = 0;
            tree.resetCounters();
            // AXRole is asked first, so back() is the list's reading.
            const Reading read =
                together ? mac.copyMultipleAttributeValues(sheet, {"AXRole", c.attribute}).back()
                         : mac.copyAttributeValue(sheet, c.attribute);
            EXPECT_EQ(read.code, c.code);
            const auto* list = ax::get<std::vector<Element>>(read.value);
            // A failed reading holds no list and counts as 0 values, as the table expects for the
            // refused rows.
            EXPECT_EQ(list ? list->size() : 0, c.values);
            EXPECT_EQ(tree.ranges, c.ranges);
            EXPECT_EQ(tree.reads(c.attribute), c.wholeReads);
            // The count is asked once for each reading, a short list included, and AXRole beside
            // it adds none.
            EXPECT_EQ(tree.counted, 1);
        }
    }
}
