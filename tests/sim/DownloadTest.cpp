/*
 * Follows a simulated download from the Download press to the saved file, first undisturbed and
 * then with one fault at a time. The tests set `sim.faults()`, start the transfer through the
 * driver, move the clock by hand and read the sheet, the transfer signal and the saved files.
 * Documents or windows already open are recorded before a download, because the driver tells the
 * new file and its window from older ones by that record. The table tests run all their cases on
 * one simulator, so each case resets the faults and lets its transfer end before the next begins.
 */
#include "ExtensionHider.h"
#include "SimFixture.h"
#include "TransferSignal.h"

#include <QFileInfo>

namespace simtest {
namespace {

using sim::Selection;

class SimDownloadTest : public SimTest {
public:
    SimDownloadTest() {
        idA = sim.addItem(item(QStringLiteral("Match A (12 clips)")));
        idB = sim.addItem(item(QStringLiteral("Match B")));
    }

    // Value, text and alert come from a single reading of the sheet, so the signal cannot mix two
    // moments of the transfer.
    pelorin::TransferSignal signal() {
        const auto p = scui.progress();
        return pelorin::transferSignal(p.value, p.information, p.alert);
    }

    QString idA, idB;
};

TEST_F(SimDownloadTest, WholeTransferSavesTheFileAndHidesItsExtension) {
    const SCUI::UrlSet before = scui.documentURLs();
    startDownload(QStringLiteral("Match A (12 clips)"));
    ASSERT_EQ(sim.downloadPresses().size(), 1u);
    EXPECT_EQ(sim.downloadPresses()[0].selected, QStringList{idA});
    EXPECT_EQ(sim.downloadPresses()[0].started, idA);

    auto p = scui.progress();
    EXPECT_TRUE(p.exists);
    EXPECT_EQ(p.value, 0.0);
    EXPECT_EQ(p.title, QStringLiteral("Match A (12 clips)"));
    EXPECT_FALSE(p.open);

    clock.advance(2);
    p = scui.progress();
    // The item takes 4 s, so 2 s are half of it; the fault times further down are reckoned from
    // the same 4 s.
    EXPECT_EQ(p.value, 0.5);
    EXPECT_EQ(p.information, QStringLiteral("Downloading 50%"));
    EXPECT_EQ(signal(), pelorin::TransferSignal::downloading(0.5));

    clock.advance(2);
    EXPECT_EQ(signal(), pelorin::TransferSignal::completed());
    pressOpen();
    p = scui.progress();
    EXPECT_FALSE(p.exists);
    EXPECT_FALSE(p.alert);

    // The title asked for is only the start of the file's name, "Match A (12 clips).mov", and the
    // file is still found.
    const auto file = scui.finishFile(QStringLiteral("Match A"), before);
    ASSERT_TRUE(file.has_value());
    const QString path = file->toLocalFile();
    EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("Match A (12 clips).mov"));
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(sim.savedFiles(), QStringList{path});
    // Read back from the file itself through a new flag object, so it shows what was really stored
    // on disk.
    EXPECT_EQ(pelorin::XattrExtensionFlag().read(path), std::optional(true));
    EXPECT_FALSE(sim.transfer().has_value());

    // The next item downloads the same way; the first document stays open and is not chosen.
    const SCUI::UrlSet open = scui.documentURLs();
    downloadToFull(QStringLiteral("Match B"));
    pressOpen();
    const auto second = scui.finishFile(QStringLiteral("Match B"), open);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(QFileInfo(second->toLocalFile()).fileName(), QStringLiteral("Match B.mov"));

    sim.closeDocuments();
    EXPECT_TRUE(scui.documentURLs().isEmpty());
    // Closing the documents leaves the library window in place, and the driver still finds it.
    EXPECT_EQ(scui.library(), sim.elements(Part::LibraryWindow).at(0));
}

TEST(SimDocumentTest, DocumentNamedInUrlAttribute) {
    pelorin::ManualClock clock;
    QTemporaryDir folder;
    sim::Layout layout;
    // The layout is handed over when the simulator is built, so this test makes its own instead of
    // using the fixture's.
    layout.documentAsText = false;
    sim::Sportscode sim(clock, folder.path(), layout);
    sim.addItem({QStringLiteral("Match A")});
    pelorin::XattrExtensionFlag flag;
    SCUI scui(sim.platform(), flag);
    scui.start(scui.snapshot().films.at(0), sim.team());
    clock.advance(4);
    scui.press(*scui.progress().open);
    EXPECT_EQ(scui.documentURLs(),
              SCUI::UrlSet{QUrl::fromLocalFile(folder.filePath("Match A.mov"))});
}

// A document window is closed only when it is not among the windows read before, and only the
// one showing the file; its file stays.
TEST_F(SimDownloadTest, ClosingANewDocumentWindow) {
    const SCUI::Elements before = scui.windows();
    downloadToFull(QStringLiteral("Match B"));
    pressOpen();
    const auto file = scui.finishFile(QStringLiteral("Match B"), {});
    ASSERT_TRUE(file.has_value());
    const auto shown = sim.elements(Part::DocumentWindow);
    ASSERT_EQ(shown.size(), 1u);

    // The windows read now already include the document's own, so it counts as open before and has
    // to stay.
    EXPECT_FALSE(scui.closeNewDocument(*file, scui.windows()));
    EXPECT_FALSE(scui.closeNewDocument(QUrl::fromLocalFile(folder.filePath("Other.mov")), before));
    EXPECT_EQ(sim.elements(Part::DocumentWindow), shown);

    // With the list from before the download, the same call finds the window new and closes it.
    EXPECT_TRUE(scui.closeNewDocument(*file, before));
    EXPECT_TRUE(sim.elements(Part::DocumentWindow).empty());
    EXPECT_EQ(scui.windows(), before);
    EXPECT_TRUE(QFileInfo::exists(file->toLocalFile()));
}

// Each knob of the transfer, from the Download press on.
TEST_F(SimDownloadTest, TransferFaults) {
    struct Case {
        const char* name;
        std::function<void(sim::Faults&)> knob;
        // Counted on the simulator's clock, so waiting 1000 s costs no real time.
        double seconds; // after the press
        std::function<void(SimDownloadTest&)> check;
    };
    const auto failed = [](const char* text) {
        return pelorin::TransferSignal::failed(QString::fromUtf8(text));
    };
    const Case cases[] = {
        {"stall", [](sim::Faults& f) { f.stallAt = 0.1; }, 1000,
         [](SimDownloadTest& t) {
             // A transfer that stands still goes on reading as downloading, however long it has
             // stood; it does not turn into a failure by itself.
             EXPECT_EQ(t.signal(), pelorin::TransferSignal::downloading(0.1));
         }},
        {"failure text", [](sim::Faults& f) { f.failAt = 0.5; }, 3,
         [&](SimDownloadTest& t) {
             // The failure at 0.5 is reached after 2 s, so at 3 s the sheet already shows its
             // text.
             EXPECT_EQ(t.signal(), failed("Download failed: the connection was lost."));
         }},
        {"alert", [](sim::Faults& f) { f.alertAt = 0.25; }, 2,
         [&](SimDownloadTest& t) {
             // The alert comes at 0.25, after 1 s. It decides the signal, whatever progress the
             // sheet shows.
             EXPECT_TRUE(t.scui.progress().alert);
             EXPECT_EQ(t.signal(), pelorin::TransferSignal::failed(pelorin::alertShownText));
         }},
        {"closes early", [](sim::Faults& f) { f.closeAt = 0.5; }, 2,
         [](SimDownloadTest& t) {
             EXPECT_FALSE(t.scui.progress().exists);
             t.clock.advance(100);
             EXPECT_TRUE(t.sim.savedFiles().isEmpty());
         }},
        {"other title", [](sim::Faults& f) { f.sheetTitle = QStringLiteral("Match Z"); }, 1,
         [](SimDownloadTest& t) { EXPECT_EQ(t.scui.progress().title, QStringLiteral("Match Z")); }},
        {"open never enabled", [](sim::Faults& f) { f.openDelaySeconds = sim::never; }, 1000,
         [](SimDownloadTest& t) {
             // Full progress and an open button are separate facts: the value can be 1 while there
             // is still nothing to press.
             const auto p = t.scui.progress();
             EXPECT_EQ(p.value, 1.0);
             EXPECT_FALSE(p.open);
         }},
        {"open late", [](sim::Faults& f) { f.openDelaySeconds = 5; }, 8,
         [](SimDownloadTest& t) {
             // Open is due 5 s after the transfer is full, at 4 + 5 = 9 s: absent at 8 s, there
             // one second later.
             EXPECT_FALSE(t.scui.progress().open);
             t.clock.advance(1);
             EXPECT_TRUE(t.scui.progress().open);
         }},
        {"sheet late", [](sim::Faults& f) { f.sheetDelaySeconds = 30; }, 29,
         [](SimDownloadTest& t) {
             EXPECT_EQ(t.signal(), pelorin::TransferSignal::waiting());
             EXPECT_FALSE(t.scui.progress().exists);
             t.clock.advance(2);
             // Progress counts from the sheet's appearance, not from the press: 31 s after the
             // press the sheet is 1 s old, a quarter of 4 s.
             EXPECT_EQ(t.scui.progress().value, 0.25);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.faults() = {};
        c.knob(sim.faults());
        // The alert case leaves its alert up, and clearing the faults does not promise to take it
        // down.
        sim.dismissAlert();
        startDownload(QStringLiteral("Match B"));
        clock.advance(c.seconds);
        c.check(*this);
        // Leave no sheet behind for the next case.
        sim.faults() = {};
        // Any progress has reached 0, so the next step of the clock closes whatever sheet the case
        // left, even a stalled one.
        sim.faults().closeAt = 0;
        clock.advance(1);
        ASSERT_FALSE(scui.progress().exists);
        ASSERT_FALSE(scui.progress().alert);
    }
}

// What happens after open is pressed: the sheet closing and the file appearing. Each case
// downloads an item of its own, titled after the case.
TEST_F(SimDownloadTest, SavingFaults) {
    struct Case {
        const char* name;
        std::function<void(sim::Faults&)> knob;
        std::function<void(SimDownloadTest&, const QString&, const SCUI::UrlSet&)> check;
    };
    const Case cases[] = {
        {"sheet lingers", [](sim::Faults& f) { f.sheetCloseDelaySeconds = 31; },
         [](SimDownloadTest& t, const QString&, const SCUI::UrlSet&) {
             // The delay counts from the press on open: still up at 30 s, gone at 31 s.
             t.clock.advance(30);
             EXPECT_TRUE(t.scui.progress().exists);
             t.clock.advance(1);
             EXPECT_FALSE(t.scui.progress().exists);
         }},
        {"file late", [](sim::Faults& f) { f.fileDelaySeconds = 25; },
         [](SimDownloadTest& t, const QString& title, const SCUI::UrlSet& before) {
             EXPECT_FALSE(t.scui.progress().exists);
             t.clock.advance(24.9);
             // A file not there yet gives an empty result, not a failure, so the caller can ask
             // again: nothing at 24.9 s, found at 25 s.
             EXPECT_EQ(t.scui.finishFile(title, before), std::nullopt);
             t.clock.advance(0.1);
             EXPECT_TRUE(t.scui.finishFile(title, before).has_value());
         }},
        {"file never", [](sim::Faults& f) { f.fileDelaySeconds = sim::never; },
         [](SimDownloadTest& t, const QString& title, const SCUI::UrlSet& before) {
             t.clock.advance(1000);
             EXPECT_EQ(t.scui.finishFile(title, before), std::nullopt);
             // Filtered by title because files saved by the earlier cases are still in the list.
             EXPECT_TRUE(t.sim.savedFiles().filter(title).isEmpty());
         }},
        {"two files", [](sim::Faults& f) { f.twoFiles = true; },
         [](SimDownloadTest& t, const QString& title, const SCUI::UrlSet& before) {
             // With two candidates the driver fails with a message instead of picking one of them.
             EXPECT_EQ(
                 failureOf([&] { t.scui.finishFile(title, before); }),
                 QStringLiteral("保存先が複数見つかりました。拡張子の設定を確認してください。"));
             EXPECT_EQ(t.sim.savedFiles().filter(title).size(), 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString title = QString::fromUtf8(c.name);
        sim.addItem(item(title));
        sim.faults() = {};
        c.knob(sim.faults());
        // Taken afresh for each case, so documents left open by earlier cases are not mistaken for
        // this one's file.
        const SCUI::UrlSet before = scui.documentURLs();
        downloadToFull(title);
        pressOpen();
        c.check(*this, title, before);
        // Outlasts the longest finite delay, 31 s, so that no late sheet or file reaches into the
        // next case.
        clock.advance(1000);
        ASSERT_FALSE(sim.transfer().has_value());
    }
}

TEST_F(SimDownloadTest, SelectionFaultsNeverPressDownload) {
    // The first case fails while selecting; in the other three the selection goes through but does
    // not come back as the one row wanted, which has a message of its own.
    const struct {
        Selection selection;
        const char* message;
    } cases[] = {
        {Selection::Refused, "Sportscodeで項目を選択できませんでした。"},
        {Selection::AnotherRow, "選択した項目を確認できないため停止しました。"},
        {Selection::TwoRows, "選択した項目を確認できないため停止しました。"},
        {Selection::NoRow, "選択した項目を確認できないため停止しました。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "selection " << int(c.selection));
        sim.faults().selection = c.selection;
        EXPECT_EQ(failureOf([&] { startDownload(QStringLiteral("Match B")); }),
                  QString::fromUtf8(c.message));
    }
    // Checked once after the loop, as a press in any of the four cases would still be on record.
    EXPECT_TRUE(sim.downloadPresses().empty());
}

TEST_F(SimDownloadTest, ButtonFaults) {
    const QString button =
        QStringLiteral("Sportscodeのボタンを操作できませんでした。画面を確認してください。");
    sim.setDownloadEnabled(false);
    EXPECT_EQ(failureOf([&] { startDownload(QStringLiteral("Match B")); }), button);
    sim.setDownloadEnabled(true);
    sim.setActionError(Part::DownloadButton, ax::errorFailure);
    EXPECT_EQ(failureOf([&] { startDownload(QStringLiteral("Match B")); }), button);
    // The time-out's code means sent, not confirmed: the queue's next reading decides.
    sim.setActionError(Part::DownloadButton, ax::errorCannotComplete);
    EXPECT_EQ(scui.start(film(QStringLiteral("Match B")), sim.team()).press,
              SCUI::Pressed::unconfirmed);
    // Neither the disabled button, the failed press nor the unconfirmed one reached the simulator
    // as a press.
    EXPECT_TRUE(sim.downloadPresses().empty());
    sim.setActionError(Part::DownloadButton, ax::success);

    sim.setActionError(Part::OpenButton, ax::errorFailure);
    downloadToFull(QStringLiteral("Match B"));
    EXPECT_EQ(failureOf([&] { pressOpen(); }), button);
    // A failed press on open leaves the sheet up, which the blocked press below depends on.
    EXPECT_TRUE(scui.progress().exists);

    // While the sheet is up the window's controls are blocked: the press answers the time-out's
    // code and starts nothing (the queue never presses Download with a sheet up).
    EXPECT_EQ(scui.start(film(QStringLiteral("Match A (12 clips)")), sim.team()).press,
              SCUI::Pressed::unconfirmed);
    // The blocked press is on record but names no started item; the one before it had started
    // Match B.
    EXPECT_EQ(sim.downloadPresses().back().started, QString());
}

TEST_F(SimDownloadTest, AlertOutsideATransfer) {
    sim.showAlert(QStringLiteral("Your session has expired."));
    EXPECT_TRUE(scui.progress().alert);
    // An alert and a sheet are reported separately, so an alert without a transfer does not pass
    // for one.
    EXPECT_FALSE(scui.progress().exists);
    sim.dismissAlert();
    EXPECT_FALSE(scui.progress().alert);
}

} // namespace
} // namespace simtest
