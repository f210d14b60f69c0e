import QtQuick
import QtQuick.Layouts
import Pelorin

// The one-line instruction of what to do next.
Rectangle {
    id: banner
    property string text
    property bool running: false
    // Closer insets, for a short window.
    property bool compact: false

    color: Qt.alpha(Brand.deepRed, 0.30)
    radius: 7
    implicitHeight: content.implicitHeight + 2 * content.anchors.topMargin

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: banner.compact ? 8 : 12
        anchors.bottomMargin: anchors.topMargin
        spacing: 8
        Icon {
            objectName: "guidanceIcon"
            name: banner.running ? "arrow-down-circle" : "arrow-turn-down-right"
            size: 13
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 2
        }
        Text {
            objectName: "guidanceText"
            Layout.fillWidth: true
            text: banner.text
            font.pixelSize: 13
            font.weight: Font.Medium
            color: Brand.text
            wrapMode: Text.Wrap
        }
    }
}
