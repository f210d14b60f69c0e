// The diagnostics across the bus: what a redacted export shows of a window's title (AT-SPI
// gives it as the window's description, which the backend also reads as its identifier), and
// what the check and the export make of an application that has stopped answering.
#include "AtSpiSession.h"
#include "ConnectionCheck.h"
#include "ExtensionHider.h"
#include "RemoteSimulator.h"
#include "Sportscode.h"
#include "TreeExport.h"
#include "TreeReplay.h"
#include "atspi/AtSpiPlatform.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using nlohmann::json;
using namespace pelorin;

class AtSpiDiagnostics : public ::testing::Test {
protected:
    void SetUp() override {
        if (const QString missing = session.start(); !missing.isEmpty())
            GTEST_SKIP() << "AT-SPI session unavailable: " << missing.toStdString();
        platform.promptForTrust();
        app = std::make_unique<RemoteSimulator>(session, platform, downloads.path());
        ASSERT_EQ(app->start(), QString());
    }

    AtSpiSession session;
    ax::AtSpiPlatform platform;
    QTemporaryDir downloads;
    std::unique_ptr<RemoteSimulator> app;
    XattrExtensionFlag flag;
};

TEST_F(AtSpiDiagnostics, AtSpiWindowTitleShowsNowhereRedacted) {
    const QString title = QStringLiteral("山田太郎監督の戦術分析.mov");
    ASSERT_EQ(app->command(QStringLiteral("window-open\t") + title), QString());
    const SCUI ui(platform, flag);
    ExportOptions options;
    const std::string plain = [&] {
        ExportOptions unredacted;
        unredacted.redact = false;
        return diagnosticFile(ui, {}, unredacted).dump();
    }();
    ASSERT_NE(plain.find(title.toStdString()), std::string::npos);
    // Qt 6.4 also gives a window's title as its description, which the port reads as its
    // identifier; later Qt versions do not.
    const bool titleAsIdentifier =
        plain.find("\"identifier\":\"" + title.toStdString()) != std::string::npos;
    const std::string redacted = diagnosticFile(ui, {}, options).dump();
    EXPECT_EQ(redacted.find(title.toStdString()), std::string::npos);
    EXPECT_EQ(redacted.find("山田"), std::string::npos);
    if (titleAsIdentifier) {
        EXPECT_NE(redacted.find("\"identifier\":\"字字字字字字あ字字字字.xxx\""), std::string::npos)
            << redacted.substr(0, 4000);
    }
}

} // namespace

namespace {

// Stopped (SIGSTOP), the application is told as not answering, not as not running: by a
// backend that asks it for the first time (as the terminal does) and by one that knew it. Its
// export ends within the bound plus one time-out, naming the bound.
TEST_F(AtSpiDiagnostics, AtSpiStoppedApplicationIsToldAsNotAnswering) {
    const QString advice = notAnswering().description();
    app->pause();
    for (const bool fresh : {true, false}) {
        SCOPED_TRACE(fresh ? "asked for the first time" : "known before");
        ax::AtSpiPlatform other;
        other.promptForTrust();
        ax::AtSpiPlatform& used = fresh ? other : platform;
        const ConnectionReport report = checkConnection(SCUI(used, flag));
        ASSERT_FALSE(report.passed());
        EXPECT_EQ(report.steps.back().name,
                  fresh ? QStringLiteral("Sportscodeの起動") : QStringLiteral("Sportscodeの応答"))
            << report.text().toStdString();
        EXPECT_EQ(report.steps.back().advice, advice) << report.text().toStdString();
        EXPECT_TRUE(report.steps.back().found.contains(QStringLiteral("応答")))
            << report.text().toStdString();
        if (fresh)
            continue;
        ExportOptions options;
        options.bounds.seconds = 0.5;
        QElapsedTimer timer;
        timer.start();
        const json tree = exportTree(used, SCUI(used, flag).app(), options);
        const double seconds = double(timer.elapsed()) / 1000;
        EXPECT_EQ(tree.at("truncated"), "seconds");
        // The time-out is 2 s; the last request may take all of it, plus the bus's slack.
        EXPECT_LT(seconds, options.bounds.seconds + 2 + 0.5) << seconds;
        ax::MemoryTree replayed;
        EXPECT_NO_THROW(replayTree(replayed, json::parse(tree.dump())));
    }
    app->resume();
}

} // namespace
