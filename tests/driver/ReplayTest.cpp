// Exports of the simulated application replayed in memory, and the recorded trees of
// tests/replay, each a regression case with its expectation beside it.
#include "ConnectionCheck.h"
#include "DriverFixture.h"
#include "FileName.h"
#include "Sportscode.h"
#include "TextRules.h"
#include "ThroughPlatform.h"
#include "TransferSignal.h"
#include "TreeExport.h"
#include "TreeReplay.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using drivertest::FakeFlag;
using nlohmann::json;
using namespace pelorin;

// The four fields the expectation files list, so that live, replayed and recorded items can be
// compared in one form.
struct Item {
    QString id, title, date, kind;
    bool operator==(const Item&) const = default;
};

std::vector<Item> itemsOf(const FilmList& films) {
    std::vector<Item> items;
    for (const Film& f : films)
        items.push_back({f.id, f.title, f.date, f.kind});
    return items;
}

// One line per item, so that a failed comparison of two lists shows which items differ.
std::string shown(const std::vector<Item>& items) {
    std::string out;
    for (const Item& i : items)
        out += (i.id + u'|' + i.title + u'|' + i.date + u'|' + i.kind + u'\n').toStdString();
    return out;
}

// What the run's monitor makes of a reading of the progress sheet.
struct Classified {
    TransferSignal::Kind kind;
    std::optional<double> value;
    QString title;
    // "open" records only whether the element was found: elements of two different trees cannot be
    // compared with each other.
    bool exists, open;
    bool operator==(const Classified&) const = default;
};

Classified classified(const SCUI::Progress& p) {
    return {transferSignal(p.value, p.information, p.alert).kind(), p.value, p.title, p.exists,
            p.open.has_value()};
}

// The export as a file would hold it: written out as text and read back.
json exported(ax::Platform& platform, bool redact = false) {
    FakeFlag flag;
    ExportOptions options;
    // Set in both cases, since default options redact, as StillMatchTheirItems relies on.
    options.redact = redact;
    return json::parse(diagnosticFile(SCUI(platform, flag), {}, options).dump());
}

class RedactedDocuments : public drivertest::DriverTest {
protected:
    FakeFlag flag;
};

class ReplayTest : public ::testing::Test {
protected:
    ReplayTest() { app.load(sim::demoLibrary()); }

    // The clock and the folder are declared before the application, which is constructed from them
    // and must be destroyed first.
    ManualClock clock;
    QTemporaryDir downloads;
    sim::Sportscode app{clock, downloads.path()};
    FakeFlag flag;
    ax::MemoryTree replayed;
};

TEST_F(ReplayTest, ReplayedLibraryGivesTheLiveSnapshot) {
    ThroughPlatform port(app);
    const SCUI::Snapshot live = SCUI(port.platform(), flag).snapshot();
    const json file = exported(port.platform());
    // Null means that the export left nothing out; a shortened file could not be expected to give
    // the live snapshot.
    EXPECT_EQ(file.at("truncated"), nullptr);

    replayTree(replayed, file);
    const SCUI::Snapshot again = SCUI(replayed, flag).snapshot();
    // Stops the test if the demo library did not load in full, since two empty lists would also
    // compare equal.
    ASSERT_EQ(live.films.size(), 30);
    EXPECT_EQ(again.team, live.team);
    EXPECT_EQ(shown(itemsOf(again.films)), shown(itemsOf(live.films)));
    EXPECT_TRUE(checkConnection(SCUI(replayed, flag)).passed())
        << checkConnection(SCUI(replayed, flag)).text().toStdString();
}

// Mid-transfer, and with an alert over the sheet: the replayed sheet reads as the live one.
TEST_F(ReplayTest, ReplayedProgressSheetClassifiesAsTheLive) {
    // The order matters: both passes use one application, so the second puts its alert over the
    // sheet that the first pass opened.
    for (const bool alert : {false, true}) {
        SCOPED_TRACE(alert ? "alert" : "downloading");
        ThroughPlatform port(app);
        const SCUI live(port.platform(), flag);
        if (!alert) {
            const Film item = live.snapshot().films.at(3);
            live.start(item, app.team());
            // The clock moves only when told to. One second leaves the transfer under way, which
            // the check for a value strictly between 0 and 1 confirms below.
            clock.advance(1.0);
        } else {
            app.showAlert(QStringLiteral("The download failed."));
        }
        const SCUI::Progress before = live.progress();
        // A fresh tree for each pass, so that nothing of the first replay is left in the second.
        ax::MemoryTree tree;
        replayTree(tree, exported(port.platform()));
        const SCUI::Progress after = SCUI(tree, flag).progress();
        EXPECT_EQ(classified(after), classified(before));
        // Compared on its own because Classified uses this text to find the kind but does not keep
        // it.
        EXPECT_EQ(after.information, before.information);
        EXPECT_EQ(after.alert, alert);
        if (!alert) {
            EXPECT_TRUE(before.value && *before.value > 0 && *before.value < 1);
            EXPECT_TRUE(checkConnection(SCUI(tree, flag)).passed());
            EXPECT_EQ(checkConnection(SCUI(tree, flag)).steps.back().name,
                      QStringLiteral("進捗画面"));
        }
    }
}

// Titles, values and descriptions turn into placeholders; what the driver looks for stays, so
// the redacted file reads as the same items.
TEST_F(ReplayTest, RedactedFileKeepsWhatTheDriverLooksFor) {
    // A user's text in a description, as an application may describe a row by its item.
    const QString note = QStringLiteral("東海大学戦のメモ");
    app.tree().set(app.elements(sim::Part::Row).front(), ax::attr::description, note);
    // Proves that the plain export does contain the note; otherwise its absence from the redacted
    // file would show nothing.
    ASSERT_NE(exported(app).dump().find(note.toStdString()), std::string::npos);

    const SCUI::Snapshot live = SCUI(app, flag).snapshot();
    const json file = exported(app, true);
    const std::string text = file.dump();
    for (const Film& f : live.films)
        EXPECT_EQ(text.find(f.title.toStdString()), std::string::npos) << f.title.toStdString();
    EXPECT_EQ(text.find(live.team.toStdString()), std::string::npos);
    EXPECT_EQ(text.find(note.toStdString()), std::string::npos);

    replayTree(replayed, file);
    const SCUI::Snapshot again = SCUI(replayed, flag).snapshot();
    ASSERT_EQ(again.films.size(), live.films.size());
    for (qsizetype i = 0; i < live.films.size(); ++i) {
        EXPECT_EQ(again.films[i].id, live.films[i].id);
        // Lengths are counted in code points, not UTF-16 units: a rare character such as 𠀋 takes
        // two units, but its placeholder 字 takes one.
        EXPECT_EQ(again.films[i].title.toUcs4().size(), live.films[i].title.toUcs4().size());
    }
    EXPECT_TRUE(checkConnection(SCUI(replayed, flag)).passed());
}

// The application's version goes into the file and comes back from it; unreadable, it is null
// and the rest of the file is written as ever.
TEST_F(ReplayTest, ReplayedFileKeepsTheApplicationsVersion) {
    for (const QString& version : {QStringLiteral("14.3.2 (14320)"), QString()}) {
        SCOPED_TRACE(version.toStdString());
        app.setVersion(version);
        const json file = exported(app);
        // An empty version is written as null and not as an empty text, so a reader of the file
        // can tell that it was not readable.
        const json written = version.isEmpty() ? json(nullptr) : json(version.toStdString());
        EXPECT_EQ(file.at("sportscode").at("version"), written);
        EXPECT_EQ(file.at("tree").at("role"), "AXApplication");

        ax::MemoryTree tree;
        replayTree(tree, file);
        // Exporting the replayed tree again closes the circle: the version, or its absence, must
        // come back out as it went in.
        EXPECT_EQ(exported(tree).at("sportscode").at("version"), written);
    }
}

// A trailing clip count stays for the driver to strip; a decomposed text is composed first.
TEST(Replay, PlaceholdersKeepLengthAndScript) {
    // Each character is replaced by one of its own script: 字 for kanji, あ for hiragana, ア for
    // katakana, x or X for Latin letters by case, 0 for digits. In "Match (3 clips) B" the count
    // is not at the end, so it is masked like other text. The decomposed ガード is four code points
    // but gives three placeholders, because it is composed first.
    const std::pair<const char*, const char*> cases[] = {
        {"vs 東海大学 前半", "xx 字字字字 字字"},
        {"キックオフ集（8 クリップ）", "アアアアア字（8 クリップ）"},
        {"Défense (12 clips)", "Xxxxxxx (12 clips)"},
        {"Match (3 clips) B", "Xxxxx (0 xxxxx) X"},
        {"ひらがな", "ああああ"},
        {"𠀋", "字"},
        {"\u30AB\u3099ード", "アーア"},
        {"Note: vs Tokai", "Xxxx: xx Xxxxx"},
    };
    for (const auto& [text, placeholder] : cases)
        EXPECT_EQ(redactedText(QString::fromUtf8(text)), QString::fromUtf8(placeholder)) << text;
}

// Each name becomes its placeholder; the scheme, the slashes, a file's extension and the
// encoding stay.
TEST(Replay, PathsAndUrlsKeepTheirShape) {
    // In the file URLs an encoded name is decoded before it is masked: %E6%9D%B1 is the single
    // character 東 and becomes %E5%AD%97, which is 字. A known ending such as .mov stays, while
    // .SCTimeline is masked letter by letter.
    const std::pair<const char*, const char*> texts[] = {
        {"/Users/hanako/Movies/vs 東海大学 前半.mov", "/Xxxxx/xxxxxx/Xxxxxx/xx 字字字字 字字.mov"},
        {"file:///Users/hanako/vs%20%E6%9D%B1.mov", "file:///Xxxxx/xxxxxx/xx%20%E5%AD%97.mov"},
        {"file:///Users/hanako/vs 東.mov", "file:///Xxxxx/xxxxxx/xx 字.mov"},
        {"/Users/hanako/Drill.SCTimeline", "/Xxxxx/xxxxxx/Xxxxx.XXXxxxxxxx"},
        {"/home/hanako/Tokai.Meiji Final", "/xxxx/xxxxxx/Xxxxx.Xxxxx Xxxxx"},
        {"/home/hanako/", "/xxxx/xxxxxx/"},
        {"https://hudl.com/team/%E6%9D%B1?id=42", "https://xxxx.xxx/xxxx/字?xx·00"},
    };
    for (const auto& [text, placeholder] : texts) {
        // Checked first, because a text not taken for a location would be masked as ordinary text
        // and lose its extension.
        EXPECT_TRUE(isLocation(QString::fromUtf8(text))) << text;
        EXPECT_EQ(redactedText(QString::fromUtf8(text)), QString::fromUtf8(placeholder)) << text;
    }
    // Digits turn into 0 but the colons stay, so a date in a file name keeps the shape that is
    // matched against a title.
    EXPECT_EQ(redactedUrl(QUrl::fromLocalFile(QStringLiteral("/Users/hanako/2024:04:06 vs A.mp4"))),
              QStringLiteral("file:///Xxxxx/xxxxxx/0000:00:00 xx X.mp4"));
    EXPECT_EQ(redactedUrl(QUrl(QStringLiteral("mailto:hanako@example.com"))),
              QStringLiteral("mailto:xxxxxx@xxxxxxx.xxx"));
}

// Document windows name their files under the user's home folder, as a URL text or as a URL,
// and the names differ from the titles in ways the driver looks past. Redacted, the paths name
// no one, and each replayed title still finds its own document.
TEST_F(RedactedDocuments, StillMatchTheirItems) {
    // The pairs differ in the clip count, in composed against decomposed kana, and in a slash
    // written as a colon, as macOS file names need. Some colons stand in both the title and the
    // name.
    const struct {
        QString title, name;
        bool asUrl;
    } cases[] = {
        {QStringLiteral("Match A（2 クリップ）"), QStringLiteral("Match A (3 clips).mov"), false},
        {QStringLiteral("ガード練習"), QStringLiteral("\u30AB\u3099ード練習.mp4"), true},
        {QStringLiteral("2024/04/06 vs 東海"), QStringLiteral("2024:04:06 vs 東海.mov"), false},
        {QStringLiteral("コロン 10:30 キックオフ"), QStringLiteral("コロン 10:30 キックオフ.mov"),
         true},
        {QStringLiteral("A/B テスト: 前半"), QStringLiteral("A:B テスト: 前半.mp4"), false},
        {QStringLiteral("スラッシュ 1/2"), QStringLiteral("スラッシュ 1:2.mov"), true},
    };
    for (const auto& c : cases) {
        const QUrl file = QUrl::fromLocalFile(QStringLiteral("/Users/hanako/Movies/") + c.name);
        // The two ways a window names its document: a URL value, or a percent-encoded text.
        if (c.asUrl)
            window({{"AXTitle", c.name}, {"AXURL", file}});
        else
            window({{"AXTitle", c.name}, {"AXDocument", file.toString(QUrl::FullyEncoded)}});
    }
    const SCUI live(tree, flag);
    // Every pair must match before redaction, so that a failure after the replay can be laid to
    // the redaction or the replay.
    for (const auto& c : cases)
        ASSERT_TRUE(live.newDocumentFor(c.title, {})) << c.title.toStdString();

    const json file = json::parse(exportTree(tree, app, ExportOptions{}).dump());
    // Decoded first, since a name left in percent-encoded form would not be found by a plain text
    // search.
    const QString text = QUrl::fromPercentEncoding(QByteArray::fromStdString(file.dump()));
    EXPECT_FALSE(text.contains(QStringLiteral("hanako"))) << text.toStdString();
    ax::MemoryTree replayed;
    replayTree(replayed, file);
    const SCUI again(replayed, flag);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        EXPECT_FALSE(text.contains(deletingPathExtension(nfc(c.name))));
        // A replayed row carries the masked title, so that is what the document is looked up by.
        const auto found = again.newDocumentFor(redactedText(c.title), {});
        ASSERT_TRUE(found);
        // The extension is the part of the file name that redaction leaves, so it is what can
        // still be compared with the original.
        EXPECT_EQ(QFileInfo(found->toLocalFile()).suffix(), QFileInfo(c.name).suffix());
    }
}

// Of two quoted texts, one within the other, neither shows once redacted.
TEST(Replay, RedactedReportQuotesNoneOfTheUsersTexts) {
    ConnectionReport report;
    // "Match.mov" is listed first and is also part of "Big Match.mov". Replacing it first
    // everywhere would leave "Big Xxxxx.xxx", with a word of the user's still showing. "Team
    // Library" is listed too, but stays because the driver looks for it.
    report.steps.push_back(
        {QStringLiteral("Team Libraryウィンドウ"),
         false,
         QStringLiteral("「Match.mov」()、「Big Match.mov」()、「Team Library」()"),
         QStringLiteral("…"),
         {QStringLiteral("Match.mov"), QStringLiteral("Big Match.mov"),
          QStringLiteral("Team Library")}});
    EXPECT_EQ(reportJson(report, true).at("steps").at(0).at("found"),
              "「Xxxxx.xxx」()、「Xxx Xxxxx.xxx」()、「Team Library」()");
}

TEST(Replay, ReadsAndActionsAnswerAsTheFileSays) {
    // The three ways a file can describe an attribute without a value are all here: an error
    // object gives its code, null gives "no value", and a key that is left out, such as the
    // subrole, gives "unsupported". The "ref" entry stands for the element with that id.
    const json file = json::parse(R"({
        "sportscode": {"pid": 77},
        "trusted": true,
        "tree": {"id": 0, "role": "AXApplication", "children": [
            {"id": 1, "role": "AXButton", "title": {"error": -25204}, "value": null,
             "enabled": true, "actions": ["AXPress", "AXShowMenu"],
             "actionErrors": {"AXShowMenu": -25206}},
            {"ref": 1}]},
        "detached": [{"id": 2, "role": "AXSheet"}]
    })");
    ax::MemoryTree tree;
    const ax::Element application = replayTree(tree, file);
    EXPECT_EQ(tree.runningApplications(SCUI::bundleID), std::vector<std::int32_t>{77});
    const auto children = std::get<std::vector<ax::Element>>(
        tree.copyAttributeValue(application, "AXChildren").value);
    ASSERT_EQ(children.size(), 2u);
    const ax::Element button = children[0];
    // A reference gives the very same element, not a copy, which is what keeps shared elements and
    // cycles intact in a replay.
    EXPECT_EQ(children[1], button);
    EXPECT_EQ(tree.copyAttributeValue(button, "AXTitle").code, ax::errorCannotComplete);
    EXPECT_EQ(tree.copyAttributeValue(button, "AXValue").code, ax::errorNoValue);
    EXPECT_EQ(tree.copyAttributeValue(button, "AXSubrole").code, ax::errorAttributeUnsupported);
    // A JSON true comes back as the number 1.0, the form in which the tree holds such values.
    EXPECT_EQ(std::get<double>(tree.copyAttributeValue(button, "AXEnabled").value), 1.0);
    QStringList actions;
    EXPECT_EQ(tree.copyActionNames(button, actions), ax::success);
    EXPECT_EQ(actions, (QStringList{"AXPress", "AXShowMenu"}));
    EXPECT_EQ(tree.performAction(button, "AXPress"), ax::success);
    // An action can be listed and still fail when performed; the log below counts the refused one
    // as well.
    EXPECT_EQ(tree.performAction(button, "AXShowMenu"), ax::errorActionUnsupported);
    EXPECT_EQ(tree.actionLog().size(), 2u);

    // A reference to an id that the file does not define is an error, so a damaged file cannot
    // replay as a smaller tree.
    EXPECT_THROW(replayTree(tree, json::parse(R"({"tree": {"id": 0, "children": [{"ref": 9}]}})")),
                 std::runtime_error);
}

// ---- the recorded trees ---------------------------------------------------------------------

QString identifierOf(ax::MemoryTree& tree, const ax::Element& e) {
    // Kept in a variable because the pointer taken from it below points into this value. A missing
    // identifier, or one that is not a text, gives an empty string.
    const ax::Value value = tree.peek(e, "AXIdentifier");
    const auto* id = ax::get<QString>(value);
    return id ? *id : QString();
}

void expectCase(const QString& path) {
    const json file = readJsonFile(path);
    QString expectedPath = path;
    // The expectation of "a.json" is "a.expected.json". Every ".json" in the path is replaced, so
    // the folder names must not contain one.
    expectedPath.replace(QStringLiteral(".json"), QStringLiteral(".expected.json"));
    const json expected = readJsonFile(expectedPath);
    ax::MemoryTree tree;
    replayTree(tree, file);
    FakeFlag flag;
    const SCUI ui(tree, flag);

    const ConnectionReport report = checkConnection(ui);
    const json& check = expected.at("check");
    EXPECT_EQ(report.passed(), check.at("passed").get<bool>()) << report.text().toStdString();
    // Optional: given only where the check is expected to stop, and the step it stops at must be
    // the last in the report.
    if (const auto step = check.find("failedStep"); step != check.end()) {
        ASSERT_FALSE(report.steps.empty());
        EXPECT_EQ(report.steps.back().name.toStdString(), step->get<std::string>());
        for (const json& part : check.value("foundContains", json::array()))
            EXPECT_TRUE(
                report.steps.back().found.contains(QString::fromStdString(part.get<std::string>())))
                << report.steps.back().found.toStdString();
    }

    if (const auto snapshot = expected.find("snapshot"); snapshot != expected.end()) {
        tree.resetCounters();
        const SCUI::Snapshot read = ui.snapshot();
        EXPECT_EQ(read.team.toStdString(), snapshot->at("team").get<std::string>());
        EXPECT_EQ(read.unreadableRows, snapshot->at("unreadableRows").get<int>());
        std::vector<Item> items;
        for (const json& i : snapshot->at("items"))
            items.push_back(
                {QString::fromStdString(i.at("id")), QString::fromStdString(i.at("title")),
                 QString::fromStdString(i.at("date")), QString::fromStdString(i.at("kind"))});
        EXPECT_EQ(shown(itemsOf(read.films)), shown(items));
        // Looked at only together with a snapshot, as the actions are those logged by then. They
        // are compared in order, each element named by its identifier.
        if (const auto actions = expected.find("actions"); actions != expected.end()) {
            std::vector<std::pair<std::string, std::string>> done;
            for (const auto& [element, action] : tree.actionLog())
                done.emplace_back(identifierOf(tree, element).toStdString(), action.toStdString());
            EXPECT_EQ(done, (actions->get<std::vector<std::pair<std::string, std::string>>>()));
        }
    }

    if (const auto progress = expected.find("progress"); progress != expected.end()) {
        const SCUI::Progress p = ui.progress();
        const auto kinds = std::map<std::string, TransferSignal::Kind>{
            {"downloading", TransferSignal::Kind::Downloading},
            {"failed", TransferSignal::Kind::Failed},
            {"waiting", TransferSignal::Kind::Waiting},
            {"completed", TransferSignal::Kind::Completed}};
        // A "progress" entry implies that the sheet exists and has a number as its value. A kind
        // outside the four names above throws and fails the case.
        EXPECT_EQ(classified(p),
                  (Classified{kinds.at(progress->at("kind")), progress->at("value").get<double>(),
                              QString::fromStdString(progress->at("title")), true,
                              progress->at("open").get<bool>()}));
    }
}

TEST(Replay, RecordedTreesGiveTheirExpectations) {
    const QDir folder(QStringLiteral(PELORIN_REPLAY_DIR));
    int trees = 0;
    for (const QString& name : folder.entryList({"*.json"}, QDir::Files, QDir::Name)) {
        // Expectation files also end in ".json", and must not be replayed as trees themselves.
        if (name.endsWith(QLatin1String(".expected.json")))
            continue;
        ++trees;
        SCOPED_TRACE(name.toStdString());
        expectCase(folder.filePath(name));
    }
    // A wrong or empty folder would run no case at all and pass, so a minimum number of trees is
    // required.
    EXPECT_GE(trees, 5);
}

} // namespace
