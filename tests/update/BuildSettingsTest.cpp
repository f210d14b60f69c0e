#include "AppUpdater.h"
#include "FeedSettings.h"
#include "HeadlessPrompts.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace pelorin::test {
namespace {

// The program's own updater reads its feed and key from the build: a build with them starts,
// a build configured without them (a release build not given them) shows why not, and a
// build with the development key says so.
TEST(BuildSettingsTest, DefaultUpdaterStartsFromTheBuildSettings) {
    update::HeadlessPrompts prompts;
    AppUpdater updater(prompts);
    updater.start(nullptr);
    QCoreApplication::processEvents();

    const update::FeedSettings built = update::FeedSettings::fromBuild();
    EXPECT_EQ(built.version, "0.2.0");
    if (built.feed.isEmpty()) {
        EXPECT_EQ(updater.configurationError(),
                  "更新の初期化に失敗しました：更新情報のアドレスが設定されていません。");
        EXPECT_FALSE(updater.canCheck());
    } else if (built.publicKey.isEmpty()) {
        EXPECT_EQ(updater.configurationError(),
                  "更新の初期化に失敗しました：更新の公開鍵が設定されていません。");
    } else {
        EXPECT_EQ(updater.configurationError(), "");
        EXPECT_TRUE(updater.canCheck());
    }
    const QString developmentKey =
        readFile(PELORIN_REPOSITORY_UPDATES "/development-key.pub").trimmed();
    EXPECT_EQ(update::FeedSettings::buildNotice().isEmpty(), built.publicKey != developmentKey);
    // The development build reads the repository's own signed feed and finds itself current.
    if (built.publicKey == developmentKey &&
        built.feed == QUrl::fromLocalFile(PELORIN_REPOSITORY_UPDATES "/appcast.xml").toString()) {
        updater.check();
        EXPECT_EQ(prompts.shown(), QStringList{"up to date 0.2.0"});
    }
}

} // namespace
} // namespace pelorin::test
