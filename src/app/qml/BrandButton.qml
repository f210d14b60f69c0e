import QtQuick
import QtQuick.Controls.Basic
import Pelorin

// The program's own push button: filled dark red when primary, panel-coloured otherwise.
Button {
    id: control
    property bool primary: false

    font.pixelSize: 13
    font.weight: Font.DemiBold
    leftPadding: 14
    rightPadding: 14
    topPadding: 0
    bottomPadding: 0
    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: Math.max(42, contentItem.implicitHeight)
    opacity: !enabled ? 0.4 : (pressed ? 0.7 : 1.0)

    // Space presses a button already; Enter and Return do too.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    // A screen reader's press is a click too (by default it would only press and release).
    Accessible.onPressAction: control.clicked()
    // Named from the start, not only once a screen reader has connected.
    Accessible.name: text

    contentItem: Text {
        text: control.text
        font: control.font
        color: Brand.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 7
        color: control.primary ? Brand.deepRed : Brand.panel
        border.width: 1
        border.color: control.primary ? Brand.red : Qt.alpha(Brand.gold, 0.65)

        FocusRing {
            shown: control.visualFocus
            shapeRadius: 7
        }
    }
}
