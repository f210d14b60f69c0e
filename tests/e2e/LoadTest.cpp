/*
 * Loads the film list from the simulated Sportscode and checks what the model then shows, keeps
 * and saves. The tests shape the table through `app`, and the model sees a change there only at
 * the next load, so several tests load, change items and load again. Items are matched by id
 * between loads, which lets ticks and statuses outlive a new title. Other tests cover a list
 * restored from disk, an empty table, a lost permission, loads that must be ignored and the
 * search.
 */
#include "RunFixture.h"

#include <QSignalSpy>

using namespace Qt::StringLiterals;

using namespace pelorin;

namespace {

using Load = RunFixture;

TEST_F(Load, ReadsTheTableMergesAndSaves) {
    addItems(42);
    QSignalSpy loading(model.get(), &QueueModel::loadingChanged);
    // The load is a driver call: `->` would wait for it to come back.
    QueueModel& m = *model.get();
    // The loading flag and its message are checked before the fixture's load() below, because they
    // hold only while the reading is still out.
    m.load();
    EXPECT_TRUE(m.loading());
    EXPECT_EQ(m.message(), u"Sportscodeから映像・プレイリストの一覧を読み込んでいます…"_s);
    load();
    EXPECT_TRUE(model->loaded());
    EXPECT_EQ(model->team(), "Team A");
    EXPECT_EQ(model->filmCount(), 42);
    EXPECT_EQ(model->message(), u"42件を読み込みました。保存する項目を選択してください。"_s);
    EXPECT_EQ(
        model->warning(),
        u"映像・プレイリストを種類や表示言語で除外せず表示します。追加分はSportscodeで読み込んでから再読込してください。"_s);
    EXPECT_EQ(saved(), model->films());
    // Loaded with nothing ticked is step 2; with ticks, as at the end of the next test, it is step
    // 3.
    EXPECT_EQ(model->step(), 2);
    EXPECT_EQ(model->guidance(),
              u"保存したい項目の左側にチェックを付けてください。複数選べます。"_s);
}

TEST_F(Load, AReloadKeepsTicksAndStatusesByIdAndTakesTheNewTexts) {
    const QStringList ids = addItems(3);
    load();
    model->select(ids[0], true);
    model->select(ids[1], true);
    model->status(ids[1], u"完了・拡張子非表示"_s);

    // Passing the old id keeps this the same item for the merge, although its title, date and kind
    // all change.
    app.changeItem(ids[0], simItem("Renamed", "2025/01/01", "Playlist", "mov", 4, ids[0]));
    app.removeItem(ids[2]);
    const QString added = app.addItem(simItem("New", "", "", "mov", 4));
    load();
    // Three items less the removed one plus the added one is three again, so the count alone
    // proves little and each position is checked below.
    ASSERT_EQ(model->filmCount(), 3);
    EXPECT_EQ(model->films()[0], Film(ids[0], "Renamed", "2025/01/01", "Playlist", true));
    EXPECT_EQ(model->films()[1].status, u"完了・拡張子非表示"_s);
    EXPECT_TRUE(model->films()[1].selected);
    EXPECT_EQ(model->films()[2], Film(added, "New", "", ""));
    EXPECT_EQ(model->guidance(),
              u"2件を選択中です。下の「③ ダウンロード開始」を押してください。"_s);
    EXPECT_EQ(model->step(), 3);
}

TEST_F(Load, ARestoredListMergesWithTheFirstOfRepeatedIdsAndRunsAgain) {
    const QStringList ids = addItems(1);
    QFile file(model->historyPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Both entries carry one id but differ in tick and status, so the result shows which was kept.
    // The file must be closed before restart(), where the new model reads it.
    file.write(encodeFilms({Film(ids[0], "Old", "", "", true, u"取得中"_s),
                            Film(ids[0], "Old", "", "", false, u"要確認"_s)}));
    file.close();
    restart();
    // An item stored as being fetched cannot still be under way after a restart, so it comes back
    // as interrupted.
    EXPECT_EQ(model->films()[0].status, u"中断・要確認"_s);
    load();
    ASSERT_EQ(model->filmCount(), 1);
    EXPECT_TRUE(model->films()[0].selected);
    EXPECT_EQ(model->films()[0].status, u"中断・要確認"_s);

    // The interrupted status does not bar the item: its tick survived the merge, so the run takes
    // it.
    model->start();
    EXPECT_EQ(model->films()[0].status, u"取得中"_s);
    runToEnd();
    EXPECT_EQ(model->films()[0].status, u"完了・拡張子非表示"_s);
}

TEST_F(Load, AnEmptyTableGivesAnEmptySavedList) {
    load();
    EXPECT_TRUE(model->loaded());
    EXPECT_EQ(
        model->message(),
        u"一覧が空です。Sportscodeのチーム・検索条件・読み込み状態を確認して再読込してください。"_s);
    EXPECT_EQ(saved(), FilmList{});
}

TEST_F(Load, AFailureShowsTheDriversTextAndKeepsTheOldList) {
    addItems(2);
    load();
    const FilmList before = model->films();
    app.setTrusted(false);
    load();
    EXPECT_EQ(model->message(),
              u"アクセシビリティの許可が必要です。「操作を許可」を押して設定してください。"_s);
    // A failed load takes back the loaded state of the earlier one, though films and team stay on
    // view.
    EXPECT_FALSE(model->loaded());
    EXPECT_EQ(model->films(), before);
    EXPECT_EQ(model->team(), "Team A");
    model->select(before[0].id, true); // not loaded: ignored
    EXPECT_FALSE(model->films()[0].selected);
}

TEST_F(Load, IsIgnoredWhileRunningOrInstalling) {
    const QStringList ids = addItems(1);
    load();
    model->select(ids[0], true);
    model->start();
    const QString message = model->message();
    model->load();
    EXPECT_FALSE(model->loading());
    EXPECT_EQ(model->message(), message);
    // Ends the run, so that what is ignored below is ignored because of the gate alone.
    model->halt("x");

    struct Installing : InstallGate {
        bool isInstalling() const override { return true; }
    } gate;
    model->setUpdater(&gate);
    const QString haltMessage = model->message();
    model->load();
    model->start();
    EXPECT_FALSE(model->loading() || model->running());
    EXPECT_EQ(model->message(), haltMessage);
    // The gate is a local destroyed before the fixture's model, so its address is withdrawn first.
    model->setUpdater(nullptr);
}

// Until the permission arrives, the message says what to do in the settings; the window
// becoming active again looks whether it has.
TEST_F(Load, AllowPromptsOpensTheSettingsEveryTimeAndTellsWhenThePermissionArrives) {
    const QString pending = u"システム設定の「プライバシーとセキュリティ」→「アクセシビリティ」で、"
                            u"Pelorinをオンにしてください。"
                            u"オンにしてこのウインドウに戻ると、許可を確かめます。"_s;
    const QString granted =
        u"アクセシビリティの許可を確認しました。「① 一覧を読み込む」を押してください。"_s;
    app.setTrusted(false);
    app.setPromptGrants(false);
    model->allow();
    // The second call must prompt and open the settings again, hence the counts of 2.
    model->allow();
    settle(*model.get());
    EXPECT_EQ(app.tree().promptCount(), 2);
    EXPECT_EQ(app.tree().settingsOpenCount(), 2);
    EXPECT_EQ(model->message(), pending);
    model->recheckPermission();
    settle(*model.get());
    EXPECT_EQ(model->message(), pending);

    app.setTrusted(true);
    model->recheckPermission();
    settle(*model.get());
    EXPECT_EQ(model->message(), granted);
    // Granted, the window's coming back says nothing more.
    model->halt(u"x"_s);
    const QString halted = model->message();
    model->recheckPermission();
    settle(*model.get());
    EXPECT_EQ(model->message(), halted);

    // A prompt that grants at once says so at once.
    app.setTrusted(false);
    app.setPromptGrants(true);
    // No recheckPermission() follows here: the answer to the prompt itself must bring the granted
    // message.
    model->allow();
    settle(*model.get());
    EXPECT_EQ(model->message(), granted);
}

TEST_F(Load, SelectVisibleTicksOnlyWhatTheSearchShows) {
    const QStringList ids = addItems(10);
    app.changeItem(ids[3], simItem("XABCY", "", "", "mov", 4, ids[3]));
    app.changeItem(ids[7], simItem("abc", "", "", "mov", 4, ids[7]));
    load();
    model->select(ids[0], true);
    model->setQuery("abc");
    model->selectVisible(true);
    // The two titles containing "abc" in either case are added to ids[0], which the search hides
    // but does not untick: 1 + 2 = 3.
    EXPECT_EQ(model->selectedCount(), 3);
    model->setQuery("");
    model->selectVisible(false);
    EXPECT_EQ(model->selectedCount(), 0);
    model->select("missing", true);
    EXPECT_EQ(model->selectedCount(), 0);
}

// Titles are folded for the search once per list; a reload that renames items must be seen.
TEST_F(Load, TheSearchFollowsTitlesRenamedByAReload) {
    const QStringList ids = addItems(3);
    load();
    model->setQuery(u"ＤＥＲＢＹ"_s);
    // Searching the old titles first matters: folded texts left over from this list would make the
    // renamed item go unfound after the reload.
    EXPECT_TRUE(model->visible().isEmpty());
    app.changeItem(ids[1], simItem(u"ｄｅｒｂｙ day"_s, "", "", "mov", 4, ids[1]));
    load();
    ASSERT_EQ(model->visible().size(), 1);
    EXPECT_EQ(model->visible()[0].id, ids[1]);
    model->selectVisible(true);
    EXPECT_EQ(model->selectedCount(), 1);
    EXPECT_TRUE(film(ids[1]).selected);
}

} // namespace
