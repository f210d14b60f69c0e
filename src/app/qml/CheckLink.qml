import QtQuick
import Pelorin

// 「接続を診断」 as a link beside a line that tells of a fault the check can explain; Tab
// reaches it, and Space, Return and a screen reader's press follow it.
Text {
    id: link
    signal activated()

    text: "<a href=\"check\">接続を診断</a>"
    textFormat: Text.StyledText
    linkColor: Brand.gold
    font.pixelSize: 12
    font.underline: activeFocus
    activeFocusOnTab: visible
    onLinkActivated: link.activated()
    Keys.onSpacePressed: link.activated()
    Keys.onReturnPressed: link.activated()
    Keys.onEnterPressed: link.activated()
    Accessible.role: Accessible.Link
    Accessible.name: "接続を診断"
    Accessible.onPressAction: link.activated()

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: link.activated()
    }
}
