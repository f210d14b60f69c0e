/*
 * Runs one scripted session twice, directly against the simulated app and through the Mac platform
 * over a second such app, and checks that both give the same results for the same requests. Each
 * run resets its tree's counters first and gathers an Outcome; the test then compares the two,
 * allowing for the extra counts of the Mac run.
 */
#include "MacPlatform.h"
#include "SCUI.h"
#include "Session.h"
#include "Sportscode.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using ax::MemoryTree;

struct Outcome {
    pelorin::SCUI::Snapshot snapshot;
    std::optional<double> progress;
    std::vector<int> requests; // per kind of request
    std::map<QString, int> reads;
};

// Reads the library, starts the first item, follows its sheet to the end and opens the file,
// then asks for the permission: each kind of request the driver makes.
Outcome drive(ax::Platform& port, sim::Sportscode& app, pelorin::ManualClock& clock) {
    app.tree().resetCounters();
    pelorin::XattrExtensionFlag flag;
    const pelorin::SCUI ui(port, flag);
    Outcome o;
    o.snapshot = ui.snapshot();
    ui.start(o.snapshot.films.front(), o.snapshot.team);
    clock.advance(60);
    const pelorin::SCUI::Progress progress = ui.progress();
    o.progress = progress.value;
    if (progress.open)
        ui.press(*progress.open);
    ui.documentURLs();
    ui.requestPermission();
    // The index in the vector is the Op's value, kinds with no request included, so the test can
    // look one up by its enum.
    for (int op = 0; op < int(MemoryTree::Op::count_); ++op)
        o.requests.push_back(app.tree().requests(MemoryTree::Op(op)));
    for (const char* name : {"AXRole", "AXChildren", "AXValue", "AXTitle", "AXIdentifier", "AXRows",
                             "AXEnabled", "AXSheets", "AXDocument", "AXWindows"})
        o.reads[name] = app.tree().reads(name);
    return o;
}

TEST(RequestCounts, ThroughTheMacBackendEqualTheInMemoryOnes) {
    QTemporaryDir folder;
    // Separate clocks and folders keep one run from moving the other's time or adding to its
    // files.
    pelorin::ManualClock directClock, macClock;
    sim::Sportscode direct(directClock, folder.filePath("direct"));
    sim::Sportscode overMac(macClock, folder.filePath("mac"));
    for (sim::Sportscode* app : {&direct, &overMac})
        app->load(sim::demoLibrary());

    const Outcome expected = drive(direct, direct, directClock);
    Outcome got;
    {
        standin::AccessibilitySession session(overMac);
        ax::MacPlatform mac;
        got = drive(mac, overMac, macClock);
    }
    EXPECT_EQ(got.snapshot.films, expected.snapshot.films);
    EXPECT_EQ(got.progress, expected.progress);
    // Besides, the Mac backend counts every element list before reading it.
    const int counts = int(MemoryTree::Op::attributeValueCount);
    // With 5 reads of AXChildren and 2 of AXRows, 7 counts are due.
    EXPECT_EQ(got.requests[counts], expected.reads.at("AXChildren") + expected.reads.at("AXRows"));
    EXPECT_EQ(expected.requests[counts], 0);
    got.requests[counts] = 0;
    EXPECT_EQ(got.requests, expected.requests);
    EXPECT_EQ(got.reads, expected.reads);
    EXPECT_EQ(overMac.savedFiles().size(), direct.savedFiles().size());
    // Equal counts would also hold if neither run batched its reads, so at least one batch is
    // required.
    EXPECT_GT(expected.requests[int(MemoryTree::Op::copyMultipleAttributeValues)], 0);
}

} // namespace
