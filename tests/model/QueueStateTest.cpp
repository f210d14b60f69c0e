/*
 * Checks how QueueModel treats the queue.json in its folder from one start to the next: what it
 * restores, when it moves an unreadable list aside, when it refuses to save, and how a failed save
 * is told. The list is read while the model is constructed, so a test puts the file in place first
 * and then builds the model. Saves run on a writer thread, so waitUntilSaved() has to come between
 * persist() or status() and a look at the file or at saveError(). A start that could neither read
 * the list nor move it aside must leave the file untouched for that model's whole life.
 */
#include "AsOtherUser.h"
#include "FilmJson.h"
#include "Printers.h"
#include "QueueModel.h"
#include "SystemErrorText.h"
#include "TestFiles.h"
#include "ax/MemoryTree.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace pelorin;

namespace {

// Each test gets its own temporary folder. The path member is built from dir, so dir must stay
// declared before it.
class QueueState : public ::testing::Test {
protected:
    QTemporaryDir dir;
    ax::MemoryTree tree;
    XattrExtensionFlag flag;
    ManualClock clock;
    QString path = dir.filePath("queue.json");

    // Every call builds a new model on the same folder, so a second call in a test acts as a
    // restart of the program.
    std::unique_ptr<QueueModel> model() {
        return std::make_unique<QueueModel>(SCUI(tree, flag), clock, dir.path());
    }
    void write(const QByteArray& data) { writeFile(path, data); }
    // An absent file reads as the text "<missing>", which a test can compare like any other
    // content.
    QByteArray saved() { return readFile(path); }
    // The time in a kept list's name: the model's clock, local time.
    QString stamp() const {
        // The name is exact to the second, and the clock here is a manual one, so models built in
        // the same test share one stamp.
        return QDateTime::fromMSecsSinceEpoch(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  clock.now().time_since_epoch())
                                                  .count())
            .toString("yyyy-MM-dd_HH-mm-ss");
    }
};

TEST_F(QueueState, StartsEmptyWithTheInitialTextsWhenNothingIsSaved) {
    const auto m = model();
    EXPECT_TRUE(m->films().isEmpty());
    EXPECT_EQ(m->team(), u"未接続"_s);
    EXPECT_EQ(m->message(),
              u"SportscodeのTeam Libraryを開き、「一覧を読み込む」を押してください。"_s);
    EXPECT_EQ(m->step(), 1);
    EXPECT_EQ(m->guidance(),
              u"SportscodeでTeam Libraryを開き、右の「① 一覧を読み込む」を押してください。"_s);
    EXPECT_FALSE(m->loaded() || m->loading() || m->running() || m->stopAfterCurrent());
    EXPECT_EQ(m->progress(), 0);
    // Starting must not create a list: the file is still absent after construction.
    EXPECT_EQ(saved(), "<missing>");
}

// The expected path is read from XDG_DATA_HOME, so the test environment has to set that variable.
TEST_F(QueueState, DefaultFolderIsPelorinInTheUsersDataFolder) {
    EXPECT_EQ(QueueModel::defaultFolder(),
              QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/Pelorin");
}

TEST_F(QueueState, RestoresTheSavedListAndMarksInterruptedItemsWithoutSaving) {
    // The first two statuses belong to work under way and come back as interrupted. The other
    // three stay as they were, even the last, which is no status the program uses here.
    const FilmList films{Film("1", "A", "", "k", true, u"取得中"_s),
                         Film("2", "B", "", "k", false, u"待機中"_s),
                         Film("3", "C", "", "k", true, u"要確認"_s),
                         Film("4", "D", "", "k", false, u"完了・拡張子非表示"_s),
                         Film("5", "E", "", "k", false, "anything")};
    write(encodeFilms(films));
    const auto m = model();
    QStringList statuses;
    for (const Film& f : m->films())
        statuses << f.status;
    EXPECT_EQ(statuses, (QStringList{u"中断・要確認"_s, u"中断・要確認"_s, u"要確認"_s,
                                     u"完了・拡張子非表示"_s, "anything"}));
    EXPECT_TRUE(m->films()[0].selected);
    // Films 1 and 3 were saved with a tick, and being marked as interrupted does not clear it.
    EXPECT_EQ(m->selectedCount(), 2);
    EXPECT_EQ(m->step(), 1); // restored ticks cannot be run before a load
    EXPECT_FALSE(m->loaded());
    EXPECT_EQ(m->team(), u"未接続"_s);
    // The new marks live only in memory so far: the file still holds the old statuses until
    // persist() below writes them.
    EXPECT_EQ(saved(), encodeFilms(films));

    m->persist();
    m->waitUntilSaved();
    EXPECT_EQ(decodeFilms(saved()), m->films());
}

// An unreadable list is kept under a name that says so and when; the model starts empty and
// says where the file went, and saving goes on beside it.
TEST_F(QueueState, AnUnreadableListIsKeptAsideAndTheModelStartsEmpty) {
    const struct {
        const char* name;
        std::function<void(const QString&)> make;
    } cases[] = {
        {"an invalid element",
         [](const QString& p) {
             // Well-formed JSON whose one element carries no status; the list as a whole then
             // counts as unreadable.
             writeFile(p, R"([{"id":"1","title":"A","date":"","kind":"k","selected":true}])");
         }},
        {"not json", [](const QString& p) { writeFile(p, "[{\"id\":"); }},
        {"empty", [](const QString& p) { writeFile(p, ""); }},
        {"a folder", [](const QString& p) { QDir().mkpath(p + "/inside"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case: with the clock standing still, a second list kept in the same
        // folder would get a numbered name instead of the plain one expected below.
        QTemporaryDir folder;
        const QString list = folder.filePath("queue.json");
        c.make(list);
        const auto m = std::make_unique<QueueModel>(SCUI(tree, flag), clock, folder.path());

        const QString kept = folder.filePath("queue.unreadable-" + stamp() + ".json");
        EXPECT_TRUE(m->films().isEmpty());
        EXPECT_EQ(
            m->message(),
            u"保存されていた一覧を読み取れないため、空の一覧で始めます。元のファイルは次の名前で残しました："_s +
                kept);
        // The list is moved, not copied, which frees the name for the save that follows.
        EXPECT_FALSE(QFileInfo::exists(list));
        EXPECT_TRUE(QFileInfo::exists(kept));
        m->persist();
        m->waitUntilSaved();
        EXPECT_EQ(readFile(list), "[]");
        EXPECT_TRUE(QFileInfo::exists(kept));
        EXPECT_EQ(m->saveError(), "");
    }
}

// A list that cannot be opened for a reason that says nothing of its content (here a link
// that leads back to itself) stays where it is, nothing is saved over it, and the line says why.
TEST_F(QueueState, BoundedAFailedReadLeavesTheListInPlace) {
    // Opening a link that points to itself fails with ELOOP, so nothing is learnt about the
    // content and the list must not be treated as unreadable.
    ASSERT_TRUE(QFile::link(path, path));
    const auto m = model();
    EXPECT_TRUE(m->films().isEmpty());
    const QString refusal =
        u"保存されていた一覧を読み込めなかったため、上書きしないよう一覧を保存しません。起動し直してください："_s +
        path + u"："_s + systemErrorText(ELOOP);
    EXPECT_EQ(m->saveError(), refusal);
    m->persist();
    m->waitUntilSaved();
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    // QDir::System is needed because Qt lists a link that leads nowhere only under that filter.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"queue.json"});
    EXPECT_EQ(m->saveError(), refusal);
}

// The clock does not move, so all three lists want the same name, and the later ones get -2 and
// -3.
TEST_F(QueueState, AKeptListIsNeverReplacedByALaterOne) {
    write("first");
    // The temporary model ends with this statement, before the next write() puts new unreadable
    // text in the list's place.
    model()->persist();
    write("second");
    model()->persist();
    write("third");
    model();
    const QString stem = dir.filePath("queue.unreadable-" + stamp());
    EXPECT_EQ(readFile(stem + ".json"), "first");
    EXPECT_EQ(readFile(stem + "-2.json"), "second");
    EXPECT_EQ(readFile(stem + "-3.json"), "third");
}

TEST_F(QueueState, AListWeMayNotReadIsLeftInPlaceAndNothingIsSavedOverIt) {
    const QByteArray list = encodeFilms({Film("1", "A", "", "k", true)});
    write(list);
    // No permission for anyone, the owner included; the folder below can still be entered, so the
    // other user finds the file but may not open it.
    QFile::setPermissions(path, {});
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther);
    std::unique_ptr<QueueModel> m;
    {
        // Only the construction runs as the other user; root could read the file whatever its
        // permissions say. The model is declared outside the block so that it outlives the switch.
        const AsOtherUser asUser;
        m = model();
    }
    EXPECT_TRUE(m->films().isEmpty());
    const QString refusal =
        u"保存されていた一覧を読み取る権限がないため、一覧を保存しません。権限を確認して起動し直してください："_s +
        path + u"：アクセス権がありません（Permission denied）"_s;
    EXPECT_EQ(m->saveError(), refusal);
    m->persist();
    // A status change asks for a save too, so both ways to save are tried against the refusal.
    m->status("1", "x");
    m->waitUntilSaved();
    // Reading is allowed again only so that the test itself can compare the content.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(saved(), list);
    EXPECT_EQ(m->saveError(), refusal);
    // QDir::Hidden would also show a temporary file, whose name starts with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"queue.json"});
}

// An unreadable list that cannot be kept under another name stays where it is, and no save
// replaces it, even once the folder could be written again.
TEST_F(QueueState, AnUnreadableListThatCannotBeKeptAsideIsNeverSavedOver) {
    write("[{\"id\":");
    // Readable by all; the folder writable by nobody.
    const auto read = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const auto enter = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // The file can be read, so its broken content is noticed, but renaming it needs write
    // permission on the folder, which the next line takes away.
    QFile::setPermissions(path, read | QFileDevice::WriteOwner);
    QFile::setPermissions(dir.path(), read | enter);
    std::unique_ptr<QueueModel> m;
    {
        const AsOtherUser asUser; // root would move it aside anyway
        m = model();
    }
    // Now anyone may write there, the model's writer thread too, which began as that user.
    const auto write = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    QFile::setPermissions(dir.path(), read | write | enter);
    QFile::setPermissions(path, read | write);
    EXPECT_TRUE(m->films().isEmpty());
    // Only the start is compared, as the text after the path is left open here.
    EXPECT_TRUE(m->saveError().startsWith(
        u"保存されていた一覧を読み取れず、別名で残すこともできないため、一覧を保存しません："_s +
        path))
        << m->saveError().toStdString();
    m->persist();
    m->waitUntilSaved();
    EXPECT_EQ(saved(), "[{\"id\":");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"queue.json"});
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A failed save leaves the message alone and shows its own line, which goes once a save works.
TEST_F(QueueState, AFailedSaveIsToldInItsOwnLineUntilASaveSucceeds) {
    const QString folder = dir.filePath("data");
    const QString list = folder + "/queue.json";
    const struct {
        const char* name;
        std::function<void()> breakIt;
        QString line;
    } cases[] = {
        {"the folder cannot be made", [&] { writeFile(folder, "a file"); },
         folder + u"：フォルダではありません（Not a directory）"_s},
        {"the file cannot be replaced", [&] { QDir().mkpath(list + "/inside"); },
         list + u"：フォルダです（Is a directory）"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        QFile::remove(folder);
        // Built before the fault is made, so the start finds no list and saving is not refused;
        // the failure then comes from the save alone.
        const auto m = std::make_unique<QueueModel>(SCUI(tree, flag), clock, folder);
        QDir(folder).removeRecursively();
        c.breakIt();
        QSignalSpy line(m.get(), &QueueModel::saveErrorChanged);
        const QString message = m->message();
        m->persist();
        // A second failure with the same text does not signal again, hence the count of one below.
        m->persist();
        m->waitUntilSaved();
        EXPECT_EQ(m->saveError(), u"一覧を保存できませんでした："_s + c.line);
        EXPECT_EQ(line.count(), 1);
        EXPECT_EQ(m->message(), message);

        // Removes the obstacle in either form, folder or plain file; the next save has to make the
        // folder itself.
        QDir(folder).removeRecursively();
        QFile::remove(folder);
        m->persist();
        m->waitUntilSaved();
        EXPECT_EQ(m->saveError(), "");
        EXPECT_EQ(readFile(list), "[]");
    }
}

// A leftover temporary is known by its name, the list's name between a dot and ".tmp-" with a
// suffix; building a model is enough to remove it.
TEST_F(QueueState, ConstructionClearsStaleTemporaries) {
    QFile stale(dir.filePath(".queue.json.tmp-Zz9y8X"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    model();
    EXPECT_FALSE(stale.exists());
}

// The restored tick stays and no change is signalled, because none of the three calls has an
// effect until a list has been loaded.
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
    m->status("1", u"要確認"_s);
    EXPECT_EQ(m->films()[0].status, u"要確認"_s);
    EXPECT_EQ(m->films()[1].status, u"未選択"_s);
    QFile::remove(path);
    // An id that matches no film changes nothing but still asks for a save. With the file removed,
    // the list must be written anew for the last check to hold.
    m->status("missing", "x");
    m->waitUntilSaved();
    EXPECT_EQ(decodeFilms(saved()), m->films());
}

TEST_F(QueueState, VisibleFiltersTitlesOnlyAndKeepsOrder) {
    // Film 1 matches by title whatever the case. Film 2 has the text only in its date and kind, so
    // it must not show.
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
    // The query is not trimmed: no title contains a space followed by abc.
    m->setQuery(" abc");
    EXPECT_TRUE(m->visible().isEmpty());
}

} // namespace
