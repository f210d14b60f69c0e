import QtQuick
import QtQuick.Layouts
import Pelorin

// One numbered card of the flow row: active, done (a tick in the badge) or pending.
Rectangle {
    id: card
    property int number: 1
    property string title
    property string detail
    property int step: 1
    // Closer insets, for a short window.
    property bool compact: false
    readonly property int inset: compact ? 8 : 12

    readonly property bool active: step === number
    readonly property bool done: step > number
    readonly property string badgeText: done ? "✓" : String(number)
    readonly property color badgeFill: active ? Brand.red : Qt.alpha(Brand.gold, 0.15)
    readonly property color stroke: active ? Brand.red : Qt.alpha(Brand.gold, 0.34)
    readonly property string stateText: done ? "完了" : (active ? "進行中" : "未着手")

    // Read out as one text with its state; the texts inside say nothing more on their own.
    Accessible.role: Accessible.StaticText
    Accessible.name: "①②③".charAt(number - 1) + " " + title + "：" + stateText
    Accessible.description: detail

    color: Brand.panel
    radius: 8
    border.width: 1
    border.color: stroke
    implicitHeight: content.implicitHeight + 2 * inset
    implicitWidth: content.implicitWidth + 24

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: card.inset
        anchors.bottomMargin: card.inset
        spacing: 10

        Rectangle {
            objectName: "badge"
            Layout.preferredWidth: 30
            Layout.preferredHeight: 30
            radius: 15
            color: card.badgeFill
            Text {
                anchors.centerIn: parent
                text: card.badgeText
                font.pixelSize: 17
                font.bold: true
                color: Brand.text
                Accessible.ignored: true
            }
        }
        ColumnLayout {
            spacing: card.compact ? 2 : 4
            Text {
                text: card.title
                font.pixelSize: 14
                font.bold: true
                color: Brand.text
                Accessible.ignored: true
            }
            Text {
                text: card.detail
                font.pixelSize: 12
                color: Brand.muted
                Accessible.ignored: true
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
        }
    }
}
