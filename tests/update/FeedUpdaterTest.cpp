/*
 * Drives the whole feed updater over local files, from reading the signed feed to replacing the
 * program, and checks what it refuses on the way. publish() writes the feed, its signature and the
 * release files; startUpdater() builds an updater from the current settings and renews the feed
 * pointer, so settings are changed before it. check() begins a session, and waitUntilIdle() runs
 * the event loop until it ends, which an install needs because the file is copied on another
 * thread. Results are read from the prompts, the program's bytes, the staged files and the
 * relaunch list.
 */
#include "FeedFixture.h"
#include "Installer.h"

#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace pelorin::test {
namespace {

using update::FeedUpdater;
using update::HeadlessPrompts;

using FeedUpdaterTest = FeedFixture;

// Runs the signing tool and expects it to finish within ten seconds with exit code 0. The output
// is trimmed of its final newline, so a printed key can be compared or put into the settings as it
// is.
QString runTool(const QStringList& arguments) {
    QProcess process;
    process.start(PELORIN_UPDATE_SIGN, arguments);
    EXPECT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The mask drops the file type and keeps the permission bits with setuid, setgid and sticky: a
// regular file's 0100750 becomes 0750, the mode the fixture gives the program.
mode_t modeOf(const QString& path) {
    struct stat status {};
    EXPECT_EQ(stat(QFile::encodeName(path).constData(), &status), 0);
    return status.st_mode & 07777;
}

TEST_F(FeedUpdaterTest, RepositoryFeedIsSignedWithTheDevelopmentKeyAndAnswersUpToDate) {
    const QString updates = PELORIN_REPOSITORY_UPDATES;
    settings.feed = QUrl::fromLocalFile(updates + "/appcast.xml").toString();
    settings.publicKey = readFile(updates + "/development-key.pub").trimmed();
    startUpdater();
    ASSERT_EQ(updater->configurationError(), "");
    ASSERT_TRUE(updater->canCheck());

    updater->check();

    EXPECT_EQ(prompts.shown(), QStringList{"up to date 0.2.0"});
    QCoreApplication::processEvents();
    EXPECT_TRUE(updater->canCheck());
    // Both halves of the development pair are committed, and they belong together.
    EXPECT_EQ(runTool({"public", updates + "/development-key.secret"}), settings.publicKey);
}

TEST_F(FeedUpdaterTest, OlderAndEqualVersionsAreNeverOffered) {
    // The last entry differs from the installed 0.2.0 as text but not in value: a missing fourth
    // part counts as zero. Installing it would bring nothing newer, so it must not be offered.
    publish({{"0.1.9", "program 0.1.9"},
             {"0.2.0", "program 0.2.0 again"},
             {"0.2.0.0", "program 0.2.0.0"}});
    startUpdater();

    updater->check();

    EXPECT_EQ(prompts.shown(), QStringList{"up to date 0.2.0"});
    EXPECT_EQ(readFile(program), installedProgram);
    EXPECT_EQ(stagedFiles(), QStringList());
}

TEST_F(FeedUpdaterTest, NewestVersionIsVerifiedInstalledAndRelaunched) {
    // Version parts compare as numbers: 0.10.1 is above 0.3.0 because 10 > 3, while a comparison
    // of texts would pick 0.3.0. The newest also stands last, so taking the first entry newer than
    // 0.2.0 would fail here.
    publish({{"0.3.0", "program 0.3.0"}, {"0.10.1", "program 0.10.1", "新しい版です。"}});
    const mode_t mode = modeOf(program);
    startUpdater();

    updater->check();
    ASSERT_TRUE(waitUntilIdle()); // the file is copied and verified off the window's thread

    EXPECT_EQ(prompts.shown(), QStringList{"offer 0.10.1 新しい版です。"});
    EXPECT_EQ(readFile(program), "program 0.10.1");
    EXPECT_EQ(modeOf(program), mode) << "the installed program's mode is kept";
    EXPECT_EQ(stagedFiles(), QStringList());
    EXPECT_EQ(relaunched, QStringList{program});
    EXPECT_TRUE(updater->installing());
    EXPECT_TRUE(listSaved()) << "the list is saved before relaunching";
}

TEST_F(FeedUpdaterTest, FailedRelaunchIsReportedAndEndsTheInstall) {
    publish({{"0.3.0", "program 0.3.0"}});
    // The relaunch hook returns this flag. It is asked after the new file is in place, so a false
    // leaves 0.3.0 installed while the old process runs on, and the user has to be told to restart
    // it.
    relaunchWorks = false;
    startUpdater();

    updater->check();
    ASSERT_TRUE(waitUntilIdle());

    EXPECT_EQ(readFile(program), "program 0.3.0");
    EXPECT_EQ(prompts.shown().last(),
              "error 更新をインストールしましたが、新しい版を起動できませんでした。"
              "プログラムを起動し直してください。");
    EXPECT_FALSE(updater->installing()) << "loading and runs are not held back for nothing";
}

// The release workflow: a key pair, a file and a feed signed by the signing tool.
TEST_F(FeedUpdaterTest, FeedsAndFilesSignedWithTheSigningToolAreInstalled) {
    const QString secret = folder.filePath("secret.key");
    // keygen writes the secret key to the given path and prints the public one. The fixture's own
    // pair no longer matches the settings from here on, so publish(), which signs with it, cannot
    // serve this test; the feed is written with the tool's values instead.
    settings.publicKey = runTool({"keygen", secret});
    EXPECT_EQ(QFile::permissions(secret),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QProcess again;
    again.start(PELORIN_UPDATE_SIGN, {"keygen", secret});
    ASSERT_TRUE(again.waitForFinished(10000));
    EXPECT_NE(again.exitCode(), 0) << "an existing key is never overwritten";

    const QByteArray content = "program 0.3.0";
    writeFile(folder.filePath("signed"), content);
    const QString attributes = runTool({"sign", secret, folder.filePath("signed")});
    const auto match = QRegularExpression(R"re(^length="(\d+)" pelorin:sha256="([0-9a-f]{64})" )re"
                                          R"re(pelorin:signature="([^"]+)"$)re")
                           .match(attributes);
    ASSERT_TRUE(match.hasMatch()) << attributes.toStdString();
    // The captured length, hash and signature are passed in full, which keeps feedText() from
    // filling in its own; the updater thus judges the tool's figures.
    writeFile(feedPath(), feedText({{"0.3.0",
                                     content,
                                     "notes",
                                     match.captured(3),
                                     {},
                                     match.captured(1).toLongLong(),
                                     match.captured(2)}}));
    // The feed's expiry: 30 days unless told otherwise.
    const auto expiryDays = [this] {
        const QByteArray line = readFile(feedPath() + ".sig").split('\n')[0];
        const QDateTime expires =
            QDateTime::fromString(QString::fromLatin1(line.mid(8)), Qt::ISODate);
        EXPECT_TRUE(line.startsWith("expires ") && expires.isValid()) << line.toStdString();
        // The tool runs on the real clock, not the test's, and some seconds may pass before this
        // line: two days less 3 seconds is 172797 / 86400 = 1.99997, which rounds to 2.
        return qRound(QDateTime::currentDateTimeUtc().secsTo(expires) / 86400.0);
    };
    runTool({"sign-feed", "--days", "2", secret, feedPath()});
    EXPECT_EQ(expiryDays(), 2);
    runTool({"sign-feed", secret, feedPath()});
    EXPECT_EQ(expiryDays(), 30);
    startUpdater();

    updater->check();
    ASSERT_TRUE(waitUntilIdle());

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
    EXPECT_EQ(stagedFiles(), QStringList());
    EXPECT_FALSE(updater->installing());
    EXPECT_TRUE(updater->canCheck());
}

TEST_F(FeedUpdaterTest, RelaunchDeclinedWhileLoadingKeepsTheUpdateStagedUntilQuit) {
    publish({{"0.3.0", "program 0.3.0"}});
    const mode_t mode = modeOf(program);
    prompts.whileOffered([this] { model->load(); }); // the user starts a load meanwhile
    // A link at a name a staging file might have had is neither followed nor installed.
    const QString victim = folder.filePath("victim");
    writeFile(victim, "victim");
    ASSERT_TRUE(QFile::link(victim, program + ".staged"));
    startUpdater();

    updater->check();
    ASSERT_TRUE(waitUntilIdle());

    ASSERT_TRUE(model->loading());
    EXPECT_EQ(prompts.shown().last(), "alert 処理が終わってから更新してください / "
                                      "ダウンロードの完了後に、もう一度更新を実行してください。");
    EXPECT_EQ(readFile(program), installedProgram);
    // The test's own link is taken out, and what remains is the update's file: its name is not
    // assumed, so it is found by elimination.
    QStringList staged = stagedFiles();
    staged.removeAll("pelorin.staged");
    ASSERT_EQ(staged.size(), 1);
    EXPECT_EQ(readFile(folder.filePath("bin/" + staged[0])), "program 0.3.0");
    EXPECT_TRUE(relaunched.isEmpty());
    EXPECT_TRUE(updater->installing());

    // Installing at quit replaces the program with the staged file but relaunches nothing. The
    // mode must match the one read before the update, and the link at the other name stays where
    // it was, its target unwritten.
    feed->installPendingUpdate(); // as the program quits
    EXPECT_EQ(readFile(program), "program 0.3.0");
    EXPECT_EQ(modeOf(program), mode);
    EXPECT_EQ(stagedFiles(), QStringList{"pelorin.staged"});
    EXPECT_EQ(readFile(victim), "victim");
    EXPECT_TRUE(relaunched.isEmpty());
}

TEST_F(FeedUpdaterTest, NewerUpdateReplacesOneWaitingForQuit) {
    publish({{"0.3.0", "program 0.3.0"}});
    // A load begins while the offer is shown: the update waits for the program to quit.
    prompts.whileOffered([this] { model->load(); });
    startUpdater();
    updater->check();
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(stagedFiles().size(), 1);

    // Without the callback the second offer starts no load, and once the first load is released
    // the model is idle, so 0.4.0 can be installed at once instead of waiting.
    prompts.whileOffered({});
    tree.release();
    ASSERT_TRUE(waitUntil(QStringLiteral("the load to end"), [&] { return !model->loading(); }));
    publish({{"0.4.0", "program 0.4.0"}});
    updater->check();
    ASSERT_TRUE(waitUntilIdle());

    EXPECT_EQ(readFile(program), "program 0.4.0");
    EXPECT_EQ(stagedFiles(), QStringList()) << "the older staged file is gone";
    // Nothing may be pending any more: had the first update stayed registered, this call could put
    // 0.3.0 back over 0.4.0.
    feed->installPendingUpdate();
    EXPECT_EQ(readFile(program), "program 0.4.0");
}

// Whatever lies at the staged name when the program quits is checked again, in full.
TEST_F(FeedUpdaterTest, StagedFileChangedBeforeQuitIsNotInstalled) {
    struct Case {
        const char* name;
        std::function<void(const QString& staged)> change;
    };
    const QString other = folder.filePath("other");
    // The first change keeps the length, as program 6.6.6 and program 0.3.0 are both 13 bytes, so
    // a size check alone would miss it. The link leads to the right bytes, so reading through it
    // would find nothing wrong; it must be refused even so.
    const Case cases[] = {
        {"same length, other bytes", [](const QString& s) { writeFile(s, "program 6.6.6"); }},
        {"truncated", [](const QString& s) { writeFile(s, "program"); }},
        {"replaced by a link to the genuine file",
         [&](const QString& s) {
             writeFile(other, "program 0.3.0");
             QFile::remove(s);
             QFile::link(other, s);
         }},
        {"removed", [](const QString& s) { QFile::remove(s); }},
    };
    publish({{"0.3.0", "program 0.3.0"}});
    // Each updater starts with the idle model and is handed one whose run is under way while
    // its offer is shown.
    startRunning();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        prompts.whileOffered([this] { updater->start(running.get()); });
        startUpdater();
        updater->check();
        ASSERT_TRUE(waitUntilIdle());
        ASSERT_EQ(stagedFiles().size(), 1);
        c.change(folder.filePath("bin/" + stagedFiles()[0]));

        feed->installPendingUpdate();

        EXPECT_EQ(readFile(program), installedProgram);
        EXPECT_EQ(stagedFiles(), QStringList());
    }
}

// Nothing is installed, nothing is left behind, and the user is told why.
TEST_F(FeedUpdaterTest, HostileFeedsAndFilesAreRefusedBeforeAnythingIsReplaced) {
    KeyPair otherKeys;
    const QByteArray content = "program 0.3.0";
    const QString bin = folder.filePath("bin");
    const QString fifo = folder.filePath("feed/pipe");
    // The pipe has no writer, and a blocking open for reading would wait for one without end. The
    // cases that use it therefore also show that its kind is found out without waiting.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const auto sha = [](const QByteArray& data) { return update::sha256Hex(data); };
    // Makes the arrange step for a case that differs in its release alone. The release is captured
    // by value, because the function runs long after this call has returned.
    const auto file = [&](Release r) { return [this, r] { publish({r}); }; };
    // Values are chosen so that one check is left to object. The content has 13 bytes, so 12 and
    // 14 are listed for the length cases; the tampered file is listed with its true hash and
    // length, so its signature alone is wrong. The case without a hash uses a space, because
    // feedText() replaces an empty hash with the real one.
    const Hostile cases[] = {
        // The feed itself.
        {"relabelled in the feed after signing",
         [&] {
             // The label is changed from 0.1.0 to 9.9.9 in the feed alone, after signing. The file
             // and its signature stay genuine, so the feed's signature is what reveals it.
             publish({{"0.1.0", "program 0.1.0"}});
             writeFile(feedPath(), readFile(feedPath()).replace("0.1.0", "9.9.9"));
         },
         "更新情報の署名が正しくありません。"},
        {"feed signed by another key",
         [&] {
             publish({{"0.3.0", content}});
             writeFile(feedPath() + ".sig", feedSignature(readFile(feedPath()), otherKeys));
         },
         "更新情報の署名が正しくありません。"},
        {"feed without its signature",
         [&] {
             publish({{"0.3.0", content}});
             QFile::remove(feedPath() + ".sig");
         },
         "更新情報を読み込めません：" + feedPath() + ".sig（No such file or directory）"},
        {"program file served as the feed, with its own signature",
         [&] {
             publish({{"0.3.0", content}});
             writeFile(feedPath(), content);
             writeFile(feedPath() + ".sig", keys.sign(content).toLatin1());
         },
         "更新情報の署名が正しくありません。"},
        {"feed signed as a program file",
         [&] {
             publish({{"0.3.0", content}});
             const QByteArray xml = readFile(feedPath());
             // The reverse of the case before: the expiry line and the feed's text are exactly
             // what a feed signature covers, signed with the right key, but under the context for
             // files. Without separate contexts this signature would pass.
             const QByteArray line = feedSignature(xml).split('\n')[0];
             writeFile(feedPath() + ".sig",
                       line + "\n" +
                           keys.signAs(update::Subject::File, {line, "\n", xml}).toLatin1());
         },
         "更新情報の署名が正しくありません。"},
        {"expired feed",
         [&] {
             publish({{"0.3.0", content}});
             writeFile(feedPath() + ".sig",
                       keys.signFeed(readFile(feedPath()), clock.now() - std::chrono::days(1)));
         },
         "更新情報の有効期限（2025-12-17 00:00 UTC）が切れているため、使用しません。"},
        {"feed signature without its expiry",
         [&] {
             publish({{"0.3.0", content}});
             writeFile(feedPath() + ".sig", feedSignature(readFile(feedPath())).split('\n')[1]);
         },
         "更新情報の署名が正しくありません。"},
        {"empty feed signature",
         [&] {
             publish({{"0.3.0", content}});
             writeFile(feedPath() + ".sig", "");
         },
         "更新情報に署名がありません。"},
        {"oversized feed", file({"0.3.0", content, QString(1024 * 1024, 'a')}),
         "更新情報が大きすぎるため、取得を中止しました。"},
        {"feed is a pipe",
         [&] {
             settings.feed = QUrl::fromLocalFile(fifo).toString();
             publish({{"0.3.0", content}});
         },
         "更新情報が通常のファイルではありません：" + fifo},
        // Versions: a lenient reading would install these.
        {"pre-release", file({"0.3.0-rc1", content}), "更新情報の版が正しくありません：0.3.0-rc1"},
        {"trailing garbage", file({"0.2.1garbage", content}),
         "更新情報の版が正しくありません：0.2.1garbage"},
        {"leading v", file({"v9.0", content}), "更新情報の版が正しくありません：v9.0"},
        {"full-width digits", file({"０.３.０", content}),
         "更新情報の版が正しくありません：０.３.０"},
        {"overflow", file({"0.4294967296.0", content}),
         "更新情報の版が正しくありません：0.4294967296.0"},
        {"leading space", file({" 0.3.0", content}), "更新情報の版が正しくありません： 0.3.0"},
        {"leading zeros", file({"00.3.0", content}), "更新情報の版が正しくありません：00.3.0"},
        // The file against its entry in the signed feed.
        {"old file served under the new release's name",
         [&] {
             publish({{"0.3.0", content}});
             // The old file is also 13 bytes long, so its length agrees with the feed and its hash
             // is what gives it away.
             writeFile(folder.filePath("feed/Pelorin-0.3.0"), "program 0.1.0");
         },
         "更新ファイルの内容が更新情報と一致しません。"},
        {"wrong hash", file({"0.3.0", content, {}, Release::signedMark, {}, -1, sha("other")}),
         "更新ファイルの内容が更新情報と一致しません。"},
        {"no hash", file({"0.3.0", content, {}, Release::signedMark, {}, -1, " "}),
         "更新情報に更新ファイルのハッシュがありません。"},
        {"longer than listed",
         file({"0.3.0", content, {}, Release::signedMark, {}, content.size() - 1}),
         "更新ファイルが更新情報の大きさを超えたため、取得を中止しました。"},
        {"shorter than listed",
         file({"0.3.0", content, {}, Release::signedMark, {}, content.size() + 1}),
         "更新ファイルの大きさが更新情報と一致しません。"},
        {"tampered", file({"0.3.0", content + "!", {}, keys.sign(content)}),
         "更新ファイルの署名が正しくありません。"},
        {"signed by another key", file({"0.3.0", content, {}, otherKeys.sign(content)}),
         "更新ファイルの署名が正しくありません。"},
        {"missing signature", file({"0.3.0", content, {}, ""}), "更新ファイルに署名がありません。"},
        {"garbled signature", file({"0.3.0", content, {}, "not base64!"}),
         "更新ファイルの署名が正しくありません。"},
        // Where the file may come from.
        {"plain http",
         file({"0.3.0", content, {}, Release::signedMark, "http://example.com/Pelorin-0.3.0"}),
         "この場所からは更新ファイルを取得しません：http://example.com/Pelorin-0.3.0"},
        {"https behind a local feed",
         file({"0.3.0", content, {}, Release::signedMark, "https://127.0.0.1:9/Pelorin-0.3.0"}),
         "この場所からは更新ファイルを取得しません：https://127.0.0.1:9/Pelorin-0.3.0"},
        {"endless device", file({"0.3.0", content, {}, Release::signedMark, "file:///dev/zero"}),
         "更新ファイルが通常のファイルではありません：/dev/zero"},
        {"named pipe",
         file({"0.3.0", content, {}, Release::signedMark, QUrl::fromLocalFile(fifo).toString()}),
         "更新ファイルが通常のファイルではありません：" + fifo},
        // Where the file is staged, and what lies at its name when it is installed.
        {"program folder writable by others",
         [&] {
             publish({{"0.3.0", content}});
             QFile::setPermissions(bin, QFileDevice::Permissions(0x7777));
         },
         "他のユーザーが変更できる場所のため、更新ファイルを保存しません：" + bin},
        {"program folder reached through a folder others can write",
         [&] {
             publish({{"0.3.0", content}});
             QDir(folder.path()).mkpath("shared");
             QFile::setPermissions(folder.filePath("shared"), QFileDevice::Permissions(0x7777));
             // The bin folder itself stays private; what others can change is the folder holding
             // the link, and so where the link leads. The error names that folder, not bin.
             QFile::link(bin, folder.filePath("shared/bin"));
             settings.program = folder.filePath("shared/bin/pelorin");
         },
         "他のユーザーが変更できる場所のため、更新ファイルを保存しません：" +
             folder.filePath("shared")},
        {"staged file swapped for another after its check",
         [&] {
             publish({{"0.3.0", content}});
         },
         "更新ファイルが検証の後で差し替えられたため、更新を適用しません。",
         [&] {
             ASSERT_EQ(stagedFiles().size(), 1);
             const QString staged = folder.filePath("bin/" + stagedFiles()[0]);
             const QString swapped = folder.filePath("bin/swapped");
             writeFile(swapped, "program 6.6.6");
             // The rename puts another file, of the same length, under the staged name and leaves
             // the verified one without it. It runs between the check and the exchange, so
             // comparing names or sizes would not notice.
             ASSERT_EQ(::rename(QFile::encodeName(swapped).constData(),
                                QFile::encodeName(staged).constData()),
                       0);
         }},
    };
    const QString localFeed = settings.feed;
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        settings.feed = localFeed;
        settings.program = program;
        // Qt spells permissions as four hex digits for owner, current user, group and others:
        // 0x7700 is mode 0700, and 0x7777 above opens the folder to everyone. Resetting it, the
        // feed and the program path here undoes what an earlier case arranged.
        QFile::setPermissions(bin, QFileDevice::Permissions(0x7700));
        c.arrange();
        startUpdater();
        QSignalSpy installingChanges(updater.get(), &AppUpdater::installingChanged);
        // installing() turns true once the file is verified and the install is about to begin,
        // which is the moment meanwhile needs; the signal comes again when the install is aborted,
        // and the condition then skips it.
        QObject::connect(updater.get(), &AppUpdater::installingChanged, updater.get(), [&] {
            if (updater->installing() && c.meanwhile)
                c.meanwhile();
        });

        updater->check();
        ASSERT_TRUE(waitUntilIdle());

        EXPECT_TRUE(c.told(prompts.shown())) << prompts.shown().join('\n').toStdString();
        EXPECT_EQ(installingChanges.count(), c.meanwhile ? 2 : 1)
            << "only the install-aborted hook, and the will-install hook where it was reached";
        EXPECT_FALSE(updater->installing());
        EXPECT_TRUE(feed->canCheckForUpdates()) << "the session ended";
        EXPECT_EQ(readFile(program), installedProgram);
        EXPECT_EQ(stagedFiles(), QStringList());
        EXPECT_TRUE(relaunched.isEmpty());
    }
}

// A link in a safe folder can still be re-pointed by its owner, so one owned by another user
// is never followed to the program's folder.
TEST_F(FeedUpdaterTest, ProgramFolderReachedThroughAnotherUsersLinkIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a link to another user needs root";
    const QString link = folder.filePath("theirs");
    ASSERT_TRUE(QFile::link(folder.filePath("bin"), link));
    // lchown() changes the link itself, where chown() would follow it and give away the bin folder
    // instead.
    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), 65534, 65534), 0);
    // The installer is used directly, since making the staging file is the step that looks at the
    // path's owners. The error must name the link, not the folder behind it.
    update::Installer installer(link + "/pelorin");

    try {
        installer.createStaging();
        ADD_FAILURE() << "the link was followed";
    } catch (const DomainError& error) {
        EXPECT_EQ(error.description(),
                  "他のユーザーが変更できる場所のため、更新ファイルを保存しません：" + link);
    }
    EXPECT_EQ(stagedFiles(), QStringList());
}

TEST_F(FeedUpdaterTest, ChecksAreRefusedQuietlyWhileBusy) {
    // The release is newer and the prompts would answer with an install, so empty prompts here
    // mean the check was refused, not that there was nothing to offer.
    publish({{"0.3.0", "program 0.3.0"}});
    startUpdater();
    startLoading();

    updater->check();
    feed->checkForUpdates(update::CheckKind::UserInitiated); // the framework asks the hook
    feed->checkForUpdates(update::CheckKind::Scheduled);

    EXPECT_TRUE(prompts.shown().isEmpty());
    EXPECT_EQ(readFile(program), installedProgram);
    EXPECT_EQ(stagedFiles(), QStringList());
}

struct BadSettings {
    const char* name;
    QString feed;
    QString key;
    QString version;
    QString description;
};

TEST_F(FeedUpdaterTest, StartFailsOnMissingOrMalformedSettings) {
    const QString goodFeed = settings.feed;
    const QString goodKey = settings.publicKey;
    // A row has one bad setting beside two good ones, so the reason can be traced to it. Even the
    // program's own version must be strict: 0.2.0-dev is refused, as offered versions are compared
    // with it.
    const BadSettings cases[] = {
        {"no feed", "", goodKey, "0.2.0", "更新情報のアドレスが設定されていません。"},
        {"relative path", "update/appcast.xml", goodKey, "0.2.0",
         "更新情報のアドレスが正しくありません（https: または file: のみ）：update/appcast.xml"},
        {"relative file", "file:update/appcast.xml", goodKey, "0.2.0",
         "更新情報のアドレスが正しくありません（https: または file: "
         "のみ）：file:update/appcast.xml"},
        {"plain http", "http://example.com/appcast.xml", goodKey, "0.2.0",
         "更新情報のアドレスが正しくありません（https: または file: のみ）："
         "http://example.com/appcast.xml"},
        {"no key", goodFeed, "", "0.2.0", "更新の公開鍵が設定されていません。"},
        {"short key", goodFeed, "c2hvcnQ=", "0.2.0", "更新の公開鍵が正しくありません。"},
        {"not base64", goodFeed, "7TW2sGkKBooTMzE9MWGCrR4xmBAyD9FdIKIbxuvd8r*=", "0.2.0",
         "更新の公開鍵が正しくありません。"},
        {"own version not strict", goodFeed, goodKey, "0.2.0-dev",
         "このプログラムの版が正しくありません：0.2.0-dev"},
    };
    for (const BadSettings& c : cases) {
        SCOPED_TRACE(c.name);
        settings.feed = c.feed;
        settings.publicKey = c.key;
        settings.version = c.version;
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
    // The new updater gets both values from the settings file. The last check was 3600 seconds
    // ago, so of the 24 hours 23 are left.
    startUpdater();
    EXPECT_TRUE(updater->automaticallyChecks());
    EXPECT_EQ(feed->nextScheduledCheck(), clock.now() + std::chrono::hours(23));

    updater->setAutomaticallyChecks(false);
    EXPECT_FALSE(feed->nextScheduledCheck());
}

TEST_F(FeedUpdaterTest, FailedCheckIsRetriedSoonAndNotRecorded) {
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"signature missing", [&] { QFile::remove(feedPath() + ".sig"); }},
        {"feed expired",
         [&] {
             writeFile(feedPath() + ".sig",
                       keys.signFeed(readFile(feedPath()), clock.now() - std::chrono::hours(1)));
         }},
    };
    for (const auto& [name, spoil] : cases) {
        SCOPED_TRACE(name);
        // Forgets the setting and check times of the case before, so that each case starts as
        // never checked and its check is due at once.
        QFile::remove(settings.settingsFile);
        publish({{"0.2.0", "program 0.2.0"}});
        spoil();
        startUpdater();

        updater->setAutomaticallyChecks(true);
        QCoreApplication::processEvents(); // the due check fails, silently
        EXPECT_TRUE(prompts.shown().isEmpty());
        EXPECT_TRUE(feed->canCheckForUpdates());
        // The retry interval applies after a failure, not the daily one. With no lastCheck
        // written, a later start does not take the failed attempt for a completed check.
        EXPECT_EQ(feed->nextScheduledCheck(), clock.now() + FeedUpdater::retryInterval);

        EXPECT_FALSE(QSettings(settings.settingsFile, QSettings::IniFormat).contains("lastCheck"));
    }
}

TEST_F(FeedUpdaterTest, ClockMovedBackStillChecksWithinADay) {
    publish({{"0.2.0", "program 0.2.0"}});
    startUpdater();
    updater->setAutomaticallyChecks(true);
    QCoreApplication::processEvents(); // checked now

    // Counting a day from the stored time would put the next check 31 days ahead. The stored time
    // lies in the future, so the interval is counted from now instead.
    clock.advance(-30 * 24 * 3600.0); // the last check now lies a month ahead
    startUpdater();

    EXPECT_EQ(feed->nextScheduledCheck(), clock.now() + FeedUpdater::checkInterval);
}

} // namespace
} // namespace pelorin::test
