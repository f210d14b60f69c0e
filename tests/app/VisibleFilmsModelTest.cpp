/*
 * Checks how the list model follows its source and how it words a film for display. The fixture
 * owns a source list that the model reads through a lambda; a test edits the source, calls
 * refresh(), and reads from the signal spies whether rows were changed in place or the list was
 * reset. The rules for the detail line and the status chip are static functions, so they are
 * tested from tables without a model.
 */
#include "VisibleFilmsModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace pelorin {
namespace {

// The second film has no date and the third no kind, so empty fields are present in the model too.
FilmList threeFilms() {
    return {Film("a", "Alpha", "2024/05/01", "映像"), Film("b", "Beta", "", "プレイリスト"),
            Film("c", "Gamma", "2024/05/03", "")};
}

class VisibleFilmsModelTest : public ::testing::Test {
protected:
    // Must stay declared before the model, whose lambda reads it, just as the model must come
    // before the tester and the spies attached to it.
    FilmList source = threeFilms();
    VisibleFilmsModel model{[this] { return source; }};
    // Checks the model's signals and indexes on its own during every test; in Fatal mode an
    // inconsistency aborts the program.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QSignalSpy resets{&model, &QAbstractItemModel::modelReset};
    QSignalSpy changes{&model, &QAbstractItemModel::dataChanged};

    QVariant at(int row, VisibleFilmsModel::Role role) const {
        return model.data(model.index(row), role);
    }
};

TEST_F(VisibleFilmsModelTest, SameItemsRedrawOnlyTheChangedRowsInPlace) {
    // Rows 0 and 2 are not neighbours, so two signals are expected and none for row 1.
    source[0].selected = true;
    source[2].status = status::fetching;
    model.refresh();

    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changes.count(), 2);
    // Arguments 0 and 1 of dataChanged are the first and last changed index; both being row 0
    // means the signal covers that row alone.
    EXPECT_EQ(changes[0][0].toModelIndex().row(), 0);
    EXPECT_EQ(changes[0][1].toModelIndex().row(), 0);
    EXPECT_EQ(changes[1][0].toModelIndex().row(), 2);
    EXPECT_TRUE(at(0, VisibleFilmsModel::SelectedRole).toBool());
    EXPECT_EQ(at(2, VisibleFilmsModel::StatusRole).toString(), status::fetching);

    model.refresh();
    EXPECT_EQ(changes.count(), 2) << "nothing changed, nothing announced";
}

TEST_F(VisibleFilmsModelTest, OtherItemsOrOrderResetTheList) {
    source.removeAt(1);
    model.refresh();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.rowCount(), 2);

    // After the removal the list is a, c. Swapping keeps the same ids but in another order, which
    // has to count as a reset as well.
    std::swap(source[0], source[1]);
    model.refresh();
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(at(0, VisibleFilmsModel::IdRole).toString(), "c");

    source.clear();
    model.refresh();
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(VisibleFilmsModelRules, DetailLineJoinsDateAndKindLeavingOutEmptyOnes) {
    const struct {
        QString date, kind, detail;
    } cases[] = {
        {"2024/05/01", "映像", "2024/05/01  \u2022  映像"},
        {"", "映像", "映像"},
        {"2024/05/01", "", "2024/05/01"},
        {"", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VisibleFilmsModel::detail(Film("x", "t", c.date, c.kind)), c.detail)
            << c.date.toStdString() << " / " << c.kind.toStdString();
}

TEST(VisibleFilmsModelRules, ChipTextAndColourFollowTheStoredStatus) {
    const struct {
        QString status;
        bool selected;
        QString chip;
        bool green;
    } cases[] = {
        {status::unselected, false, "未選択", false},
        {status::unselected, true, "選択済み", false},
        {status::queued, true, "待機中", false},
        {status::fetching, false, "取得中", false},
        {status::finished, true, "完了・拡張子非表示", true},
        {status::needsCheck, false, "要確認", false},
        {status::interrupted, true, "中断・要確認", false},
        {"完了", false, "完了", true},
        {"選択済み完了", true, "選択済み完了", false},
        {"保留", true, "保留", false},
    };
    for (const auto& c : cases) {
        const Film f("x", "t", "", "", c.selected, c.status);
        EXPECT_EQ(VisibleFilmsModel::chipText(f), c.chip) << c.status.toStdString();
        EXPECT_EQ(VisibleFilmsModel::chipFinished(f), c.green) << c.status.toStdString();
    }
}

} // namespace
} // namespace pelorin
