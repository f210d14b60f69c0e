import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Pelorin

// Asked before the window closes or the program quits while a run is under way: quitting
// abandons the run (Sportscode's own download goes on).
Popup {
    id: dialog
    objectName: "quitConfirmation"
    // The user chose to quit all the same.
    signal confirmed()

    modal: true
    focus: true
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 80 : 480, 480)
    padding: 22
    closePolicy: Popup.CloseOnEscape

    onOpened: stayButton.forceActiveFocus()

    background: Rectangle {
        color: Brand.panel
        radius: 10
        border.width: 1
        border.color: Qt.alpha(Brand.gold, 0.5)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12
        Text {
            objectName: "quitQuestion"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: "ダウンロード中です。終了しますか？"
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: Brand.text
        }
        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: "Sportscode側の取得は続きます。取得中の項目は、次回の起動時に「中断・要確認」になります。"
            font.pixelSize: 13
            color: Brand.muted
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Item { Layout.fillWidth: true }
            BrandButton {
                id: stayButton
                objectName: "keepRunningButton"
                text: "キャンセル"
                onClicked: dialog.close()
            }
            BrandButton {
                objectName: "quitAnywayButton"
                primary: true
                text: "終了する"
                onClicked: {
                    dialog.close()
                    dialog.confirmed()
                }
            }
        }
    }
}
