import QtQuick
import Pelorin

// The brand's keyboard-focus mark: a gold ring just outside the rounded shape it surrounds.
// Placed as a child of that shape; shown while `shown` holds.
Rectangle {
    property bool shown: false
    property real shapeRadius: 0
    readonly property real gap: 3

    visible: shown
    anchors.fill: parent
    anchors.margins: -gap
    radius: shapeRadius + gap
    color: "transparent"
    border.width: 2
    border.color: Brand.gold
}
