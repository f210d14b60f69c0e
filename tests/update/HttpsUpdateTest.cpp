#include "FeedFixture.h"
#include "TlsServer.h"

#include <QSignalSpy>
#include <iostream>

namespace pelorin::test {
namespace {

using namespace std::chrono_literals;
using Mode = TlsServer::Mode;

// This process's resident memory in KiB, as /proc reports it now ("VmRSS") or at its peak
// ("VmHWM"); -1 where there is no such report.
qint64 residentKiB(const QByteArray& field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ')[0].toLongLong();
    return -1;
}

// Makes the peak resident figure start again from the current one.
void resetPeakResident() {
    QFile clear("/proc/self/clear_refs");
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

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
        settings.headTimeout = 20s;
        settings.inactivityTimeout = 20s;
        settings.feedTimeLimit = 30s;
        settings.fileTimeLimit = 30s;
    }
    void shortInactivity() { settings.inactivityTimeout = 1s; }
    void shortHeadDeadline() { settings.headTimeout = 1s; }
    void shortTimeLimits() {
        settings.feedTimeLimit = 1s;
        settings.fileTimeLimit = 1s;
    }

    // The feed, its signature and each release's file, served whole by `at`.
    void serve(std::vector<Release> releases, TlsServer& at) {
        for (const Release& r : releases)
            at.route("/" + r.fileName(), r.content);
        const QByteArray xml = feedText(std::move(releases));
        at.route("/appcast.xml", xml);
        at.route("/appcast.xml.sig", feedSignature(xml));
    }
    void serve(std::vector<Release> releases) { serve(std::move(releases), server); }

    // A check whose feed cannot be fetched: one error told, nothing installed or relaunched.
    void checkAndExpectTheFeedRefused() {
        startUpdater();
        updater->check();
        ASSERT_TRUE(waitUntilIdle());
        ASSERT_EQ(prompts.shown().size(), 1);
        EXPECT_TRUE(prompts.shown()[0].startsWith("error 更新情報を取得できません："))
            << prompts.shown()[0].toStdString();
        EXPECT_EQ(readFile(program), installedProgram);
        EXPECT_TRUE(relaunched.isEmpty());
    }

    TlsServer server;
};

TEST_F(HttpsUpdateTest, UpdateOverHttpsIsInstalled) {
    serve({{"0.3.0", "program 0.3.0"}});
    // Up to two redirects are followed, relative ones included.
    server.route("/moved/Pelorin-0.3.0", "program 0.3.0");
    server.redirect("/Pelorin-0.3.0", "/first");
    server.redirect("/first", server.url("/moved/Pelorin-0.3.0").toEncoded());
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
         "この場所からは更新ファイルを取得しません：file:///dev/zero"},
        // Answers that are not a success.
        {"feed not found", [&] { server.status("/appcast.xml", "404 Not Found"); },
         "更新情報を取得できません：サーバーが HTTP 404 を返しました。"},
        {"feed behind a login", [&] { server.status("/appcast.xml", "401 Unauthorized"); },
         "更新情報を取得できません：サーバーが HTTP 401 を返しました。"},
        {"file server fails",
         [&] {
             serve({release()});
             server.status("/Pelorin-0.3.0", "500 Internal Server Error");
         },
         "更新ファイルを取得できません：サーバーが HTTP 500 を返しました。"},
        {"feed redirected three times",
         [&] {
             serve({release()});
             server.redirect("/appcast.xml", "/r1");
             server.redirect("/r1", "/r2");
             server.redirect("/r2", "/r3");
             server.route("/r3", feedText({release()}));
         },
         "更新情報を取得できません：リダイレクトが多すぎます。"},
        // Heads that never end, and compressed bodies that never end.
        {"endless header line", [&] { server.route("/appcast.xml", Mode::EndlessHeaderLine); },
         "更新情報を取得できません：サーバーの応答のヘッダーが大きすぎます。"},
        {"endless headers",
         [&] {
             serve({release()});
             server.route("/Pelorin-0.3.0", Mode::EndlessHeaders);
         },
         "更新ファイルを取得できません：サーバーの応答のヘッダーが大きすぎます。"},
        {"endless chunk-size line", [&] { server.route("/appcast.xml", Mode::EndlessChunkSize); },
         "更新情報を取得できません：サーバーの応答が正しくありません。"},
        {"feed's head trickles in",
         [&] {
             shortHeadDeadline();
             server.route("/appcast.xml", Mode::TrickledHead);
         },
         "更新情報のサーバーが時間内に応答しなかったため、中止しました。"},
        {"endless gzip feed", [&] { server.route("/appcast.xml", Mode::EndlessGzip); },
         "更新情報を取得できません：圧縮された応答には対応していません。"},
        {"endless deflate file",
         [&] {
             serve({release()});
             server.route("/Pelorin-0.3.0", Mode::EndlessDeflate);
         },
         "更新ファイルを取得できません：圧縮された応答には対応していません。"},
        {"https feed naming a local file", [&] { serve({release("file:///dev/zero")}); },
         "この場所からは更新ファイルを取得しません：file:///dev/zero"},
        {"https feed naming plain http", [&] { serve({release(plain)}); },
         "この場所からは更新ファイルを取得しません：" + plain},
    };
    std::pair<qint64, const char*> worst{0, ""}; // peak resident growth in KiB, and its row
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        generousLimits();
        c.arrange();
        startUpdater();
        QSignalSpy installingChanges(updater.get(), &AppUpdater::installingChanged);
        resetPeakResident();
        const qint64 before = residentKiB("VmRSS");

        updater->check();
        ASSERT_TRUE(waitUntilIdle()) << "the session ends, so checks are possible again";
        worst = std::max(worst, {residentKiB("VmHWM") - before, c.name});

        EXPECT_TRUE(c.told(prompts.shown())) << prompts.shown().join('\n').toStdString();
        EXPECT_EQ(installingChanges.count(), 1) << "only the install-aborted hook";
        EXPECT_EQ(readFile(program), installedProgram);
        EXPECT_EQ(stagedFiles(), QStringList());
        EXPECT_TRUE(relaunched.isEmpty());
    }
    // Refused the moment the bodies and heads outgrew their limits, not after 400 MB.
    EXPECT_LT(server.endlessBytesSent(), 64 * 1024 * 1024);
    // A figure to read, not a limit to test: it depends on the machine.
    std::cout << "Peak resident growth of the worst row: " << worst.first << " KiB ("
              << worst.second << ")\n";
    RecordProperty("worstPeakResidentGrowthKiB", std::to_string(worst.first));
}

TEST_F(HttpsUpdateTest, ServerOutsideTheTrustedAuthoritiesIsRefused) {
    serve({{"0.3.0", "program 0.3.0"}});
    settings.certificateAuthorities.clear();
    checkAndExpectTheFeedRefused();
}

// The trusted certificate names localhost and 127.0.0.1; the same server reached at ::1 is
// some other host as far as the certificate says.
TEST_F(HttpsUpdateTest, TrustedCertificateForAnotherHostIsRefused) {
    if (QTcpServer probe; !probe.listen(QHostAddress::LocalHostIPv6))
        GTEST_SKIP() << "this machine has no IPv6 loopback";
    TlsServer elsewhere{QHostAddress(QHostAddress::LocalHostIPv6)};
    serve({{"0.3.0", "program 0.3.0"}}, elsewhere);
    settings.feed = elsewhere.url("/appcast.xml").toString();
    checkAndExpectTheFeedRefused();
}

} // namespace
} // namespace pelorin::test
