// A server or a cache that serves an older, still valid feed must not hide a release the
// program has already seen: the newest signed expiry seen is kept with the settings.
#include "FeedFixture.h"

namespace pelorin::test {
namespace {

class FeedFreeze : public FeedFixture {
protected:
    // Publishes the releases in a feed whose signature expires `days` from now.
    void publishExpiring(std::vector<Release> releases, int days) {
        const QByteArray xml = feedText(std::move(releases));
        writeFile(feedPath(), xml);
        writeFile(feedPath() + ".sig", keys.signFeed(xml, clock.now() + std::chrono::days(days)));
    }

    // Checks with a freshly started updater, as after a restart; what the user was shown.
    QString check() {
        prompts.clear();
        startUpdater();
        updater->check();
        EXPECT_TRUE(waitUntilIdle());
        return prompts.shown().value(prompts.shown().size() - 1);
    }

    const QString frozen = "以前に受け取ったものより古い更新情報のため、使用しません（有効期限 ";
};

TEST_F(FeedFreeze, AnOlderFeedIsRefusedAnEqualOneAcceptedAndAForgottenOneTrusted) {
    prompts.setAnswer(update::HeadlessPrompts::Choice::Later);
    const std::vector<Release> withRelease{{"0.3.0", "program 0.3.0"}};

    publishExpiring(withRelease, 30);
    EXPECT_EQ(check(), "offer 0.3.0 不具合を修正しました。");

    // The same feed, fetched again: nothing went back.
    EXPECT_EQ(check(), "offer 0.3.0 不具合を修正しました。");

    // An older feed, still valid, that knows no release: it would hide 0.3.0.
    publishExpiring({}, 29);
    EXPECT_TRUE(check().startsWith("error " + frozen)) << prompts.shown().join('\n').toStdString();
    EXPECT_EQ(readFile(program), installedProgram);

    // A newer feed is read again, and becomes the one to beat.
    publishExpiring({}, 31);
    EXPECT_EQ(check(), "up to date 0.2.0");
    publishExpiring(withRelease, 30);
    EXPECT_TRUE(check().startsWith("error " + frozen));

    // With the settings file removed nothing is remembered: the feed is trusted as a first one.
    updater.reset();
    ASSERT_TRUE(QFile::remove(settings.settingsFile));
    EXPECT_EQ(check(), "offer 0.3.0 不具合を修正しました。");
    publishExpiring({}, 29);
    EXPECT_TRUE(check().startsWith("error " + frozen));
}

} // namespace
} // namespace pelorin::test
