/*
 * Checks the rows of the item list as the window draws them, with a fake queue in place of the
 * real model. A test fills the fake's fields, calls refresh if it changed the films by hand, and
 * then shows the view. Once the window is up, a change reaches it through set or setFilms, while a
 * plain assignment goes unnoticed. What the user does comes back in the fake's calls and query.
 */
#include "Brand.h"
#include "ViewFixture.h"

#include <QAccessible>
#include <QColor>
#include <QTest>

namespace pelorin::testing {
namespace {

class ListPanel : public ViewFixture {
protected:
    // The films are assigned directly, so refresh must follow. The tests count on the differences:
    // b and c start ticked, b has no date, and c is finished.
    void SetUp() override {
        ViewFixture::SetUp();
        queue.films = {
            Film("a", "Alpha", "2024/05/01", "映像"),
            Film("b", "Beta", "", "プレイリスト", true),
            Film("c", "Gamma", "2024/05/03", "", true, status::finished),
        };
        items->refresh();
    }

    bool checked(const QString& id) const {
        QQuickItem* box = inRow(id, "check");
        return box && box->property("checked").toBool();
    }
    // A missing row gives false too, so a false answer means something only where the same row is
    // also seen enabled.
    bool checkEnabled(const QString& id) const {
        QQuickItem* box = inRow(id, "check");
        return box && box->isEnabled();
    }
    void click(const QString& id) {
        QQuickItem* box = inRow(id, "check");
        ASSERT_NE(box, nullptr);
        const QPointF centre = box->mapToScene(QPointF(box->width() / 2, box->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    }
};

TEST_F(ListPanel, ChecksAreDisabledBeforeALoadAndDuringARun) {
    show();
    EXPECT_EQ(text("listCaption"), "前回の一覧 — ①で最新の一覧を読み込んでください");
    EXPECT_TRUE(checked("b")) << "a restored tick is shown";
    EXPECT_FALSE(checkEnabled("a"));

    queue.set(&FakeQueue::loaded, true);
    EXPECT_EQ(text("listCaption"), "② 保存する項目を選択 / アップロード日時");
    EXPECT_TRUE(checkEnabled("a"));

    queue.set(&FakeQueue::running, true);
    EXPECT_FALSE(checkEnabled("a"));
    EXPECT_FALSE(enabled("selectVisibleButton"));
    EXPECT_FALSE(enabled("clearButton"));
    EXPECT_TRUE(enabled("searchField"));
}

TEST_F(ListPanel, ABoxShowsOnlyWhatTheModelHolds) {
    queue.loaded = true;
    show();
    click("a");
    settle();
    EXPECT_EQ(queue.calls, QStringList{"select a true"});
    EXPECT_TRUE(checked("a"));
    // b and c were ticked from the start, so a makes three.
    EXPECT_EQ(text("selectedCountText"), "3");

    // The model ignores ticks during a run; the box must not pretend otherwise (the window
    // has not heard of the run yet, so the box is still enabled).
    queue.running = true;
    // b is ticked, so the click asks to untick it, and the tick must survive.
    click("b");
    settle();
    EXPECT_TRUE(checked("b"));
}

TEST_F(ListPanel, ChipsAndTintFollowEachItem) {
    queue.films << Film("d", "Delta", "", "", false, status::fetching)
                << Film("e", "Epsilon", "", "", true, status::interrupted);
    items->refresh();
    show();
    // The tint follows the tick alone: c and e have it whatever their status, d does not. The
    // chip's text follows the status first, and the tick decides it only for a and b, which were
    // given none.
    const struct {
        QString id, chip;
        QColor colour;
        bool tinted;
    } cases[] = {
        {"a", "未選択", Brand::muted, false},
        {"b", "選択済み", Brand::muted, true},
        {"c", "完了・拡張子非表示", Brand::green, true},
        {"d", "取得中", Brand::muted, false},
        {"e", "中断・要確認", Brand::muted, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        QQuickItem* chip = inRow(c.id, "chipText");
        ASSERT_NE(chip, nullptr);
        EXPECT_EQ(chip->property("text").toString(), c.chip);
        EXPECT_EQ(chip->property("color").value<QColor>().rgb(), c.colour.rgb());
        const QColor tint = inRow(c.id, "tint")->property("color").value<QColor>();
        // rgb() leaves the alpha out, so the alpha is checked on its own.
        EXPECT_EQ(tint.alpha() > 0, c.tinted);
        if (c.tinted) {
            EXPECT_EQ(tint.rgb(), Brand::deepRed.rgb());
        }
    }
    EXPECT_EQ(inRow("a", "detailText")->property("text").toString(), "2024/05/01  \u2022  映像");
    // Without a date the separator goes too.
    EXPECT_EQ(inRow("b", "detailText")->property("text").toString(), "プレイリスト");
}

TEST_F(ListPanel, CheckBoxesAreNamedAfterTheirItem) {
    show();
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(inRow("b", "check"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(QAccessible::Name), "選択：Beta");
}

TEST_F(ListPanel, EmptyStatesAndTheSearchField) {
    queue.films.clear();
    items->refresh();
    show();
    EXPECT_TRUE(visible("emptyState"));
    EXPECT_EQ(text("emptyTitle"), "Team Libraryの項目を読み込んでください");
    EXPECT_EQ(text("emptyHint"), "初回はアクセシビリティでこのアプリを許可します。");

    queue.setFilms({Film("a", "Alpha", "", ""), Film("b", "Beta", "", "")});
    settle();
    EXPECT_FALSE(visible("emptyState"));

    // Typing writes the whole text at once; the list follows the model's search.
    QQuickItem* field = item("searchField");
    field->forceActiveFocus();
    // insert changes the text from code, which does not emit textEdited as typing would, so the
    // signal is sent by hand.
    QMetaObject::invokeMethod(field, "insert", Q_ARG(int, 0), Q_ARG(QString, "zz"));
    QMetaObject::invokeMethod(field, "textEdited");
    settle();
    EXPECT_EQ(queue.query, "zz");
    EXPECT_TRUE(visible("emptyState"));
    // A search that matches neither film has its own title and hint, apart from those of a list
    // with no films.
    EXPECT_EQ(text("emptyTitle"), "該当する項目がありません");
    EXPECT_EQ(text("emptyHint"), "検索条件を変更してください。");

    // A change of the model's search shows in the field.
    queue.set(&FakeQueue::query, "");
    settle();
    EXPECT_EQ(text("searchField"), "");
    EXPECT_FALSE(visible("emptyState"));
    EXPECT_NE(row("b"), nullptr);

    // Sending clicked directly skips the enabled state, so this checks only that the two buttons
    // ask for opposite values.
    QMetaObject::invokeMethod(item("clearButton"), "clicked");
    QMetaObject::invokeMethod(item("selectVisibleButton"), "clicked");
    EXPECT_EQ(queue.calls, QStringList({"selectVisible false", "selectVisible true"}));
}

} // namespace
} // namespace pelorin::testing
