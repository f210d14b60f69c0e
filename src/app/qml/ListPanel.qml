import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Pelorin

// The item list: a caption, then the lazily built rows of the visible items, or the empty
// state when none is visible.
Rectangle {
    id: panel
    required property QueueModel queue
    required property VisibleFilmsModel items

    // A saved item's row asks to see its file.
    signal revealRequested(string filmId)

    color: Brand.panel
    radius: 8

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 12
            Layout.bottomMargin: 12
            Text {
                objectName: "listCaption"
                text: panel.queue.loaded ? "② 保存する項目を選択 / アップロード日時"
                                         : "前回の一覧 — ①で最新の一覧を読み込んでください"
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Brand.gold
            }
            Item { Layout.fillWidth: true }
            Text {
                text: "ステータス"
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Brand.gold
            }
        }
        Rectangle {
            id: listStart
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Qt.alpha(Brand.gold, 0.34)
        }
        ListView {
            id: list
            objectName: "itemList"
            Accessible.role: Accessible.List
            Accessible.name: "項目一覧"

            // Set while the list itself moves the focus from row to row.
            property bool steering: false

            // Focus on row `index`'s check box, scrolled into view.
            function focusRow(index: int, reason: int) {
                steering = true
                positionViewAtIndex(index, ListView.Contain)
                const target = itemAtIndex(index) as ItemRow
                if (target)
                    target.takeFocus(reason)
                steering = false
            }
            // A row's box got the focus from the keyboard. Coming from outside the list, the
            // focus enters at the first row (tab) or the last (back-tab); it is moved there once
            // the focus change under way has finished.
            function rowFocused(index: int, reason: int) {
                if (steering)
                    return
                const entry = reason === Qt.BacktabFocusReason ? count - 1 : 0
                if (index !== entry) {
                    entering.index = entry
                    entering.reason = reason
                    entering.start()
                } else
                    positionViewAtIndex(index, ListView.Contain)
            }
            // Tab (forward) or back-tab from row `index`: the next row, or out of the list.
            function stepFocus(index: int, forward: bool): bool {
                const next = index + (forward ? 1 : -1)
                const reason = forward ? Qt.TabFocusReason : Qt.BacktabFocusReason
                if (next >= 0 && next < count) {
                    focusRow(next, reason)
                    return true
                }
                const beyond = (forward ? listEnd : listStart).nextItemInFocusChain(forward)
                if (beyond)
                    beyond.forceActiveFocus(reason)
                return beyond !== null
            }

            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: panel.items
            boundsBehavior: Flickable.StopAtBounds
            reuseItems: true
            ScrollBar.vertical: ScrollBar {
                objectName: "listScrollBar"
                Accessible.name: "項目一覧のスクロール"
                // Shown for as long as there is anything to scroll to, not only while scrolling;
                // it ends above the panel's rounded corner.
                policy: size < 1.0 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                bottomPadding: panel.radius
            }
            // The rows and the empty state read the panel and the list by id. Qt 6.4 refuses to
            // create delegates under "pragma ComponentBehavior: Bound", the way to say that such
            // ids are meant; so qmllint is told here instead.
            // qmllint disable unqualified
            delegate: ItemRow {
                id: entry
                width: ListView.view.width
                queue: panel.queue
                onStepPressed: (event, forward) => event.accepted = list.stepFocus(entry.index, forward)
                onFocusedByKey: reason => list.rowFocused(entry.index, reason)
                onRevealRequested: panel.revealRequested(entry.filmId)
                outline: Qt.rect(-list.x, list.contentY - list.y - y, panel.width, panel.height)
                outlineRadius: panel.radius
            }
            header: EmptyState {
                objectName: "emptyState"
                width: ListView.view.width
                height: visible ? implicitHeight : 0
                visible: list.count === 0
                noFilms: panel.queue.filmCount === 0
            }
            // qmllint enable unqualified
        }
        // Moves the focus into the list once the focus change under way has finished.
        Timer {
            id: entering
            property int index
            property int reason
            interval: 0
            onTriggered: list.focusRow(index, reason)
        }
        // Where the focus chain continues after the last row.
        Item { id: listEnd }
    }

    // The stroke is drawn over the rows, as an outline of the panel's shape.
    Rectangle {
        anchors.fill: parent
        radius: panel.radius
        color: "transparent"
        border.width: 1
        border.color: Qt.alpha(Brand.gold, 0.34)
    }
}
