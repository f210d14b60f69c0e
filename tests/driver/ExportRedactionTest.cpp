// What a redacted export and the connection check's report may quote of the user's texts, on
// the in-memory backend and, built through the macOS backend, on the stand-in of its C interface.
#include "ConnectionCheck.h"
#include "DriverFixture.h"
#include "Redaction.h"
#include "ThroughPlatform.h"
#include "TreeExport.h"

namespace {

using drivertest::text;
using nlohmann::json;
using namespace pelorin;

class ExportRedaction : public drivertest::DriverTest {
protected:
    std::string exported(bool redact) {
        ThroughPlatform port(tree);
        ExportOptions options;
        options.redact = redact;
        return diagnosticFile(SCUI(port.platform(), flag), {}, options).dump();
    }

    ConnectionReport checked() {
        ThroughPlatform port(tree);
        return checkConnection(SCUI(port.platform(), flag));
    }
};

// A backend may give a window's title as its identifier (AT-SPI's description is both): only
// an identifier shaped as a programmer's stays, in the tree and in the check's report alike.
TEST_F(ExportRedaction, AnIdentifierStaysOnlyWhenShapedAsOne) {
    const struct {
        const char* identifier;
        bool kept;
    } cases[] = {
        {"山田太郎監督の戦術分析.mov", false},
        {"Match A", false},
        {"/Users/hanako/vs.mov", false},
        {"vs_東海", false},
        {"Tokai:Meiji", false},
        {"SCDocumentWindow-3", true},
        {"main_window.v2", true},
    };
    for (const auto& c : cases)
        window({{"AXIdentifier", text(c.identifier)}});
    const std::string redacted = exported(true);
    const std::string plain = exported(false);
    const std::string report =
        redactedReport(checked()).text().toStdString(); // fails at the Team Library window
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        EXPECT_EQ(hasIdentifierShape(QString::fromUtf8(c.identifier)), c.kept);
        EXPECT_NE(plain.find(c.identifier), std::string::npos);
        EXPECT_EQ(redacted.find(c.identifier) != std::string::npos, c.kept);
        EXPECT_EQ(report.find(c.identifier) != std::string::npos, c.kept) << report;
    }
}

// Each failing step that quotes what the user wrote (a button's title, a row's identifier, a
// sheet's identifiers) quotes its placeholder once redacted, in the file and on the terminal.
TEST_F(ExportRedaction, TheReportQuotesNoneOfTheUsersTexts) {
    const QString secret = QStringLiteral("山田 監督");
    const QString rowID = QStringLiteral("libraryDataIndicator-") + secret;
    const struct {
        const char* name;
        QString step;
        std::function<void()> build;
    } cases[] = {
        {"a button's title", QStringLiteral("Downloadボタン"),
         [&] {
             row({"Match 1", "2024/05/01", "映像"});
             tree.set(download, "AXTitle", secret);
         }},
        {"a row's identifier", QStringLiteral("行のセルと識別子"),
         [&] {
             const ax::Element r = row({});
             tree.child(r, {{"AXRole", text("AXImage")}, {"AXIdentifier", rowID}});
         }},
        {"a sheet's identifiers", QStringLiteral("進捗画面"),
         [&] {
             row({"Match 1", "2024/05/01", "映像"});
             const ax::Element sheet = tree.node({{"AXRole", text("AXSheet")}});
             tree.child(sheet, {{"AXRole", text("AXStaticText")}, {"AXIdentifier", secret}});
             tree.set(listed.front(), "AXSheets", std::vector<ax::Element>{sheet});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tree.remove(app);
        app = tree.node({{"AXRole", text("AXApplication")}});
        tree.setApplication(812, app);
        listed.clear();
        libraryWindow();
        c.build();
        const ConnectionReport report = checked();
        ASSERT_FALSE(report.passed());
        EXPECT_EQ(report.steps.back().name, c.step) << report.text().toStdString();
        ASSERT_TRUE(report.text().contains(secret)) << report.text().toStdString();
        EXPECT_FALSE(redactedReport(report).text().contains(secret));
        EXPECT_EQ(reportJson(report, true).dump().find(secret.toStdString()), std::string::npos);
        EXPECT_NE(reportJson(report, false).dump().find(secret.toStdString()), std::string::npos);
    }
}

// A saved file keeps its extension only when it is a short word of letters and digits after
// the name: a longer word after the last dot may be part of the title.
TEST(Redaction, OnlyShortExtensionsStay) {
    const std::pair<const char*, const char*> cases[] = {
        {"/Users/hanako/vs 東海.mov", "/Xxxxx/xxxxxx/xx 字字.mov"},
        {"/Users/hanako/Clip.MP4", "/Xxxxx/xxxxxx/Xxxx.MP4"},
        {"/Users/hanako/Set.m4a2b", "/Xxxxx/xxxxxx/Xxx.m4a2b"},
        {"/Users/hanako/Report.Tanaka", "/Xxxxx/xxxxxx/Xxxxxx.Xxxxxx"},
        {"/七夕.Tanabata", "/字字.Xxxxxxxx"},
        {"/.Tanabata", "/.Xxxxxxxx"},
        {"/Users/hanako/.mov", "/Xxxxx/xxxxxx/.xxx"},
        {"/Users/hanako/2024.05", "/Xxxxx/xxxxxx/0000.05"},
    };
    for (const auto& [path, placeholder] : cases)
        EXPECT_EQ(redactedText(QString::fromUtf8(path)), QString::fromUtf8(placeholder)) << path;
}

} // namespace
