import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Pelorin

// Progress of the current item, the message line, and the start and stop controls.
Rectangle {
    id: panel
    required property QueueModel queue
    // The connection check, offered beside a message that tells of the library's structure
    // (none where the window runs no check).
    property Diagnostics diagnostics: null
    signal checkRequested()
    // Closer insets, for a short window.
    property bool compact: false

    // Whole percent, truncated toward zero: 0.999 reads 99%.
    readonly property string percentage: Math.trunc(queue.progress * 100) + "%"

    color: Brand.panel
    radius: 8
    border.width: 1
    border.color: Qt.alpha(Brand.gold, 0.34)
    implicitHeight: column.implicitHeight + 2 * column.anchors.topMargin

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        anchors.topMargin: panel.compact ? 12 : 18
        anchors.bottomMargin: anchors.topMargin
        spacing: panel.compact ? 6 : 12

        RowLayout {
            objectName: "progressLine"
            visible: panel.queue.running
            Layout.fillWidth: true
            spacing: 8
            Text {
                objectName: "activeTitle"
                Layout.fillWidth: true
                text: panel.queue.activeTitle
                // Announced whenever the run moves on to another item.
                Accessible.role: Accessible.StatusBar
                Accessible.name: text
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 13
                font.weight: Font.DemiBold
                color: Brand.text
            }
            Text {
                objectName: "percentage"
                text: panel.percentage
                font.family: "Noto Sans Mono CJK JP"
                font.pixelSize: 13
                color: Brand.gold
            }
        }
        ProgressBar {
            id: bar
            objectName: "progressBar"
            visible: panel.queue.running
            Layout.fillWidth: true
            from: 0
            to: 1.0
            value: panel.queue.progress
            // The bar reports no value of its own to assistive technologies; its name carries it.
            Accessible.name: "進捗：" + panel.percentage
            background: Rectangle {
                implicitHeight: 6
                radius: 3
                color: Qt.rgba(1, 1, 1, 0.12)
            }
            contentItem: Item {
                implicitHeight: 6
                Rectangle {
                    width: bar.visualPosition * parent.width
                    height: parent.height
                    radius: 3
                    color: Brand.red
                }
            }
        }
        TextEdit {
            objectName: "messageText"
            Layout.fillWidth: true
            text: panel.queue.message
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            // Selectable, but not a field to type in: a status line, announced when it changes.
            Accessible.role: Accessible.StatusBar
            Accessible.name: text
            font.pixelSize: 13
            color: Brand.text
            selectionColor: Qt.alpha(Brand.red, 0.6)
        }
        CheckLink {
            objectName: "messageCheckLink"
            visible: panel.diagnostics !== null && !panel.queue.running
                     && panel.queue.messageOffersCheck
            onActivated: panel.checkRequested()
        }
        // While a stopped run waits to start again by itself: when it will try, under the
        // stop's reason.
        Text {
            objectName: "resumeText"
            visible: panel.queue.resumeNotice !== ""
            Layout.fillWidth: true
            text: panel.queue.resumeNotice
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font.pixelSize: 12
            color: Brand.muted
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            ColumnLayout {
                spacing: 4
                // While a run goes on, once it can be estimated: the items and minutes left, beside
                // the stop buttons so that the list keeps its height. Its name is renewed at most
                // once a minute, so a screen reader is not told of every tick.
                Text {
                    objectName: "timeLeftText"
                    visible: panel.queue.running && panel.queue.timeLeft !== ""
                    text: panel.queue.timeLeft
                    Accessible.role: Accessible.StatusBar
                    Accessible.name: panel.queue.timeLeftSpoken
                    font.pixelSize: 12
                    color: Brand.muted
                }
                RowLayout {
                    spacing: 8
                    Icon { name: "arrow-down-to-line"; color: Brand.muted; size: 12 }
                    Text {
                        text: "1件ずつ順番に保存"
                        font.pixelSize: 12
                        color: Brand.muted
                    }
                }
            }
            Item { Layout.fillWidth: true }
            BrandButton {
                objectName: "startButton"
                visible: !panel.queue.running
                primary: true
                text: "③ ダウンロード開始（" + panel.queue.selectedCount + "件）"
                enabled: panel.queue.loaded && panel.queue.selectedCount > 0 && !panel.queue.starting
                onClicked: panel.queue.start()
            }
            BrandButton {
                objectName: "stopAfterButton"
                visible: panel.queue.running
                text: panel.queue.stopAfterCurrent ? "停止予約済み" : "この1件が終わったら停止"
                enabled: !panel.queue.stopAfterCurrent
                onClicked: panel.queue.stopAfterCurrent = true
            }
            BrandButton {
                objectName: "haltButton"
                // Also ends the wait of a stopped run that would start again by itself.
                visible: panel.queue.running || panel.queue.resumeWaiting
                text: "自動操作を停止"
                onClicked: panel.queue.stop()
            }
        }
    }
}
