/*
 * Starts the real program in a private session and walks its accessibility tree from outside, as
 * assistive software would. The walk is repeated until a control built late appears, and the last
 * reading is then checked: no control may lack a name, certain role and title pairs must be
 * present, and a button that belongs to a run must be absent.
 */
#include "AtSpiFixture.h"

#include <QSet>

namespace {

struct Control {
    QString role, title;
};

// Only these roles are collected and must have names. Elements with other roles are still walked
// through, because controls can sit beneath them.
const QSet<QString> controlRoles{
    QStringLiteral("AXButton"),      QStringLiteral("AXCheckBox"),    QStringLiteral("AXTextField"),
    QStringLiteral("AXPopUpButton"), QStringLiteral("AXRadioButton"), QStringLiteral("AXSlider"),
    QStringLiteral("AXMenuItem"),
};

} // namespace

using AtSpiOwnWindowTest = AtSpiFixture;

// The program's window, read through the same backend from outside: every control has a role
// and a name, and the window's main controls are there under their own names.
TEST_F(AtSpiOwnWindowTest, AtSpiEveryControlOfTheProgramsWindowHasARoleAndAName) {
    session.launch(QStringLiteral(PELORIN_PROGRAM), {QStringLiteral("--in-process")});
    const std::int32_t pid = AtSpiSession::waitForApplication(*atspi, QStringLiteral("Pelorin"));
    ASSERT_NE(pid, 0) << "the program never appeared in the registry";
    // The window's content is built after it shows: read until the footer's last control is.
    const auto readControls = [&] {
        std::vector<Control> found;
        // A breadth-first walk with the vector as its queue. It goes by index because appending
        // children can reallocate the vector and would invalidate iterators. The limit of 3000
        // counts elements visited, not controls found, and keeps a huge or cyclic tree from
        // holding the test forever.
        std::vector<ax::Element> work{atspi->applicationElement(pid)};
        for (std::size_t next = 0; next < work.size() && next < 3000; ++next) {
            // The results are read by position, so read[0] is the role and read[1] the title; keep
            // the two orders in step.
            const auto read = atspi->copyMultipleAttributeValues(
                work[next], {QStringLiteral("AXRole"), QStringLiteral("AXTitle")});
            const QString* role = ax::get<QString>(read[0].value);
            const QString* title = ax::get<QString>(read[1].value);
            if (role && controlRoles.contains(*role))
                found.push_back({*role, title ? *title : QString()});
            const auto children =
                atspi->copyAttributeValue(work[next], QStringLiteral("AXChildren"));
            if (const auto* list = ax::get<std::vector<ax::Element>>(children.value))
                work.insert(work.end(), list->begin(), list->end());
        }
        return found;
    };
    // Overwritten on each poll, so after the wait it holds the very reading that satisfied it.
    std::vector<Control> controls;
    ASSERT_TRUE(pelorin::waitUntil(QStringLiteral("the window's controls on the bus"), [&] {
        controls = readControls();
        return std::any_of(controls.begin(), controls.end(), [](const Control& c) {
            return c.title == QStringLiteral("更新を自動確認");
        });
    }));

    ASSERT_FALSE(controls.empty());
    for (const Control& control : controls)
        EXPECT_FALSE(control.title.trimmed().isEmpty())
            << "a control without a name, role " << control.role.toStdString();

    const Control expected[] = {
        {QStringLiteral("AXButton"), QStringLiteral("操作を許可")},
        {QStringLiteral("AXButton"), QStringLiteral("表示分を選択")},
        {QStringLiteral("AXButton"), QStringLiteral("選択解除")},
        {QStringLiteral("AXButton"), QStringLiteral("① 一覧を読み込む")},
        {QStringLiteral("AXButton"), QStringLiteral("更新を確認")},
        {QStringLiteral("AXCheckBox"), QStringLiteral("更新を自動確認")},
    };
    // What is not shown is not there: the stop buttons belong to a run.
    for (const Control& control : controls)
        EXPECT_NE(control.title, QStringLiteral("自動操作を停止"));
    // Role and title must match on the same element: a check box titled 更新を確認 would not satisfy
    // the button entry of that name.
    for (const Control& control : expected) {
        const bool found = std::any_of(controls.begin(), controls.end(), [&](const Control& c) {
            return c.role == control.role && c.title == control.title;
        });
        EXPECT_TRUE(found) << control.role.toStdString() << " " << control.title.toStdString();
    }
}
