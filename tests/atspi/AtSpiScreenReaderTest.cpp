#include "AtSpiSession.h"
#include "EventWait.h"
#include "ScreenReader.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString button = QStringLiteral("push button");
const QString checkBox = QStringLiteral("check box");
const QString statusBar = QStringLiteral("status bar");

// The elements a user meets and acts on, and the flow steps, in the order a reader walks them.
bool control(const Heard& h) {
    static const QStringList roles{button,         checkBox,    "text",    statusBar,
                                   "progress bar", "menu item", "menu bar"};
    return roles.contains(h.role) || (h.role == "label" && h.name.contains(u'：'));
}

bool row(const Heard& h) {
    return h.role == checkBox && h.name.startsWith(u"選択：");
}

QString line(const Heard& h) {
    return QStringLiteral("%1 | %2 | %3 | %4 | %5")
        .arg(h.role, h.name, h.description, h.states.join(u' '), h.actions.join(u','));
}

void print(const char* state, const std::vector<Heard>& heard) {
    std::printf("\n%s\n| role | name | description | states | actions |\n|---|---|---|---|---|\n",
                state);
    for (const Heard& h : heard)
        if (control(h))
            std::printf("| %s |\n", qPrintable(line(h)));
}

const Heard* find(const std::vector<Heard>& heard, const QString& role, const QString& name) {
    for (const Heard& h : heard)
        if (h.role == role && h.name == name)
            return &h;
    return nullptr;
}

// The window's own controls (the rows apart), one line each; a field of the expected line
// that reads "*" matches anything (a percentage that moves by itself).
QString table(const std::vector<Heard>& heard, const QStringList& expected = {}) {
    QStringList lines;
    for (const Heard& h : heard) {
        if (!control(h) || row(h))
            continue;
        QStringList fields = line(h).split(QStringLiteral(" | "));
        if (qsizetype at = lines.size(); at < expected.size()) {
            const QStringList wanted = expected[at].split(QStringLiteral(" | "));
            for (qsizetype i = 0; i < fields.size() && i < wanted.size(); ++i)
                if (wanted[i] == u"*")
                    fields[i] = u'*';
        }
        lines << fields.join(QStringLiteral(" | "));
    }
    return lines.join(u'\n');
}

const QString on = QStringLiteral("enabled sensitive showing visible focusable");
const QString shownOnly = QStringLiteral("showing visible");
const QString text = QStringLiteral("enabled sensitive showing visible");

QString expect(const QString& role, const QString& name, const QString& states,
               const QString& actions = {}, const QString& description = {}) {
    return QStringLiteral("%1 | %2 | %3 | %4 | %5").arg(role, name, description, states, actions);
}

// The menu bar with its one menu, then the three flow steps.
QStringList flow(const char* one, const char* two, const char* three) {
    return {
        expect("menu bar", "", text),
        expect("menu bar", "Pelorin", text),
        expect("label", QStringLiteral("① 一覧を読み込む：") + one, text, {}, "Sportscodeと接続"),
        expect("label", QStringLiteral("② 項目を選ぶ：") + two, text, {}, "チェックで複数選択"),
        expect("label", QStringLiteral("③ ダウンロード：") + three, text, {}, "1件ずつ自動で保存"),
    };
}

const QString press = QStringLiteral("Press,SetFocus");
const QString toggle = QStringLiteral("Toggle,Press,SetFocus");

// The library row, the search row and the footer's controls, enabled or not.
QStringList library(bool idle) {
    const QString s = idle ? on : shownOnly;
    const QString a = idle ? press : QString();
    return {expect(button, "操作を許可", on, press), expect(button, "① 一覧を読み込む", s, a),
            expect("text", "タイトルで検索", on, "SetFocus", "タイトルで検索"),
            expect(button, "表示分を選択", s, a), expect(button, "選択解除", s, a)};
}
QStringList footer(bool idle) {
    return {expect(checkBox, "更新を自動確認", on, toggle),
            expect(checkBox, "保存後に書類ウインドウを閉じる", on, toggle),
            expect(checkBox, "停止後に自動で再開", on, toggle),
            expect(button, "更新を確認", idle ? on : shownOnly, idle ? press : QString())};
}

const QString halted =
    QStringLiteral("Sportscodeを起動し、Team Libraryを開いてください。 "
                   "自動操作を停止しました。Sportscode側の取得は自動キャンセルしません。");

} // namespace

class AtSpiScreenReaderTest : public ::testing::Test {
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

    // Reads the window until `done` holds of what it says (bounded).
    std::vector<Heard> waitFor(const std::function<bool(const std::vector<Heard>&)>& done) {
        std::vector<Heard> heard;
        pelorin::waitUntil(
            QStringLiteral("the window to say what the table expects"),
            [&] {
                heard = reader->read();
                if (done(heard))
                    return true;
                pumpFor(100);
                return false;
            },
            30000);
        return heard;
    }

    // Every control that reads as not enabled offers no action, a press on it reports failure,
    // and it changes nothing a screen reader hears (but what moves by itself in a transfer).
    void pressDisabled(const std::vector<Heard>& before, const QStringList& expected) {
        int disabled = 0;
        for (const Heard& h : before) {
            if (!control(h) || h.states.contains("enabled") || h.role == "label" ||
                h.role == statusBar || h.role == "progress bar")
                continue;
            SCOPED_TRACE(line(h).toStdString());
            ++disabled;
            EXPECT_TRUE(h.actions.isEmpty());
            EXPECT_EQ(reader->act(h.role, h.name), std::optional<bool>(false));
            EXPECT_EQ(reader->act(h.role, h.name, "Press"), std::optional<bool>(false));
        }
        pumpFor(300);
        const std::vector<Heard> after = reader->read();
        EXPECT_EQ(table(after, expected), table(before, expected));
        for (std::size_t i = 0; i < before.size() && i < after.size(); ++i)
            if (row(before[i])) {
                EXPECT_EQ(line(after[i]), line(before[i]));
            }
        std::printf("%d disabled controls pressed\n", disabled);
    }

    // The state's table: the window's own controls exactly, and every row's box enabled (with
    // its three actions) or not.
    // Reads until the window says what `expected` says and `also` holds (or the bound passes).
    std::vector<Heard> check(const char* state, const QStringList& expected, bool rowsEnabled,
                             const std::function<bool(const std::vector<Heard>&)>& also = {}) {
        SCOPED_TRACE(state);
        const std::vector<Heard> heard = waitFor([&](const std::vector<Heard>& h) {
            return table(h, expected) == expected.join(u'\n') && (!also || also(h));
        });
        print(state, heard);
        EXPECT_EQ(table(heard, expected), expected.join(u'\n'));
        int rows = 0;
        for (const Heard& h : heard) {
            if (!row(h))
                continue;
            ++rows;
            EXPECT_EQ(h.states.contains("enabled"), rowsEnabled) << line(h).toStdString();
            EXPECT_EQ(h.states.contains("focusable"), rowsEnabled) << line(h).toStdString();
            EXPECT_EQ(h.actions.join(u','), rowsEnabled ? toggle : QString());
            EXPECT_TRUE(h.description.startsWith(h.name.mid(3) + u'、')) << line(h).toStdString();
        }
        if (std::string(state) != "empty") {
            EXPECT_GE(rows, 5);
        }
        pressDisabled(heard, expected);
        return heard;
    }
    std::optional<QString> description(const std::vector<Heard>& heard, const QString& name) {
        const Heard* h = find(heard, checkBox, name);
        return h ? std::optional<QString>(h->description) : std::nullopt;
    }
};

// What a screen reader hears of the window through libatspi in each state of a run: empty,
// loaded with two ticks, running (and asked to stop after the current item), stopped by a
// fault; and what it is told while the run goes on.
TEST_F(AtSpiScreenReaderTest, AtSpiWhatAScreenReaderHearsInEachState) {
    QProcess& simulator = session.launchSimulator(
        // A transfer far longer than the checks of the running states take on a loaded machine;
        // the run ends by the simulator's death, not by the transfer's end.
        downloads.path(), {QStringLiteral("--seconds"), QStringLiteral("3600")});
    QProcess& program = session.launch(QStringLiteral(PELORIN_PROGRAM), {});
    ASSERT_TRUE(reader->attach(program.processId())) << "the program never appeared";

    check("empty",
          flow("進行中", "未着手", "未着手") + library(true) +
              QStringList{
                  expect(statusBar,
                         "SportscodeのTeam Libraryを開き、「一覧を読み込む」を押してください。",
                         text),
                  expect(button, "③ ダウンロード開始（0件）", shownOnly)} +
              footer(true),
          false);

    ASSERT_EQ(reader->act(button, "操作を許可"), std::optional<bool>(true));
    ASSERT_EQ(reader->act(button, "① 一覧を読み込む"), std::optional<bool>(true));
    const QString loaded = QStringLiteral("30件を読み込みました。保存する項目を選択してください。");
    waitFor([&](const auto& h) { return find(h, statusBar, loaded); });
    ASSERT_EQ(reader->act(checkBox, "選択：vs 東海大学 前半", "Toggle"), std::optional<bool>(true));
    ASSERT_EQ(reader->act(checkBox, "選択：vs 東海大学 後半", "Toggle"), std::optional<bool>(true));
    auto heard = check("loaded",
                       flow("完了", "完了", "進行中") + library(true) +
                           QStringList{expect(statusBar, loaded, text),
                                       expect(button, "③ ダウンロード開始（2件）", on, press)} +
                           footer(true),
                       true);
    EXPECT_EQ(description(heard, "選択：vs 東海大学 前半"),
              QStringLiteral("vs 東海大学 前半、2024/04/06、映像、選択済み"));
    EXPECT_EQ(description(heard, "選択：vs Kyoto Phoenix (Full Match)"),
              QStringLiteral("vs Kyoto Phoenix (Full Match)、2024/04/13、映像、未選択"));

    reader->listen();
    QElapsedTimer sinceStart;
    sinceStart.start();
    ASSERT_EQ(reader->act(button, "③ ダウンロード開始（2件）"), std::optional<bool>(true));
    const QString fetching = QStringLiteral("vs 東海大学 前半、2024/04/06、映像、取得中");
    const auto isFetching = [&](const std::vector<Heard>& h) {
        return description(h, "選択：vs 東海大学 前半") == fetching;
    };
    const QStringList running =
        flow("完了", "完了", "進行中") + library(false) +
        QStringList{expect(statusBar, "vs 東海大学 前半", text), expect("progress bar", "*", text),
                    expect(statusBar, "*", text), expect(statusBar, "*", text)};
    // The time left shows once the transfer's rate is known: two items of an hour each (the
    // minutes follow the real clock's jitter).
    const auto timeLeft = [](const QString& name) {
        return name.startsWith(u"残り 2 件・約 ") && name.endsWith(u" 分");
    };
    const auto timeLeftShown = [&](const std::vector<Heard>& h) {
        return isFetching(h) && std::any_of(h.begin(), h.end(), [&](const Heard& e) {
                   return e.role == statusBar && timeLeft(e.name);
               });
    };
    check("running",
          running +
              QStringList{expect(button, "この1件が終わったら停止", on, press),
                          expect(button, "自動操作を停止", on, press)} +
              footer(false),
          false, timeLeftShown);

    ASSERT_EQ(reader->act(button, "この1件が終わったら停止"), std::optional<bool>(true));
    check("running, asked to stop after the current item",
          running +
              QStringList{expect(button, "停止予約済み", shownOnly),
                          expect(button, "自動操作を停止", on, press)} +
              footer(false),
          false, isFetching);

    simulator.kill();
    const auto haltedMessage = [](const std::vector<Heard>& h) {
        return std::find_if(h.begin(), h.end(), [](const Heard& e) {
            return e.role == statusBar && e.name.endsWith(halted);
        });
    };
    heard = check("stopped by a fault",
                  flow("完了", "完了", "進行中") + library(true) +
                      QStringList{expect(statusBar, "*", text),
                                  expect(button, "③ ダウンロード開始（2件）", on, press)} +
                      footer(true),
                  true, [&](const auto& h) { return haltedMessage(h) != h.end(); });
    // The fault is the lost connection, told as the dead process's bus answers at that moment.
    const auto stopped = haltedMessage(heard);
    ASSERT_NE(stopped, heard.end());
    const QString message = stopped->name;
    EXPECT_TRUE(message.startsWith(u"Sportscodeを起動し") ||
                message.startsWith(u"Sportscodeへの接続に失敗"))
        << message.toStdString();
    EXPECT_EQ(description(heard, "選択：vs 東海大学 前半"),
              QStringLiteral("vs 東海大学 前半、2024/04/06、映像、要確認"));

    // Told while the run went on: the row's status, the item being saved, the message. Each
    // event crosses the bus in its own time, so each is waited for (bounded), not assumed.
    const auto wasTold = [&](const QString& role, const QString& what, const QString& text) {
        return pelorin::waitUntil(QStringLiteral("the screen reader to be told: ") + text, [&] {
            const auto told = reader->told();
            if (std::any_of(told.begin(), told.end(), [&](const Told& t) {
                    return t.role == role && t.what == what && t.text == text;
                }))
                return true;
            pumpFor(100);
            return false;
        });
    };
    EXPECT_TRUE(wasTold(checkBox, "description", fetching));
    EXPECT_TRUE(wasTold(checkBox, "description", "vs 東海大学 前半、2024/04/06、映像、要確認"));
    EXPECT_TRUE(wasTold(statusBar, "name", "vs 東海大学 前半"));
    EXPECT_TRUE(wasTold(statusBar, "name", message));
    // The time left is told when it first shows, then at most once a minute, however often the
    // line itself changes.
    const auto told = reader->told();
    const auto timeLeftTold = std::count_if(told.begin(), told.end(), [&](const Told& t) {
        return t.role == statusBar && t.what == u"name" && timeLeft(t.text);
    });
    EXPECT_GE(timeLeftTold, 1);
    EXPECT_LE(timeLeftTold, 1 + sinceStart.elapsed() / 60000) << sinceStart.elapsed() << " ms";
}
