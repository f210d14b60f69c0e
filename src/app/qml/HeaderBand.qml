import QtQuick
import QtQuick.Layouts
import QtQuick.Shapes
import Pelorin

// The brand band at the top: titles on a dark red to black diagonal, the logo at the right.
Item {
    id: band
    // Looked up again whenever the resource folder changes.
    readonly property url logo: {
        Brand.imageFolder
        return Brand.image("KOVA")
    }
    // For a short window: closer insets, the title and its subtitle on one line, a smaller logo.
    property bool compact: false
    implicitHeight: content.implicitHeight + 2 * content.anchors.margins

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            // From the top-leading to the bottom-trailing corner as on a unit square stretched
            // over the band: the lines of equal colour run parallel to the other diagonal, so
            // the top-trailing and bottom-leading corners share the middle colour.
            fillGradient: LinearGradient {
                readonly property real across: Math.max(1, band.width * band.width + band.height * band.height)
                x1: 0; y1: 0
                x2: 2 * band.width * band.height * band.height / across
                y2: 2 * band.width * band.width * band.height / across
                GradientStop { position: 0; color: Qt.alpha(Brand.deepRed, 0.80) }
                GradientStop { position: 1; color: Brand.page }
            }
            startX: 0; startY: 0
            PathLine { x: band.width; y: 0 }
            PathLine { x: band.width; y: band.height }
            PathLine { x: 0; y: band.height }
            PathLine { x: 0; y: 0 }
        }
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.margins: band.compact ? 10 : 18
        spacing: 18

        GridLayout {
            columns: band.compact ? 2 : 1
            rowSpacing: band.compact ? 0 : 7
            columnSpacing: 14
            Text {
                Layout.columnSpan: band.compact ? 2 : 1
                text: "KOVA  /  PERFORMANCE ANALYSIS"
                font.pixelSize: 11
                font.bold: true
                font.letterSpacing: 1.8
                color: Brand.gold
            }
            Text {
                text: "Pelorin"
                font.pixelSize: 25
                font.weight: Font.ExtraBold
                color: Brand.text
            }
            Text {
                Layout.alignment: band.compact ? Qt.AlignBaseline : Qt.AlignLeft
                text: "Team Libraryから、選んだ項目を順番に保存"
                font.pixelSize: 13
                color: Brand.muted
            }
        }
        Item { Layout.fillWidth: true }
        Rectangle {
            objectName: "logo"
            visible: String(band.logo) !== ""
            Layout.preferredWidth: band.compact ? 130 : 190
            Layout.preferredHeight: band.compact ? 54 : 78
            color: "white"
            radius: 7
            Accessible.role: Accessible.Graphic
            Accessible.name: "KOVA Alvendale"
            Image {
                anchors.fill: parent
                anchors.margins: 10
                source: band.logo
                fillMode: Image.PreserveAspectFit
                smooth: true
                mipmap: true
            }
        }
    }
}
