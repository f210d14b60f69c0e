import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Pelorin

// The connection check's steps as they passed or failed, and the diagnostic export.
Popup {
    id: dialog
    objectName: "diagnosticsDialog"
    property Diagnostics diagnostics: null
    // The shell asks where to write the file.
    signal exportRequested()

    readonly property bool ready: diagnostics !== null && diagnostics.available

    modal: true
    focus: true
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 80 : 640, 680)
    padding: 22
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        color: Brand.panel
        radius: 10
        border.width: 1
        border.color: Qt.alpha(Brand.gold, 0.5)
    }

    // The popup's one child: it sizes the popup to fit.
    ColumnLayout {
        anchors.fill: parent
        spacing: 12
        Text {
            text: "接続を診断"
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: Brand.text
        }
        Text {
            objectName: "diagnosticsSummary"
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            font.pixelSize: 13
            color: dialog.diagnostics && dialog.diagnostics.outcome === "failed" ? Brand.orange : Brand.muted
            text: !dialog.diagnostics ? ""
                : dialog.diagnostics.busy && dialog.diagnostics.outcome === "" ? "確認しています…"
                : dialog.diagnostics.outcome === "passed" ? "すべての項目を確認できました。"
                : dialog.diagnostics.outcome === "failed" ? "確認できなかった項目があります。対処を行ってから、もう一度診断してください。"
                : ""
        }
        Repeater {
            objectName: "diagnosticsSteps"
            model: dialog.diagnostics ? dialog.diagnostics.steps : []
            delegate: RowLayout {
                id: stepRow
                required property var modelData
                Layout.fillWidth: true
                spacing: 10
                Text {
                    Layout.alignment: Qt.AlignTop
                    text: stepRow.modelData.passed ? "✓" : "✗"
                    font.pixelSize: 14
                    font.bold: true
                    color: stepRow.modelData.passed ? Brand.green : Brand.orange
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Text {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: stepRow.modelData.name + "：" + stepRow.modelData.found
                        font.pixelSize: 13
                        color: Brand.text
                        Accessible.role: Accessible.StaticText
                        Accessible.name: (stepRow.modelData.passed ? "確認済み " : "失敗 ") + text
                    }
                    Text {
                        Layout.fillWidth: true
                        visible: !stepRow.modelData.passed && stepRow.modelData.advice !== ""
                        wrapMode: Text.Wrap
                        text: "→ " + stepRow.modelData.advice
                        font.pixelSize: 12
                        color: Brand.orange
                    }
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Qt.alpha(Brand.gold, 0.3)
        }
        CheckBox {
            id: redactBox
            objectName: "redactBox"
            checked: dialog.diagnostics ? dialog.diagnostics.redact : true
            onToggled: if (dialog.diagnostics) dialog.diagnostics.redact = checked
            text: "タイトルや値、ファイルの場所を伏せ字にする（識別子とPelorinが探す名前はそのまま）"
            font.pixelSize: 12
            contentItem: Text {
                leftPadding: redactBox.indicator.width + 8
                text: redactBox.text
                font: redactBox.font
                color: Brand.text
                verticalAlignment: Text.AlignVCenter
            }
        }
        Text {
            objectName: "exportStatus"
            Layout.fillWidth: true
            visible: text !== ""
            wrapMode: Text.Wrap
            text: dialog.diagnostics ? dialog.diagnostics.exportStatus : ""
            font.pixelSize: 12
            color: Brand.muted
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            BrandButton {
                objectName: "checkAgainButton"
                text: "接続を診断"
                enabled: dialog.ready
                onClicked: dialog.diagnostics.check()
            }
            BrandButton {
                objectName: "exportButton"
                text: "診断情報を書き出す…"
                enabled: dialog.ready
                onClicked: dialog.exportRequested()
            }
            Item { Layout.fillWidth: true }
            BrandButton {
                objectName: "closeDiagnosticsButton"
                primary: true
                text: "閉じる"
                onClicked: dialog.close()
            }
        }
    }
}
