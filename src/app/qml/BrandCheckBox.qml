import QtQuick
import QtQuick.Controls.Basic
import Pelorin

// A check box with the brand's red accent; `shown` is what the box displays, and a click
// only asks `requested(next)` of its owner, so the box never shows a state nobody holds.
CheckBox {
    id: control
    property bool shown: false
    signal requested(bool next)

    checked: shown
    nextCheckState: function() {
        control.requested(!control.shown)
        return control.shown ? Qt.Checked : Qt.Unchecked
    }
    // A screen reader's toggle asks the owner too, instead of flipping the box by itself.
    Accessible.onToggleAction: control.requested(!control.shown)
    Accessible.onPressAction: control.requested(!control.shown)
    padding: 0
    spacing: 0
    implicitWidth: 16
    implicitHeight: 16

    indicator: Rectangle {
        implicitWidth: 16
        implicitHeight: 16
        x: 0
        y: (control.height - height) / 2
        radius: 4
        color: control.checked ? Brand.red : Qt.rgba(1, 1, 1, 0.08)
        border.width: control.checked ? 0 : 1
        border.color: Qt.rgba(1, 1, 1, 0.35)
        opacity: control.enabled ? 1.0 : 0.45

        Icon {
            anchors.centerIn: parent
            name: "checkmark"
            color: "white"
            size: 12
            visible: control.checked
        }
        FocusRing {
            shown: control.visualFocus
            shapeRadius: 4
        }
    }
    contentItem: Item {}
}
