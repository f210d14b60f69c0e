import QtQuick
import QtQuick.Layouts
import Pelorin

// The team shown in Sportscode, the tick count, and the permission and load buttons.
RowLayout {
    id: row
    required property QueueModel queue
    required property AppUpdater updater
    spacing: 16

    // Takes the room the counts and buttons leave (the row's flexible space); a team name too
    // long for it is cut short.
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 5
        Text {
            text: "TEAM LIBRARY"
            font.pixelSize: 11
            font.bold: true
            font.letterSpacing: 1.3
            color: Brand.gold
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Icon { name: "sportscourt"; size: 16 }
            Text {
                objectName: "teamLabel"
                Layout.fillWidth: true
                text: row.queue.team
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Brand.text
            }
        }
    }
    ColumnLayout {
        spacing: 2
        Text {
            objectName: "selectedCountText"
            Layout.alignment: Qt.AlignRight
            text: String(row.queue.selectedCount)
            // The monospaced face keeps the digits of equal width as the count changes.
            font.family: "Noto Sans Mono CJK JP"
            font.pixelSize: 29
            font.weight: Font.ExtraBold
            color: Brand.gold
        }
        Text {
            objectName: "filmCountText"
            Layout.alignment: Qt.AlignRight
            text: "選択 / " + row.queue.filmCount + "件"
            font.pixelSize: 12
            color: Brand.muted
        }
    }
    BrandButton {
        objectName: "allowButton"
        text: "操作を許可"
        onClicked: row.queue.allow()
    }
    BrandButton {
        objectName: "loadButton"
        text: row.queue.loading ? "読み込み中…" : "① 一覧を読み込む"
        enabled: !row.queue.running && !row.queue.loading && !row.updater.installing
        onClicked: row.queue.load()
    }
}
