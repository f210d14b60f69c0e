#include "FeedFixture.h"
#include "TlsServer.h"

#include <QSignalSpy>

namespace pelorin::test {
namespace {

using namespace std::chrono_literals;
using Mode = TlsServer::Mode;

// The updater over HTTPS against a local server, trusting nothing but the test's own
// certificate authority. Time limits are generous, so that a busy machine never trips them;
// a case about one limit makes that one short, costing a fraction of a second.
class HttpsUpdateTest : public FeedFixture {
protected:
    HttpsUpdateTest() {
        settings.feed = server.url("/appcast.xml").toString();
        settings.certificateAuthorities = TlsServer::authority();
        generousLimits();
    }

    void generousLimits() {
        settings.inactivityTimeout = 20s;
        settings.feedTimeLimit = 30s;
        settings.fileTimeLimit = 30s;
    }
    void shortInactivity() { settings.inactivityTimeout = 1s; }
    void shortTimeLimits() {
        settings.feedTimeLimit = 1s;
        settings.fileTimeLimit = 1s;
    }

    // The feed, its signature and each release's file, served whole.
    void serve(std::vector<Release> releases) {
        for (const Release& r : releases)
            server.route("/" + r.fileName(), r.content);
        const QByteArray xml = feedText(std::move(releases));
        server.route("/appcast.xml", xml);
        server.route("/appcast.xml.sig", feedSignature(xml));
    }

    TlsServer server;
};

TEST_F(HttpsUpdateTest, UpdateOverHttpsIsInstalled) {
    serve({{"0.3.0", "program 0.3.0"}});
    startUpdater();

    updater->check();
    ASSERT_TRUE(waitUntilIdle());

    EXPECT_EQ(prompts.shown(), QStringList{"offer 0.3.0 不具合を修正しました。"});
    EXPECT_EQ(readFile(program), "program 0.3.0");
    EXPECT_EQ(relaunched, QStringList{program});
}

TEST_F(HttpsUpdateTest, HostileServersAreRefusedAndTheCheckEnds) {
    const QByteArray content = "program 0.3.0";
    const QString elsewhere = server.url("/elsewhere").toString();
    const QString plain = QString(elsewhere).replace("https:", "http:");
    const auto release = [&](QString url = {}) {
        return Release("0.3.0", content, {}, Release::signedMark, std::move(url));
    };
    const Hostile cases[] = {
        {"server stalls after the feed's headers",
         [&] {
             shortInactivity();
             server.route("/appcast.xml", Mode::StallAfterHeaders);
         },
         "更新情報の取得が途中で止まったため、中止しました。"},
        {"endless feed", [&] { server.route("/appcast.xml", Mode::Endless); },
         "更新情報が大きすぎるため、取得を中止しました。"},
        {"feed trickles in",
         [&] {
             shortTimeLimits();
             server.route("/appcast.xml", Mode::Trickle);
         },
         "更新情報の取得に時間がかかりすぎたため、中止しました。"},
        {"feed redirected to plain http",
         [&] { server.redirect("/appcast.xml", plain.toLatin1()); },
         "この場所からは更新情報を取得しません：" + plain},
        {"server stalls after the file's headers",
         [&] {
             shortInactivity();
             serve({release()});
             server.route("/Pelorin-0.3.0", Mode::StallAfterHeaders);
         },
         "更新ファイルの取得が途中で止まったため、中止しました。"},
        {"endless file",
         [&] {
             serve({release()});
             server.route("/Pelorin-0.3.0", Mode::Endless);
         },
         "更新ファイルが更新情報の大きさを超えたため、取得を中止しました。"},
        {"file trickles in",
         [&] {
             shortTimeLimits();
             serve({{"0.3.0", QByteArray(4096, 'p')}});
             server.route("/Pelorin-0.3.0", Mode::Trickle);
         },
         "更新ファイルの取得に時間がかかりすぎたため、中止しました。"},
        {"file redirected to plain http",
         [&] {
             serve({release()});
             server.redirect("/Pelorin-0.3.0", plain.toLatin1());
         },
         "この場所からは更新ファイルを取得しません：" + plain},
        {"file redirected to a local file",
         [&] {
             serve({release()});
             server.redirect("/Pelorin-0.3.0", "file:///dev/zero");
         },
         "更新ファイルを取得できません："},
        {"https feed naming a local file", [&] { serve({release("file:///dev/zero")}); },
         "この場所からは更新ファイルを取得しません：file:///dev/zero"},
        {"https feed naming plain http", [&] { serve({release(plain)}); },
         "この場所からは更新ファイルを取得しません：" + plain},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        generousLimits();
        c.arrange();
        startUpdater();
        QSignalSpy installingChanges(updater.get(), &AppUpdater::installingChanged);

        updater->check();
        ASSERT_TRUE(waitUntilIdle()) << "the session ends, so checks are possible again";

        EXPECT_TRUE(c.told(prompts.shown())) << prompts.shown().join('\n').toStdString();
        EXPECT_EQ(installingChanges.count(), 1) << "only the install-aborted hook";
        EXPECT_EQ(readFile(program), installedProgram);
        EXPECT_EQ(stagedFiles(), QStringList());
        EXPECT_TRUE(relaunched.isEmpty());
    }
    // Refused the moment the bodies outgrew their limits, not after 400 MB.
    EXPECT_LT(server.endlessBytesSent(), 64 * 1024 * 1024);
}

TEST_F(HttpsUpdateTest, ServerOutsideTheTrustedAuthoritiesIsRefused) {
    serve({{"0.3.0", "program 0.3.0"}});
    settings.certificateAuthorities.clear();
    startUpdater();

    updater->check();
    ASSERT_TRUE(waitUntilIdle());

    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_TRUE(prompts.shown()[0].startsWith("error 更新情報を取得できません："))
        << prompts.shown()[0].toStdString();
    EXPECT_EQ(readFile(program), installedProgram);
}

} // namespace
} // namespace pelorin::test
