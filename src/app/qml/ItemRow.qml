import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Pelorin

// One item of the list: its tick, title, date and kind, and its status chip.
Item {
    id: row
    required property QueueModel queue
    required property int index
    required property string filmId
    required property string title
    required property string date
    required property string kind
    required property string detail
    required property bool selected
    required property string chip
    required property bool chipFinished
    required property string savedPath
    required property bool savedMissing

    // The list panel's rounded outline in this row's coordinates, and its corner radius: the
    // tint and the divider stay inside it.
    property rect outline: Qt.rect(0, 0, width, height)
    property real outlineRadius: 0

    // The whole row in one text, its empty parts left out.
    readonly property string spoken: {
        const parts = []
        for (const part of [title, date, kind, chip])
            if (part !== "")
                parts.push(part)
        return parts.join("、")
    }

    implicitHeight: content.implicitHeight + 20 + 1

    // The list decides where the keyboard goes from a row; it accepts the key event (which QML
    // has no type for here) when it moved the focus.
    signal stepPressed(var event, bool forward)
    signal focusedByKey(int reason)
    // The saved file, to be shown in the file manager.
    signal revealRequested()

    // Set while the focus moves between this row's own controls.
    property bool steering: false

    // Back-tab into a row lands on its last control.
    function takeFocus(reason: int) {
        const last = reason === Qt.BacktabFocusReason && reveal.visible
        moveFocus(last ? reveal : check, reason)
    }
    function moveFocus(target: Item, reason: int) {
        steering = true
        target.forceActiveFocus(reason)
        steering = false
    }

    PanelSlice {
        objectName: "tint"
        anchors.fill: parent
        anchors.bottomMargin: 1
        color: row.selected ? Qt.alpha(Brand.deepRed, 0.35) : "transparent"
        outline: Qt.rect(row.outline.x - x, row.outline.y - y, row.outline.width, row.outline.height)
        radius: row.outlineRadius
    }

    RowLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 10
        spacing: 14

        BrandCheckBox {
            id: check
            objectName: "check"
            shown: row.selected
            enabled: row.queue.loaded && !row.queue.running
            Accessible.name: "選択：" + row.title
            // The whole row in one text, so that a change of status is heard on the box.
            Accessible.description: row.spoken
            onRequested: next => row.queue.select(row.filmId, next)
            // The keyboard walks the rows by their order in the list, not by the order in
            // which the list happened to build them, and the list keeps the focused row in view.
            Keys.onTabPressed: event => {
                if (reveal.visible)
                    row.moveFocus(reveal, Qt.TabFocusReason)
                else
                    row.stepPressed(event, true)
            }
            Keys.onBacktabPressed: event => row.stepPressed(event, false)
            // Read once the reason is known, which is after the focus itself has changed.
            onVisualFocusChanged: {
                if (visualFocus && !row.steering && (focusReason === Qt.TabFocusReason || focusReason === Qt.BacktabFocusReason))
                    row.focusedByKey(focusReason)
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6
            TextEdit {
                objectName: "titleText"
                Layout.fillWidth: true
                text: row.title
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                font.pixelSize: 14
                font.weight: Font.Medium
                color: Brand.text
                selectionColor: Qt.alpha(Brand.red, 0.6)
            }
            Text {
                objectName: "detailText"
                Layout.fillWidth: true
                text: row.detail
                font.pixelSize: 12
                color: Brand.muted
                wrapMode: Text.Wrap
            }
            // The saved file in the file manager; once found gone, the row says so instead (and
            // a press looks again).
            Button {
                id: reveal
                objectName: "reveal"
                readonly property string label: Qt.platform.os === "osx" ? "Finderに表示" : "フォルダを開く"
                visible: row.savedPath !== ""
                text: row.savedMissing ? "保存したファイルが見つかりません" : label
                padding: 0
                // The brand's focus ring, as on the row's box.
                background: Item {
                    FocusRing {
                        shown: reveal.visualFocus
                        shapeRadius: 2
                    }
                }
                contentItem: Text {
                    text: reveal.text
                    font.pixelSize: 12
                    font.underline: reveal.visualFocus || (reveal.hovered && !row.savedMissing)
                    color: row.savedMissing ? Brand.muted : Brand.gold
                }
                HoverHandler {
                    cursorShape: row.savedMissing ? Qt.ArrowCursor : Qt.PointingHandCursor
                }
                onClicked: row.revealRequested()
                Keys.onReturnPressed: row.revealRequested()
                Keys.onEnterPressed: row.revealRequested()
                Keys.onTabPressed: event => row.stepPressed(event, true)
                Keys.onBacktabPressed: row.moveFocus(check, Qt.BacktabFocusReason)
                onVisualFocusChanged: {
                    if (visualFocus && !row.steering && (focusReason === Qt.TabFocusReason || focusReason === Qt.BacktabFocusReason))
                        row.focusedByKey(focusReason)
                }
                Accessible.role: row.savedMissing ? Accessible.StaticText : Accessible.Link
                Accessible.name: (row.savedMissing ? text : label) + "：" + row.title
                Accessible.onPressAction: row.revealRequested()
            }
        }
        Item { Layout.minimumWidth: 12; Layout.preferredWidth: 12 }
        StatusChip {
            objectName: "chip"
            text: row.chip
            finished: row.chipFinished
        }
    }

    PanelSlice {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Qt.alpha(Brand.gold, 0.15)
        outline: Qt.rect(row.outline.x - x, row.outline.y - y, row.outline.width, row.outline.height)
        radius: row.outlineRadius
    }
}
