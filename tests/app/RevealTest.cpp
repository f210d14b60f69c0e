/*
 * Checks the link that a saved film's row shows for its file: when it is visible, what it says and
 * is read out as, and how the keyboard and a screen reader reach and press it. The fixture makes
 * one unsaved film and two finished ones, and enters the finished ones in the queue's record.
 * Presses are observed as the view's revealRequested signal, which carries the film's id.
 */
#include "ViewFixture.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

namespace pelorin::testing {
namespace {

// A saved item's row offers its file in the file manager; the others offer nothing.
class Reveal : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        queue.films = {
            Film("a", "Alpha", "2024/05/01", "映像", true),
            Film("b", "Beta", "", "プレイリスト", false, status::finished),
            Film("c", "Gamma", "2024/05/03", "", false, status::finished),
        };
        queue.loaded = true;
        items->refresh();
        // Films b and c get a record entry with a file path, while a has neither the finished
        // status nor an entry. The fake queue doesn't redeclare record(), so this is the one
        // inherited from the real model.
        for (const char* id : {"b", "c"})
            queue.record().add(
                {id, id, "", "", QStringLiteral("/tmp/%1.mov").arg(id), 0, {}, {}, "KOVA"});
    }

    QQuickItem* focused() const { return window->activeFocusItem(); }
    // Which row and control has the focus, as "c/reveal".
    QString where() const {
        // With no focus at all the result is empty; outside the rows it is the control's name
        // alone, such as "startButton".
        QString control = focused() ? focused()->objectName() : QString();
        for (QQuickItem* i = focused(); i; i = i->parentItem())
            if (i->property("filmId").isValid())
                return i->property("filmId").toString() + u'/' + control;
        return control;
    }
    void press(Qt::Key key) {
        QTest::keyClick(window.get(), key);
        settle();
    }
};

TEST_F(Reveal, ASavedRowOffersItsFileAndTheKeyboardAndScreenReaderPressIt) {
    show();
    // The link item exists in every row and is only hidden here, which is why it can be asked for
    // its visibility.
    EXPECT_FALSE(inRow("a", "reveal")->isVisible());
    QQuickItem* link = inRow("c", "reveal");
    ASSERT_TRUE(link->isVisible());
    EXPECT_TRUE(link->property("text").toString().contains(QStringLiteral("フォルダを開く")));
    // Qt keeps the interface in its own cache and owns it, so the test must not delete it.
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(link);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("フォルダを開く：Gamma"));
    EXPECT_EQ(spoken->role(), QAccessible::Link);

    // The signal is named as text and looked up at run time. The one spy collects all three
    // presses, so the expected counts go 1, 2, 3.
    QSignalSpy asked(view, SIGNAL(revealRequested(QString)));
    link->forceActiveFocus(Qt::OtherFocusReason);
    settle();
    ASSERT_EQ(focused(), link) << where().toStdString() << " "
                               << focused()->metaObject()->className();
    press(Qt::Key_Space);
    EXPECT_EQ(asked.size(), 1) << "Space";
    press(Qt::Key_Return);
    EXPECT_EQ(asked.size(), 2) << "Return";
    spoken->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // An assertion that ends the test, so the loop below is known to cover exactly three signals.
    ASSERT_EQ(asked.size(), 3) << "the screen reader's press";
    for (const auto& call : asked)
        EXPECT_EQ(call.value(0).toString(), "c");

    // The file was found gone: the row says so, read out as such.
    queue.record().setMissing("c", true);
    // Only c is marked, so its link must change both texts while b's, checked last, keeps the
    // original one.
    settle();
    EXPECT_EQ(link->property("text").toString(),
              QStringLiteral("保存したファイルが見つかりません"));
    EXPECT_EQ(spoken->text(QAccessible::Name),
              QStringLiteral("保存したファイルが見つかりません：Gamma"));
    EXPECT_TRUE(inRow("b", "reveal")->property("text").toString().contains("フォルダを開く"));
}

// Tab goes through each row's controls in order, the link after its box, and back-tab returns
// the same way.
TEST_F(Reveal, TabReachesTheLinkBetweenItsRowAndTheNext) {
    show();
    item("clearButton")->forceActiveFocus(Qt::TabFocusReason);
    // Five stops for three rows: the hidden link of row a takes no part in the tab order.
    const QStringList order = {"a/check", "b/check", "b/reveal", "c/check", "c/reveal"};
    QStringList reached;
    for (qsizetype i = 0; i < order.size(); ++i) {
        press(Qt::Key_Tab);
        reached << where();
    }
    EXPECT_EQ(reached, order);
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), item("startButton")) << where().toStdString();
    reached.clear();
    for (qsizetype i = 0; i < order.size(); ++i) {
        press(Qt::Key_Backtab);
        // Prepending puts the backward walk, which begins at "c/reveal", into the same order as
        // the expected list.
        reached.prepend(where());
    }
    EXPECT_EQ(reached, order);
}

} // namespace
} // namespace pelorin::testing
