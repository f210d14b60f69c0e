import QtQuick
import QtQuick.Layouts
import Pelorin

// The one-line instruction of what to do next.
Rectangle {
    id: banner
    property string text
    property bool running: false

    color: Qt.alpha(Brand.deepRed, 0.30)
    radius: 7
    implicitHeight: content.implicitHeight + 24

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 12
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
