import QtQuick
import Pelorin

// A capsule with an item's displayed status; green once the item is finished.
Rectangle {
    id: chip
    property string text
    property bool finished: false

    implicitWidth: label.implicitWidth + 20
    implicitHeight: label.implicitHeight + 12
    radius: height / 2
    color: Qt.alpha(Brand.page, 0.70)

    Text {
        id: label
        objectName: "chipText"
        anchors.centerIn: parent
        text: chip.text
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: chip.finished ? Brand.green : Brand.muted
    }
}
