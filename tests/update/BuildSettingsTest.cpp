#include "AppUpdater.h"
#include "BuildNotice.h"
#include "FeedSettings.h"
#include "HeadlessPrompts.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pelorin::test {
namespace {

// The program's own updater reads its feed and key from the build: a build with them starts,
// a build configured without them (a release build not given them) shows why not. Each build
// is held to the outcome its configuration calls for.
TEST(BuildSettingsTest, DefaultUpdaterStartsFromTheBuildSettings) {
#if defined(__APPLE__)
    GTEST_SKIP() << "the Mac's updater is Sparkle's, which needs the application bundle "
                    "(its answers: SparkleUpdaterTest)";
#endif
    update::HeadlessPrompts prompts;
    AppUpdater updater(prompts);
    updater.start(nullptr);
    QCoreApplication::processEvents();

    const QString version = QStringLiteral(PELORIN_CONFIGURED_VERSION);
    const QString feed = QStringLiteral(PELORIN_CONFIGURED_FEED);
    const QString key = QStringLiteral(PELORIN_CONFIGURED_KEY).trimmed();
    const update::FeedSettings built = update::FeedSettings::fromBuild();
    EXPECT_EQ(built.version, version);
    EXPECT_EQ(built.feed, feed);
    EXPECT_EQ(built.publicKey.trimmed(), key);

    const QString error =
        feed.isEmpty() ? u"更新の初期化に失敗しました：更新情報のアドレスが設定されていません。"_s
        : key.isEmpty() ? u"更新の初期化に失敗しました：更新の公開鍵が設定されていません。"_s
                        : QString();
    EXPECT_EQ(updater.configurationError(), error);
    EXPECT_EQ(updater.canCheck(), error.isEmpty());

    const QString developmentKey =
        readFile(PELORIN_REPOSITORY_UPDATES "/development-key.pub").trimmed();
    // The development build reads the repository's own signed feed and finds itself current.
    if (key == developmentKey &&
        feed == QUrl::fromLocalFile(PELORIN_REPOSITORY_UPDATES "/appcast.xml").toString()) {
        updater.check();
        EXPECT_EQ(prompts.shown(), QStringList{"up to date " + version});
    }
}

// The About text's notice: a build that is not to be handed out says so.
TEST(BuildSettingsTest, TheNoticeTellsADevelopmentBuild) {
    const QString feed = QStringLiteral(PELORIN_CONFIGURED_FEED).trimmed();
    const QString key = QStringLiteral(PELORIN_CONFIGURED_KEY).trimmed();
#if defined(__APPLE__)
    EXPECT_EQ(update::buildNotice(),
              feed.isEmpty() || key.isEmpty()
                  ? u"この版には更新の設定がありません（配布用ではありません）。"_s
                  : QString());
#else
    const QString developmentKey =
        readFile(PELORIN_REPOSITORY_UPDATES "/development-key.pub").trimmed();
    EXPECT_EQ(update::buildNotice(),
              key == developmentKey
                  ? u"この版は開発用の鍵で更新を確認します（配布用ではありません）。"_s
                  : QString());
    Q_UNUSED(feed);
#endif
}

} // namespace
} // namespace pelorin::test
