// The road a user takes, through the program's own window as a screen reader presses it, against
// sportscode-sim over the bus: permission, load, ticks and a download to its end.
#include "AtSpiSession.h"
#include "EventWait.h"
#include "ExtensionHider.h"
#include "ScreenReader.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class AtSpiUserRoadTest : public ::testing::Test {
protected:
    AtSpiSession session;
    QTemporaryDir downloads;
    std::unique_ptr<ScreenReader> reader;

    void SetUp() override {
        if (const QString missing = session.start(); !missing.isEmpty())
            GTEST_SKIP() << "AT-SPI session unavailable: " << missing.toStdString();
        reader = std::make_unique<ScreenReader>();
    }
    void TearDown() override { reader.reset(); }

    // Reads the window until an element of this role and name is there (bounded).
    bool hears(const QString& role, const QString& name, int ms = 60000) {
        const bool heard = waitToHear(role, name, ms);
        if (!heard)
            for (const Heard& h : reader->read())
                if (h.role == QLatin1String("status bar"))
                    ADD_FAILURE() << "the window says: " << h.name.toStdString();
        return heard;
    }
    bool waitToHear(const QString& role, const QString& name, int ms) {
        return pelorin::waitUntil(
            QStringLiteral("the window to show ") + name,
            [&] {
                const std::vector<Heard> heard = reader->read();
                if (std::any_of(heard.begin(), heard.end(),
                                [&](const Heard& h) { return h.role == role && h.name == name; }))
                    return true;
                pumpFor(100);
                return false;
            },
            ms);
    }
    bool press(const QString& role, const QString& name) {
        return hears(role, name) && reader->act(role, name) == std::optional<bool>(true);
    }
};

// The demo library cut to its first 17 items holds the titles with ":"; all are ticked with
// 「表示分を選択」, and each saved file, named with ":" for a title's ":" and "/", has its
// extension hidden. Each item takes two of the run's ticks: a minute in all.
TEST_F(AtSpiUserRoadTest, AtSpiAWholeDownloadWithColonTitles) {
    const QString button = QStringLiteral("push button");
    session.launchSimulator(downloads.path(), {QStringLiteral("--seconds"), QStringLiteral("0.2"),
                                               QStringLiteral("--items"), QStringLiteral("17")});
    QProcess& program = session.launch(QStringLiteral(PELORIN_PROGRAM), {});
    ASSERT_TRUE(reader->attach(program.processId())) << "the program never appeared";

    ASSERT_TRUE(press(button, QStringLiteral("操作を許可")));
    ASSERT_TRUE(press(button, QStringLiteral("① 一覧を読み込む")));
    ASSERT_TRUE(hears(QStringLiteral("status bar"),
                      QStringLiteral("17件を読み込みました。保存する項目を選択してください。")));
    ASSERT_TRUE(press(button, QStringLiteral("表示分を選択")));
    ASSERT_TRUE(press(button, QStringLiteral("③ ダウンロード開始（17件）")));
    ASSERT_TRUE(hears(QStringLiteral("status bar"),
                      QStringLiteral("選択した項目のダウンロードが完了しました。"), 180000));

    const QDir folder(downloads.path());
    const QStringList saved = folder.entryList(QDir::Files);
    EXPECT_EQ(saved.size(), 17) << saved.join(u',').toStdString();
    pelorin::XattrExtensionFlag flag;
    for (const QString& name :
         {QStringLiteral("コロン 10:30 キックオフ.mov"), QStringLiteral("A:B テスト: 前半.mov")}) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(saved.contains(name));
        EXPECT_EQ(flag.read(folder.filePath(name)), std::optional<bool>(true));
    }
}

} // namespace
