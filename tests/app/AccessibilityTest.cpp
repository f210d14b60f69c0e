/*
 * Checks what a screen reader is told about the window, by reading the QAccessible interfaces of
 * its live Quick items. The fixture loads the fake queue with two films and a run under way; each
 * test adjusts the fakes, calls show(), then compares roles, names, descriptions, states and
 * actions with fixed expectations. One test walks the item tree for controls lacking a role or
 * name, while another follows the accessible tree down from the window to see what is exposed.
 * Actions are sent through the interfaces, and their effect is read back from what the fakes
 * recorded.
 */
#include "ViewFixture.h"

#include <QAccessible>
#include <QMetaEnum>
#include <QScopeGuard>
#include <set>

namespace pelorin::testing {
namespace {

// A null item gives a null interface, so lookups can be chained without a check in between. The
// interface belongs to Qt's accessibility cache: callers must not delete it, and it dies with its
// item.
QAccessibleInterface* accessible(QQuickItem* item) {
    return item ? QAccessible::queryAccessibleInterface(item) : nullptr;
}

// A value the enum does not know has no key, which gives an empty string.
QString roleName(QAccessible::Role role) {
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role));
}

// The roles of things a user acts on.
bool interactive(QAccessible::Role role) {
    static const std::set<QAccessible::Role> roles = {
        QAccessible::Button,      QAccessible::CheckBox,  QAccessible::EditableText,
        QAccessible::ProgressBar, QAccessible::ScrollBar, QAccessible::List,
        QAccessible::MenuItem,    QAccessible::Slider,    QAccessible::ComboBox,
    };
    return roles.count(role) > 0;
}

// The item's Accessible attached object says to leave it out.
bool ignored(QQuickItem* item) {
    // The attached object is a child of the item it is attached to. It is matched by class name
    // because Qt's public headers do not offer the type for a cast.
    for (QObject* child : item->children())
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child->property("ignored").toBool();
    return false;
}

struct Entry {
    QString role, name, object;
};

// Every visible item a screen reader meets, depth first: its role, its name and its
// objectName. Items that take the keyboard focus must be among them.
void walk(QQuickItem* item, QList<Entry>& found, QStringList& faults) {
    // Stopping here drops the whole subtree, which loses nothing: in Qt Quick the children of an
    // invisible item are invisible too.
    if (!item->isVisible())
        return;
    QAccessibleInterface* face = accessible(item);
    const QAccessible::Role role = face ? face->role() : QAccessible::NoRole;
    // Client is what Qt reports for a plain item that was given no role, so it counts as silent
    // just like NoRole.
    const bool spoken =
        face && role != QAccessible::NoRole && role != QAccessible::Client && !ignored(item);
    const QString name = face ? face->text(QAccessible::Name) : QString();
    // Faults are collected instead of asserted on the spot, so one run lists them all.
    if (item->activeFocusOnTab() && !spoken)
        faults << QStringLiteral("%1 takes the focus but has no role").arg(item->objectName());
    if (spoken && interactive(role) && name.trimmed().isEmpty())
        faults << QStringLiteral("%1 (%2) has no name").arg(item->objectName(), roleName(role));
    // Without an objectName the class name is recorded, so the printed row can still be traced to
    // a kind of item.
    if (spoken)
        found << Entry{roleName(role), name,
                       item->objectName().isEmpty() ? item->metaObject()->className()
                                                    : item->objectName()};
    // Children are visited even when the item itself is silent; otherwise a plain layout container
    // would hide the controls inside it.
    for (QQuickItem* child : item->childItems())
        walk(child, found, faults);
}

class Accessibility : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        // The first film is ticked and dated, the second neither, so the row descriptions are
        // tested both with and without a date.
        queue.films = {Film("a", "vs 東海大学 前半", "2024/04/06", "映像", true),
                       Film("b", "Defence Review", "", "プレイリスト")};
        items->refresh();
        queue.loaded = true;
        queue.running = true;
        queue.step = 3;
        queue.progress = 0.5;
        queue.activeTitle = "vs 東海大学 前半";
        queue.message = "Downloading 50%";
        queue.guidance = "ダウンロード中です。Sportscodeを開いたままお待ちください。";
        queue.team = "Hakuto RFC";
    }
    // A missing item or interface reads as an empty name, so a comparison with the expected text
    // fails instead of crashing.
    QString name(const QString& objectName) {
        QAccessibleInterface* face = accessible(item(objectName));
        return face ? face->text(QAccessible::Name) : QString();
    }
    QAccessible::Role role(QQuickItem* item) {
        QAccessibleInterface* face = accessible(item);
        return face ? face->role() : QAccessible::NoRole;
    }
};

TEST_F(Accessibility, EveryControlHasARoleAndAName) {
    show();
    QList<Entry> found;
    QStringList faults;
    walk(view, found, faults);
    EXPECT_TRUE(faults.isEmpty()) << faults.join("\n").toStdString();
    // The table for the record: what a screen reader meets, in order.
    QStringList seen;
    for (const Entry& e : found) {
        const QString line = QStringLiteral("| %1 | %2 | %3 |").arg(e.role, e.name, e.object);
        // Rows of the list repeat the same controls; a line identical to an earlier one is printed
        // once.
        if (!seen.contains(line))
            seen << line;
    }
    std::printf("%s\n", qPrintable(seen.join("\n")));
}

TEST_F(Accessibility, NamesCarryWhatTheEyeSees) {
    show();
    EXPECT_EQ(role(item("searchField")), QAccessible::EditableText);
    EXPECT_EQ(name("searchField"), "タイトルで検索");
    EXPECT_EQ(role(item("progressBar")), QAccessible::ProgressBar);
    EXPECT_EQ(name("progressBar"), "進捗：50%");
    // The percentage is cut, not rounded: 0.999 is 99.9%, which rounding would announce as 100%
    // before the work is done.
    queue.set(&FakeQueue::progress, 0.999);
    EXPECT_EQ(name("progressBar"), "進捗：99%");

    const struct {
        int step;
        QString names[3];
    } steps[] = {
        {1, {"① 一覧を読み込む：進行中", "② 項目を選ぶ：未着手", "③ ダウンロード：未着手"}},
        {3, {"① 一覧を読み込む：完了", "② 項目を選ぶ：完了", "③ ダウンロード：進行中"}},
    };
    // Cards before the current step read as complete, the current one as in progress, later ones
    // as not started. At step 3 that makes cards 1 and 2 complete.
    for (const auto& s : steps) {
        SCOPED_TRACE(::testing::Message() << "step " << s.step);
        queue.set(&FakeQueue::step, s.step);
        for (int n = 1; n <= 3; ++n) {
            const QString card = QStringLiteral("flowStep%1").arg(n);
            EXPECT_EQ(role(item(card)), QAccessible::StaticText);
            EXPECT_EQ(name(card), s.names[n - 1]);
        }
    }

    // The message and the current item are status lines, announced when they change; the
    // selectable message is not a field to type in.
    EXPECT_EQ(role(item("messageText")), QAccessible::StatusBar);
    EXPECT_EQ(name("messageText"), "Downloading 50%");
    EXPECT_EQ(role(item("activeTitle")), QAccessible::StatusBar);
    EXPECT_EQ(name("activeTitle"), "vs 東海大学 前半");
    QQuickItem* title = inRow("a", "titleText");
    EXPECT_EQ(role(title), QAccessible::StaticText);
    EXPECT_EQ(accessible(title)->text(QAccessible::Name), "vs 東海大学 前半");
}

// The time left is a status line whose name is the model's spoken text, renewed at most once a
// minute: the line follows every tick, and its name (what a screen reader is told of when it
// changes) only the spoken text.
TEST_F(Accessibility, TimeLeftsNameIsTheSpokenTextNotTheLine) {
    queue.timeLeft = queue.timeLeftSpoken = "残り 3 件・約 12 分";
    show();
    ASSERT_TRUE(visible("timeLeftText"));
    EXPECT_EQ(text("timeLeftText"), "残り 3 件・約 12 分");
    EXPECT_EQ(role(item("timeLeftText")), QAccessible::StatusBar);
    EXPECT_EQ(name("timeLeftText"), "残り 3 件・約 12 分");

    // Only the visible line moves to 11 minutes here; the name must stay at 12 until the spoken
    // text changes too.
    queue.set(&FakeQueue::timeLeft, "残り 3 件・約 11 分");
    EXPECT_EQ(text("timeLeftText"), "残り 3 件・約 11 分");
    EXPECT_EQ(name("timeLeftText"), "残り 3 件・約 12 分");
    queue.set(&FakeQueue::timeLeftSpoken, "残り 3 件・約 11 分");
    EXPECT_EQ(name("timeLeftText"), "残り 3 件・約 11 分");

    queue.set(&FakeQueue::timeLeft, "");
    EXPECT_FALSE(visible("timeLeftText")) << "nothing before an estimate";
    // The text is filled in again first, so that the end of the run is the only reason left for
    // the line to be hidden.
    queue.set(&FakeQueue::timeLeft, "残り 1 件・約 1 分");
    queue.set(&FakeQueue::running, false);
    EXPECT_FALSE(visible("timeLeftText"));
}

// Every interface a screen reader reaches from the window, depth first.
void reachable(QAccessibleInterface* face, QList<QAccessibleInterface*>& found) {
    found << face;
    for (int i = 0; i < face->childCount(); ++i)
        if (QAccessibleInterface* child = face->child(i)) {
            // Index and child must agree in both directions, since assistive tools navigate by
            // either.
            EXPECT_EQ(face->indexOfChild(child), i);
            reachable(child, found);
        }
}

TEST_F(Accessibility, WhatIsNotShownIsNotThereAndWhatIsDisabledOffersNothing) {
    // With no run and the first film unticked nothing is selected, which is what disables the
    // start button below.
    queue.running = false;
    queue.films[0].selected = false;
    items->refresh();
    show();
    QList<QAccessibleInterface*> found;
    reachable(QAccessible::queryAccessibleInterface(window.get()), found);
    for (const char* hidden : {"stopAfterButton", "haltButton", "progressBar", "activeTitle"}) {
        SCOPED_TRACE(hidden);
        // Comparing pointers works because Qt keeps one interface per object and returns the same
        // one for each query.
        EXPECT_FALSE(found.contains(accessible(item(hidden))));
    }
    for (const char* shown : {"startButton", "allowButton", "messageText", "flowStep1"})
        EXPECT_TRUE(found.contains(accessible(item(shown)))) << shown;

    const struct {
        const char* what;
        std::function<QQuickItem*()> control;
        bool enabled, focusable;
        QStringList actions;
    } cases[] = {
        {"start, nothing ticked", [&] { return item("startButton"); }, false, false, {}},
        {"allow", [&] { return item("allowButton"); }, true, true, {"Press", "SetFocus"}},
        {"row box",
         [&] { return inRow("b", "check"); },
         true,
         true,
         {"Toggle", "Press", "SetFocus"}},
        {"update check, no feed", [&] { return item("updateCheckButton"); }, false, false, {}},
        {"auto check",
         [&] { return item("autoCheckBox"); },
         true,
         true,
         {"Toggle", "Press", "SetFocus"}},
        {"search field", [&] { return item("searchField"); }, true, true, {"SetFocus"}},
        {"flow step", [&] { return item("flowStep2"); }, true, false, {}},
        {"message", [&] { return item("messageText"); }, true, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QAccessibleInterface* face = accessible(c.control());
        // A fatal check, because the lines below dereference the interface.
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->state().disabled, !c.enabled);
        EXPECT_EQ(face->state().focusable, c.focusable);
        ASSERT_NE(face->actionInterface(), nullptr);
        EXPECT_EQ(face->actionInterface()->actionNames(), c.actions);
        // A press on what is disabled does nothing.
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    }
    // The loop pressed each control in turn, yet only the allow button and the row box reached the
    // queue: the start button was disabled, and the remaining controls are not the queue's.
    EXPECT_EQ(queue.calls, QStringList({"allow", "select b true"}));
    EXPECT_EQ(updater.checks, 0);
}

TEST_F(Accessibility, ARowsBoxCarriesItsTitleDateKindAndStatus) {
    show();
    QAccessibleInterface* a = accessible(inRow("a", "check"));
    QAccessibleInterface* b = accessible(inRow("b", "check"));
    EXPECT_EQ(a->text(QAccessible::Name), "選択：vs 東海大学 前半");
    EXPECT_EQ(a->text(QAccessible::Description), "vs 東海大学 前半、2024/04/06、映像、選択済み");
    // The empty date is left out together with its separator, so no gap is read between title and
    // kind.
    EXPECT_EQ(b->text(QAccessible::Description), "Defence Review、プレイリスト、未選択");
    // Disabled during the run: offers nothing, and a toggle does nothing.
    EXPECT_TRUE(a->state().disabled);
    EXPECT_TRUE(a->actionInterface()->actionNames().isEmpty());
    a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(queue.calls.isEmpty());

    // The film is changed directly, so the list must be refreshed, and the window settled, before
    // the row is read again.
    queue.films[0].status = status::finished;
    queue.set(&FakeQueue::running, false);
    items->refresh();
    settle();
    // Looked up afresh, because the earlier pointer would dangle if the refresh had replaced the
    // row's item.
    a = accessible(inRow("a", "check"));
    // The finished status takes the place of the ticked or unticked wording at the end.
    EXPECT_EQ(a->text(QAccessible::Description),
              "vs 東海大学 前半、2024/04/06、映像、完了・拡張子非表示");
    EXPECT_FALSE(a->state().disabled);
}

TEST_F(Accessibility, AScreenReadersPressActsLikeAClick) {
    queue.running = false;
    // Set before the window is shown; the update button must be enabled, or its press would do
    // nothing.
    updater.canCheck = true;
    show();
    auto press = [](QQuickItem* item, const QString& action) {
        QAccessibleInterface* face = accessible(item);
        // A fatal check inside a lambda leaves only the lambda, so the remaining presses still run
        // and the totals below show which one is absent.
        ASSERT_TRUE(face && face->actionInterface());
        face->actionInterface()->doAction(action);
    };
    press(item("allowButton"), QAccessibleActionInterface::pressAction());
    press(item("updateCheckButton"), QAccessibleActionInterface::pressAction());
    press(inRow("b", "check"), QAccessibleActionInterface::toggleAction());
    press(item("autoCheckBox"), QAccessibleActionInterface::toggleAction());
    // The second film starts unticked, so one toggle selects it. The other two presses go to the
    // updater and must leave no trace in the queue.
    EXPECT_EQ(queue.calls, QStringList({"allow", "select b true"}));
    EXPECT_EQ(updater.checks, 1);
    EXPECT_TRUE(updater.automaticallyChecks);
}

} // namespace
} // namespace pelorin::testing
