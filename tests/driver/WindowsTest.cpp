/*
 * Checks how the driver finds the application and lists its windows, against an in-memory
 * accessibility tree whose answers and errors the tests set. Each test arranges the application
 * element's attributes, calls the driver, and compares either the returned windows or the text of
 * the error it raised. The tree also counts requests by kind, which lets a test prove that a step
 * was not reached.
 */
#include "DriverFixture.h"

using namespace drivertest;

namespace {

using WindowsTest = DriverTest;

const QString permissionMessage =
    QStringLiteral("アクセシビリティの許可が必要です。「操作を許可」を押して設定してください。");
const QString notRunningMessage =
    QStringLiteral("Sportscodeを起動し、Team Libraryを開いてください。");

TEST_F(WindowsTest, PermissionIsCheckedBeforeTheApplicationIsLookedUp) {
    tree.setTrusted(false);
    // Permission and process are both missing here, so the message shows which check comes first,
    // and the zero count shows that the second was not tried.
    tree.setRunning(SCUI::bundleID, {});
    EXPECT_EQ(messageOf([&] { ui.windows(); }), permissionMessage);
    EXPECT_EQ(tree.requests(MemoryTree::Op::runningApplications), 0);

    tree.setTrusted(true);
    EXPECT_EQ(messageOf([&] { ui.windows(); }), notRunningMessage);
    EXPECT_EQ(tree.requests(MemoryTree::Op::copyAttributeValue), 0);
}

TEST_F(WindowsTest, EveryCallCreatesTheApplicationElementAfreshWithATwoSecondTimeOut) {
    tree.setRunning(SCUI::bundleID, {812, 900});
    EXPECT_EQ(ui.app(), app);
    EXPECT_EQ(ui.app(), app);
    // Two calls give two creations and two time-out settings, so the driver does not reuse an
    // element from an earlier call.
    EXPECT_EQ(tree.requests(MemoryTree::Op::applicationElement), 2);
    EXPECT_EQ(tree.requests(MemoryTree::Op::setMessagingTimeout), 2);
    EXPECT_EQ(tree.messagingTimeout(app), 2.0);
}

TEST_F(WindowsTest, ToleratedWindowListCodesFallBackToFocusedMainAndChildWindows) {
    Element focused = tree.node({{"AXRole", text("AXWindow")}});
    Element main = tree.node({{"AXRole", text("AXWindow")}});
    Element child = tree.child(app, {{"AXRole", text("AXWindow")}});
    tree.child(app, {{"AXRole", text("AXMenuBar")}});
    tree.set(app, "AXFocusedWindow", focused);
    tree.set(app, "AXMainWindow", main);
    // The focused window is now a child as well, yet it is expected once. The order is focused,
    // main, then children, and the menu bar is left out by its role.
    tree.appendChild(app, focused);
    for (ax::ErrorCode code : {ax::errorNoValue, ax::errorAttributeUnsupported}) {
        tree.setError(app, "AXWindows", code);
        EXPECT_EQ(ui.windows(), (std::vector<Element>{focused, main, child})) << code;
    }
}

TEST_F(WindowsTest, OtherWindowListCodesRaiseTheConnectionMessageWithTheCode) {
    // A usable focused window is present, so falling back would succeed. The error shows that
    // these codes do not lead there.
    tree.set(app, "AXFocusedWindow", tree.node({{"AXRole", text("AXWindow")}}));
    for (ax::ErrorCode code : {ax::errorCannotComplete, ax::errorFailure, ax::errorAPIDisabled}) {
        tree.setError(app, "AXWindows", code);
        EXPECT_EQ(messageOf([&] { ui.windows(); }),
                  "Sportscodeへの接続に失敗しました（AX " + QString::number(code) +
                      "）。許可直後の場合はこのアプリを再起動してください。");
    }
    tree.setTimeout(app, "AXWindows");
    EXPECT_EQ(messageOf([&] { ui.windows(); }),
              "Sportscodeへの接続に失敗しました（AX -25204）。許可直後の場合はこのアプリを再起動"
              "してください。");
    EXPECT_DOUBLE_EQ(tree.virtualDelay(), 2.0); // the time-out the driver set
}

TEST_F(WindowsTest, AWindowFoundSeveralWaysIsListedOnceAndNonElementsAreIgnored) {
    Element w = window();
    Element other = window();
    tree.set(app, "AXFocusedWindow", w);
    tree.set(app, "AXMainWindow", text("AXWindow"));
    // w is focused and also the second child. It keeps the place where it was first found, giving
    // w, other and not other, w.
    tree.setChildren(app, {other, w});
    EXPECT_EQ(ui.windows(), (std::vector<Element>{w, other}));
}

TEST_F(WindowsTest, NoWindowNamesTheProcessAndItsAttributes) {
    tree.child(app, {{"AXRole", text("AXMenuBar")}});
    EXPECT_EQ(messageOf([&] { ui.windows(); }),
              "Sportscodeのウィンドウが取得できません。PID 812、属性 [\"AXRole\", "
              "\"AXChildren\"]。Team Libraryを前面にして再読込してください。");

    // When these two requests fail as well, the message falls back to PID 0 and an empty list, and
    // the missing window is still what gets reported.
    tree.setAttributeNamesError(app, ax::errorCannotComplete);
    tree.setPidError(app, ax::errorCannotComplete);
    EXPECT_EQ(messageOf([&] { ui.windows(); }),
              "Sportscodeのウィンドウが取得できません。PID 0、属性 []。Team "
              "Libraryを前面にして再読込してください。");
}

TEST_F(WindowsTest, RequestPermissionPromptsAndOpensTheSettings) {
    ui.requestPermission();
    EXPECT_EQ(tree.promptCount(), 1);
    EXPECT_EQ(tree.settingsOpenCount(), 1);
}

} // namespace
