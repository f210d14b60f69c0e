#include "FilmJson.h"
#include "QueueModel.h"
#include "TestFiles.h"
#include "ax/MemoryTree.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pelorin;

namespace {

class QueueState : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ax::MemoryTree tree;
    ManualClock clock;
    QString path = dir.filePath("queue.json");

    std::unique_ptr<QueueModel> model() {
        return std::make_unique<QueueModel>(SCUI(tree), clock, dir.path());
    }
    void write(const QByteArray& data) { writeFile(path, data); }
    QByteArray saved() { return readFile(path); }
};

TEST_F(QueueState, StartsEmptyWithTheInitialTextsWhenNothingIsSaved) {
    const auto m = model();
    EXPECT_TRUE(m->films().isEmpty());
    EXPECT_EQ(m->team(), u"未接続"_qs);
    EXPECT_EQ(m->message(),
              u"SportscodeのTeam Libraryを開き、「一覧を読み込む」を押してください。"_qs);
    EXPECT_EQ(m->step(), 1);
    EXPECT_EQ(m->guidance(),
              u"SportscodeでTeam Libraryを開き、右の「① 一覧を読み込む」を押してください。"_qs);
    EXPECT_FALSE(m->loaded() || m->loading() || m->running() || m->stopAfterCurrent());
    EXPECT_EQ(m->progress(), 0);
    EXPECT_EQ(saved(), "<missing>");
}

TEST_F(QueueState, DefaultFolderIsPelorinInTheUsersDataFolder) {
    EXPECT_EQ(QueueModel::defaultFolder(),
              QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/Pelorin");
}

TEST_F(QueueState, RestoresTheSavedListAndMarksInterruptedItemsWithoutSaving) {
    const FilmList films{Film("1", "A", "", "k", true, u"取得中"_qs),
                         Film("2", "B", "", "k", false, u"待機中"_qs),
                         Film("3", "C", "", "k", true, u"要確認"_qs),
                         Film("4", "D", "", "k", false, u"完了・拡張子非表示"_qs),
                         Film("5", "E", "", "k", false, "anything")};
    write(encodeFilms(films));
    const auto m = model();
    QStringList statuses;
    for (const Film& f : m->films())
        statuses << f.status;
    EXPECT_EQ(statuses, (QStringList{u"中断・要確認"_qs, u"中断・要確認"_qs, u"要確認"_qs,
                                     u"完了・拡張子非表示"_qs, "anything"}));
    EXPECT_TRUE(m->films()[0].selected);
    EXPECT_EQ(m->selectedCount(), 2);
    EXPECT_EQ(m->step(), 1); // restored ticks cannot be run before a load
    EXPECT_FALSE(m->loaded());
    EXPECT_EQ(m->team(), u"未接続"_qs);
    EXPECT_EQ(saved(), encodeFilms(films));

    m->persist();
    m->waitUntilSaved();
    EXPECT_EQ(decodeFilms(saved()), m->films());
}

TEST_F(QueueState, AnUnreadableListStartsEmptyAndLeavesTheFileUntilTheNextSave) {
    const QByteArray broken = R"([{"id":"1","title":"A","date":"","kind":"k","selected":true}])";
    write(broken);
    const auto m = model();
    EXPECT_TRUE(m->films().isEmpty());
    EXPECT_EQ(saved(), broken);
    m->persist();
    m->waitUntilSaved();
    EXPECT_EQ(saved(), "[]");
}

TEST_F(QueueState, ConstructionClearsStaleTemporaries) {
    QFile stale(dir.filePath(".queue.json.tmp-Zz9y8X"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    model();
    EXPECT_FALSE(stale.exists());
}

TEST_F(QueueState, BeforeALoadTicksAndStartsAreIgnored) {
    write(encodeFilms({Film("1", "A", "", "k", true)}));
    const auto m = model();
    QSignalSpy changed(m.get(), &QueueModel::filmsChanged);
    m->select("1", false);
    m->selectVisible(false);
    m->start();
    EXPECT_TRUE(m->films()[0].selected);
    EXPECT_FALSE(m->running());
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(QueueState, StatusWritesTheFirstItemOfAnIdAndAlwaysSaves) {
    write(encodeFilms({Film("1", "A", "", "k"), Film("1", "B", "", "k")}));
    const auto m = model();
    m->status("1", u"要確認"_qs);
    EXPECT_EQ(m->films()[0].status, u"要確認"_qs);
    EXPECT_EQ(m->films()[1].status, u"未選択"_qs);
    QFile::remove(path);
    m->status("missing", "x");
    m->waitUntilSaved();
    EXPECT_EQ(decodeFilms(saved()), m->films());
}

TEST_F(QueueState, VisibleFiltersTitlesOnlyAndKeepsOrder) {
    write(encodeFilms({Film("abc-id", "XABCY", "", ""), Film("2", "other", "abc", "abc"),
                       Film("3", "", "", ""), Film("4", "abc", "", "")}));
    const auto m = model();
    EXPECT_EQ(m->visible().size(), 4);
    QSignalSpy spy(m.get(), &QueueModel::queryChanged);
    m->setQuery("abc");
    EXPECT_EQ(spy.count(), 1);
    QStringList ids;
    for (const Film& f : m->visible())
        ids << f.id;
    EXPECT_EQ(ids, (QStringList{"abc-id", "4"}));
    m->setQuery(" abc");
    EXPECT_TRUE(m->visible().isEmpty());
}

} // namespace
