#include "FeedController.h"
#include "HeadlessPrompts.h"
#include "ModelFixture.h"
#include "TestFiles.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <sodium.h>

namespace pelorin::test {
namespace {

using update::FeedController;
using update::FeedSettings;
using update::FeedUpdater;
using update::HeadlessPrompts;

// An Ed25519 key pair made for one test.
struct KeyPair {
    KeyPair() {
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(pub, secret);
    }
    QString publicBase64() const {
        return QByteArray(reinterpret_cast<const char*>(pub), sizeof pub).toBase64();
    }
    QString sign(const QByteArray& data) const {
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr,
                             reinterpret_cast<const unsigned char*>(data.constData()),
                             static_cast<unsigned long long>(data.size()), secret);
        return QByteArray(reinterpret_cast<const char*>(signature), sizeof signature).toBase64();
    }
    unsigned char pub[crypto_sign_PUBLICKEYBYTES];
    unsigned char secret[crypto_sign_SECRETKEYBYTES];
};

// One release in the test's feed; its file is written next to the feed.
struct Release {
    static inline const QString signedMark = QStringLiteral("(signed)");

    Release(QString version_, QByteArray content_,
            QString notes_ = QStringLiteral("不具合を修正しました。"),
            QString signature_ = signedMark, QString url_ = {}, qint64 length_ = -1)
        : version(std::move(version_))
        , content(std::move(content_))
        , notes(std::move(notes_))
        , signature(std::move(signature_))
        , url(std::move(url_))
        , length(length_) {}

    QString version;
    QByteArray content;
    QString notes;
    QString signature; // signedMark: signed with the test's key
    QString url;       // empty: the file next to the feed
    qint64 length;     // -1: the content's size
};

const QByteArray installedProgram = "program 0.2.0";

class FeedUpdaterTest : public ModelFixture {
protected:
    FeedUpdaterTest() {
        QDir(folder.path()).mkpath("bin");
        QDir(folder.path()).mkpath("feed");
        program = folder.filePath("bin/pelorin");
        writeFile(program, installedProgram);
        settings.feed = QUrl::fromLocalFile(folder.filePath("feed/appcast.xml")).toString();
        settings.publicKey = keys.publicBase64();
        settings.version = "0.2.0";
        settings.program = program;
        settings.settingsFile = folder.filePath("updates.ini");
        settings.relaunch = [this](const QString& p) {
            relaunched << p;
            return relaunchWorks;
        };
        settings.clock = &clock;
        makeModel();
    }

    // The updater as the program makes it, started with the model.
    void startUpdater() {
        updater = std::make_unique<TestUpdater>(prompts, [this](update::UpdaterDelegate& d) {
            auto controller = std::make_unique<FeedController>(settings, d, prompts);
            feed = &controller->feedUpdater();
            return controller;
        });
        updater->start(model.get());
        QCoreApplication::processEvents();
    }

    void publish(std::vector<Release> releases) {
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                         "<rss version=\"2.0\" xmlns:pelorin=\"urn:pelorin:update\">"
                         "<channel><title>Pelorin</title>\n";
        for (Release& r : releases) {
            const QString name = "Pelorin-" + r.version;
            writeFile(folder.filePath("feed/" + name), r.content);
            if (r.signature == Release::signedMark)
                r.signature = keys.sign(r.content);
            xml += QStringLiteral("<item><title>Pelorin %1</title>"
                                  "<pelorin:version>%1</pelorin:version>"
                                  "<pelorin:shortVersion>%1</pelorin:shortVersion>"
                                  "<description>%2</description>"
                                  "<enclosure url=\"%3\" length=\"%4\" type=\"application/"
                                  "octet-stream\" pelorin:signature=\"%5\"/></item>\n")
                       .arg(r.version, r.notes, r.url.isEmpty() ? name : r.url)
                       .arg(r.length < 0 ? r.content.size() : r.length)
                       .arg(r.signature)
                       .toUtf8();
        }
        writeFile(folder.filePath("feed/appcast.xml"), xml + "</channel></rss>\n");
    }

    QString staged() const { return program + ".staged"; }

    KeyPair keys;
    QString program;
    FeedSettings settings;
    HeadlessPrompts prompts{HeadlessPrompts::Choice::Install};
    QStringList relaunched;
    bool relaunchWorks = true;
    std::unique_ptr<TestUpdater> updater;
    FeedUpdater* feed = nullptr;
};

TEST_F(FeedUpdaterTest, RepositoryFeedAndKeyAnswerUpToDate) {
    settings.feed = QUrl::fromLocalFile(PELORIN_REPOSITORY_UPDATES "/appcast.xml").toString();
    settings.publicKey = readFile(PELORIN_REPOSITORY_UPDATES "/release-key.pub").trimmed();
    startUpdater();
    ASSERT_EQ(updater->configurationError(), "");
    ASSERT_TRUE(updater->canCheck());

    updater->check();

    EXPECT_EQ(prompts.shown(), QStringList{"up to date 0.2.0"});
    QCoreApplication::processEvents();
    EXPECT_TRUE(updater->canCheck());
}

TEST_F(FeedUpdaterTest, OlderAndEqualVersionsAreNeverOffered) {
    publish({{"0.1.9", "program 0.1.9"}, {"0.2.0", "program 0.2.0 again"}});
    startUpdater();

    updater->check();

    EXPECT_EQ(prompts.shown(), QStringList{"up to date 0.2.0"});
    EXPECT_EQ(readFile(program), installedProgram);
    EXPECT_FALSE(QFile::exists(staged()));
}

TEST_F(FeedUpdaterTest, NewestVersionIsVerifiedInstalledAndRelaunched) {
    publish({{"0.3.0", "program 0.3.0"}, {"0.10.1", "program 0.10.1", "新しい版です。"}});
    startUpdater();

    updater->check();

    EXPECT_EQ(prompts.shown(), QStringList{"offer 0.10.1 新しい版です。"});
    EXPECT_EQ(readFile(program), "program 0.10.1");
    EXPECT_TRUE(QFileInfo(program).isExecutable());
    EXPECT_FALSE(QFile::exists(staged()));
    EXPECT_EQ(relaunched, QStringList{program});
    EXPECT_TRUE(updater->installing());
    EXPECT_TRUE(listSaved()) << "the list is saved before relaunching";
}

TEST_F(FeedUpdaterTest, FailedRelaunchIsReportedAndEndsTheInstall) {
    publish({{"0.3.0", "program 0.3.0"}});
    relaunchWorks = false;
    startUpdater();

    updater->check();

    EXPECT_EQ(readFile(program), "program 0.3.0");
    EXPECT_EQ(prompts.shown().last(),
              "error 更新をインストールしましたが、新しい版を起動できませんでした。"
              "プログラムを起動し直してください。");
    EXPECT_FALSE(updater->installing()) << "loading and runs are not held back for nothing";
}

// The release workflow: a key pair and a signature made by the signing tool.
TEST_F(FeedUpdaterTest, FilesSignedWithTheSigningToolAreInstalled) {
    const auto tool = [](const QStringList& arguments) {
        QProcess process;
        process.start(PELORIN_UPDATE_SIGN, arguments);
        EXPECT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    };
    const QString secret = folder.filePath("secret.key");
    settings.publicKey = tool({"keygen", secret});
    const QByteArray content = "program 0.3.0";
    writeFile(folder.filePath("signed"), content);
    const QString attributes = tool({"sign", secret, folder.filePath("signed")});
    const auto match =
        QRegularExpression(R"re(^length="(\d+)" pelorin:signature="([^"]+)"$)re").match(attributes);
    ASSERT_TRUE(match.hasMatch()) << attributes.toStdString();
    publish({{"0.3.0", content, "notes", match.captured(2), {}, match.captured(1).toLongLong()}});
    startUpdater();

    updater->check();

    EXPECT_EQ(readFile(program), content);
}

TEST_F(FeedUpdaterTest, LaterLeavesEverythingAsItWas) {
    publish({{"0.3.0", "program 0.3.0"}});
    prompts.setAnswer(HeadlessPrompts::Choice::Later);
    startUpdater();

    updater->check();
    QCoreApplication::processEvents();

    EXPECT_EQ(prompts.shown(), QStringList{"offer 0.3.0 不具合を修正しました。"});
    EXPECT_EQ(readFile(program), installedProgram);
    EXPECT_FALSE(QFile::exists(staged()));
    EXPECT_FALSE(updater->installing());
    EXPECT_TRUE(updater->canCheck());
}

TEST_F(FeedUpdaterTest, RelaunchDeclinedWhileLoadingKeepsTheUpdateStagedUntilQuit) {
    publish({{"0.3.0", "program 0.3.0"}});
    prompts.whileOffered([this] { model->load(); }); // the user starts a load meanwhile
    startUpdater();

    updater->check();

    ASSERT_TRUE(model->loading());
    EXPECT_EQ(prompts.shown().last(), "alert 処理が終わってから更新してください / "
                                      "ダウンロードの完了後に、もう一度更新を実行してください。");
    EXPECT_EQ(readFile(program), installedProgram);
    EXPECT_EQ(readFile(staged()), "program 0.3.0");
    EXPECT_TRUE(relaunched.isEmpty());
    EXPECT_TRUE(updater->installing());

    feed->installPendingUpdate(); // as the program quits
    EXPECT_EQ(readFile(program), "program 0.3.0");
    EXPECT_FALSE(QFile::exists(staged()));
    EXPECT_TRUE(relaunched.isEmpty());
}

struct BadRelease {
    const char* name;
    Release release;
    QString error;
};

TEST_F(FeedUpdaterTest, UnverifiedFilesAreRefusedBeforeAnythingIsReplaced) {
    KeyPair otherKeys;
    const QByteArray content = "program 0.3.0";
    const BadRelease cases[] = {
        {"tampered",
         {"0.3.0", content + "!", {}, keys.sign(content)},
         "更新ファイルの署名が正しくありません。"},
        {"signed by another key",
         {"0.3.0", content, {}, otherKeys.sign(content)},
         "更新ファイルの署名が正しくありません。"},
        {"missing signature", {"0.3.0", content, {}, ""}, "更新ファイルに署名がありません。"},
        {"garbled signature",
         {"0.3.0", content, {}, "not base64!"},
         "更新ファイルの署名が正しくありません。"},
        {"wrong length",
         {"0.3.0", content, {}, Release::signedMark, {}, content.size() + 1},
         "更新ファイルの大きさが更新情報と一致しません。"},
        {"plain http",
         {"0.3.0", content, {}, Release::signedMark, "http://example.com/Pelorin-0.3.0"},
         "この場所からは更新を取得しません：http://example.com/Pelorin-0.3.0"},
    };
    for (const BadRelease& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        publish({c.release});
        startUpdater();
        QSignalSpy installingChanges(updater.get(), &AppUpdater::installingChanged);

        updater->check();

        EXPECT_EQ(prompts.shown().last(), "error " + c.error);
        EXPECT_EQ(installingChanges.count(), 1) << "only the install-aborted hook";
        EXPECT_FALSE(updater->installing());
        EXPECT_EQ(readFile(program), installedProgram);
        EXPECT_FALSE(QFile::exists(staged()));
        EXPECT_TRUE(relaunched.isEmpty());
    }
}

TEST_F(FeedUpdaterTest, ChecksAreRefusedQuietlyWhileBusy) {
    publish({{"0.3.0", "program 0.3.0"}});
    startUpdater();
    startLoading();

    updater->check();
    feed->checkForUpdates(update::CheckKind::UserInitiated); // the framework asks the hook
    feed->checkForUpdates(update::CheckKind::Scheduled);

    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_EQ(readFile(program), installedProgram);
    EXPECT_FALSE(QFile::exists(staged()));
}

struct BadSettings {
    const char* name;
    QString feed;
    QString key;
    QString description;
};

TEST_F(FeedUpdaterTest, StartFailsOnMissingOrMalformedSettings) {
    const QString goodFeed = settings.feed;
    const QString goodKey = settings.publicKey;
    const BadSettings cases[] = {
        {"no feed", "", goodKey, "更新情報のアドレスが設定されていません。"},
        {"relative path", "update/appcast.xml", goodKey,
         "更新情報のアドレスが正しくありません（https: または file: のみ）：update/appcast.xml"},
        {"relative file", "file:update/appcast.xml", goodKey,
         "更新情報のアドレスが正しくありません（https: または file: "
         "のみ）：file:update/appcast.xml"},
        {"plain http", "http://example.com/appcast.xml", goodKey,
         "更新情報のアドレスが正しくありません（https: または file: のみ）："
         "http://example.com/appcast.xml"},
        {"no key", goodFeed, "", "更新の公開鍵が設定されていません。"},
        {"short key", goodFeed, "c2hvcnQ=", "更新の公開鍵が正しくありません。"},
        {"not base64", goodFeed,
         "7TW2sGkKBooTMzE9MWGCrR4xmBAyD9FdIKIbxuvd8r*=", "更新の公開鍵が正しくありません。"},
    };
    for (const BadSettings& c : cases) {
        SCOPED_TRACE(c.name);
        settings.feed = c.feed;
        settings.publicKey = c.key;
        startUpdater();
        EXPECT_EQ(updater->configurationError(), "更新の初期化に失敗しました：" + c.description);
        EXPECT_FALSE(updater->canCheck());
    }
}

TEST_F(FeedUpdaterTest, AutomaticChecksRunDailyAndTheSettingIsKept) {
    publish({{"0.2.0", "program 0.2.0"}});
    startUpdater();
    EXPECT_FALSE(feed->nextScheduledCheck());

    updater->setAutomaticallyChecks(true);
    ASSERT_EQ(feed->nextScheduledCheck(), clock.now()) << "never checked: due at once";
    QCoreApplication::processEvents(); // the due check runs, silently when up to date
    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_EQ(feed->nextScheduledCheck(), clock.now() + FeedUpdater::checkInterval);

    // A later session finds the setting and the time of the last check.
    clock.advance(3600);
    updater.reset();
    startUpdater();
    EXPECT_TRUE(updater->automaticallyChecks());
    EXPECT_EQ(feed->nextScheduledCheck(), clock.now() + std::chrono::hours(23));

    updater->setAutomaticallyChecks(false);
    EXPECT_FALSE(feed->nextScheduledCheck());
}

} // namespace
} // namespace pelorin::test
