import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Pelorin

// The search box (bound to the queue's search text) and the two bulk tick buttons.
RowLayout {
    id: row
    required property QueueModel queue
    // Closer insets, for a short window.
    property bool compact: false
    spacing: 12

    Rectangle {
        objectName: "searchBox"
        Layout.fillWidth: true
        implicitHeight: box.implicitHeight + 2 * box.anchors.topMargin
        color: Brand.panel
        radius: 7
        border.width: 1
        border.color: Qt.alpha(Brand.gold, 0.60)

        // A text field shows its focus whenever it has it, however it got it.
        FocusRing {
            shown: field.activeFocus
            shapeRadius: 7
        }

        RowLayout {
            id: box
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            anchors.topMargin: row.compact ? 8 : 12
            anchors.bottomMargin: anchors.topMargin
            spacing: 8
            Icon { name: "magnifyingglass"; color: Brand.muted; size: 14 }
            TextField {
                id: field
                objectName: "searchField"
                Layout.fillWidth: true
                padding: 0
                background: null
                font.pixelSize: 14
                color: Brand.text
                placeholderText: "タイトルで検索"
                Accessible.name: "タイトルで検索"
                placeholderTextColor: Brand.muted
                selectByMouse: true
                text: row.queue.query
                onTextEdited: row.queue.query = text
            }
        }
    }
    BrandButton {
        objectName: "selectVisibleButton"
        text: "表示分を選択"
        enabled: !row.queue.running
        onClicked: row.queue.selectVisible(true)
    }
    BrandButton {
        objectName: "clearButton"
        text: "選択解除"
        enabled: !row.queue.running
        onClicked: row.queue.selectVisible(false)
    }
}
