import QtQuick
import QtQuick.Layouts
import Pelorin

// The content of the program's only window. It owns nothing: it shows the queue and the
// updater and changes them only through their operations and writable properties.
Item {
    id: view
    required property QueueModel queue
    required property AppUpdater updater
    required property VisibleFilmsModel items
    // The connection check that the links below ask for (none where the window runs none).
    property Diagnostics diagnostics: null
    signal checkRequested()
    // A saved item's row asks to see its file in the file manager.
    signal revealRequested(string filmId)

    readonly property int minimumWidth: 860
    readonly property int minimumHeight: 820
    // A window too short for the full insets (a laptop's screen) draws everything closer, so
    // that the list keeps three rows at the minimum size.
    readonly property bool compact: height < 900
    readonly property url pattern: {
        Brand.imageFolder
        return Brand.image("Pattern")
    }

    implicitWidth: 960
    implicitHeight: 960

    Rectangle {
        anchors.fill: parent
        color: Brand.page
    }
    Image {
        objectName: "pattern"
        anchors.fill: parent
        visible: String(view.pattern) !== ""
        source: view.pattern
        fillMode: Image.Tile
        opacity: 0.07
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        HeaderBand {
            objectName: "headerBand"
            Layout.fillWidth: true
            compact: view.compact
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 3
            color: Brand.gold
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: view.compact ? 14 : 24
            spacing: view.compact ? 6 : 12

            FlowRow {
                Layout.fillWidth: true
                step: view.queue.step
                compact: view.compact
            }
            GuidanceBanner {
                Layout.fillWidth: true
                compact: view.compact
                text: view.queue.guidance
                running: view.queue.running
            }
            LibraryRow {
                Layout.fillWidth: true
                queue: view.queue
                updater: view.updater
            }
            SearchRow {
                Layout.fillWidth: true
                queue: view.queue
                compact: view.compact
            }
            ListPanel {
                objectName: "listPanel"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 60
                queue: view.queue
                items: view.items
                onRevealRequested: filmId => view.revealRequested(filmId)
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Text {
                    objectName: "noteLine"
                    Layout.fillWidth: true
                    text: view.queue.warning !== "" ? view.queue.warning
                                                    : "映像・プレイリストを、Sportscodeに表示される順番で処理します。"
                    font.pixelSize: 12
                    color: Brand.muted
                    wrapMode: Text.Wrap
                }
                CheckLink {
                    objectName: "unreadableRowsLink"
                    visible: view.diagnostics !== null && view.queue.unreadableRows > 0
                    onActivated: view.checkRequested()
                }
            }
            RunPanel {
                Layout.fillWidth: true
                compact: view.compact
                queue: view.queue
                diagnostics: view.diagnostics
                onCheckRequested: view.checkRequested()
            }
            Footer {
                Layout.fillWidth: true
                compact: view.compact
                queue: view.queue
                updater: view.updater
            }
            // The error lines and the closing note sit in a positioner: it places a line that
            // appears before the window's first layout as reliably as one that appears later.
            Column {
                id: tail
                Layout.fillWidth: true
                spacing: 12
                Text {
                    objectName: "saveError"
                    width: tail.width
                    visible: view.queue.saveError !== ""
                    text: view.queue.saveError
                    font.pixelSize: 12
                    color: Brand.orange
                    wrapMode: Text.Wrap
                }
                Text {
                    objectName: "configError"
                    width: tail.width
                    visible: view.updater.hasConfigurationError
                    text: view.updater.configurationError
                    font.pixelSize: 12
                    color: Brand.orange
                    wrapMode: Text.Wrap
                }
                Text {
                    objectName: "closingNote"
                    width: tail.width
                    text: "保存完了 → 拡張子を隠す → 次の項目、の順に処理します。プレイリストの形式はSportscode側の選択を使用します。取得と保存はSportscodeが行います。処理中はTeam Libraryのチーム・選択・検索条件を変更しないでください。"
                    font.pixelSize: 12
                    color: Brand.muted
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
