import QtQuick
import QtQuick.Controls.Fusion
import Pelorin

// The program's single window: the main view under a menu bar whose first menu carries
// About and the update command.
ApplicationWindow {
    id: window
    objectName: "main"
    required property QueueModel queue
    required property AppUpdater updater
    required property VisibleFilmsModel items
    // The connection check and the export; a window shown without them offers neither.
    property Diagnostics diagnostics: null

    // The About command; the shell shows the box.
    signal aboutRequested()
    // The export command; the shell asks where to write the file.
    signal exportRequested()
    // The record of saved items as CSV; the shell asks where to write it.
    signal recordExportRequested()
    // A saved item's file, to be shown in the file manager (the desktop integration answers).
    signal revealRequested(string filmId)

    // Opens the connection check's dialog and runs the check.
    function openDiagnostics() {
        if (!diagnostics)
            return
        diagnosticsDialog.open()
        diagnostics.check()
    }

    // The same rule as the footer's update button.
    readonly property bool canCheckForUpdates: updater.canCheck && !queue.running && !queue.loading

    title: "Pelorin"
    width: 960
    height: 960 + (menuBar ? menuBar.height : 0)
    minimumWidth: view.minimumWidth
    minimumHeight: view.minimumHeight + (menuBar ? menuBar.height : 0)
    color: Brand.page


    menuBar: MenuBar {
        Menu {
            objectName: "applicationMenu"
            title: "Pelorin"
            MenuItem {
                objectName: "aboutItem"
                text: "Pelorinについて"
                onTriggered: window.aboutRequested()
                Accessible.onPressAction: triggered()
            }
            MenuItem {
                objectName: "updateCommand"
                text: "アップデートを確認…"
                enabled: window.canCheckForUpdates
                onTriggered: window.updater.check()
                Accessible.onPressAction: triggered()
            }
            MenuSeparator {}
            MenuItem {
                objectName: "checkCommand"
                text: "接続を診断"
                enabled: window.diagnostics !== null && window.diagnostics.available
                onTriggered: window.openDiagnostics()
                Accessible.onPressAction: triggered()
            }
            MenuItem {
                objectName: "exportCommand"
                text: "診断情報を書き出す…"
                enabled: window.diagnostics !== null && window.diagnostics.available
                onTriggered: window.exportRequested()
                Accessible.onPressAction: triggered()
            }
            MenuItem {
                objectName: "recordExportCommand"
                text: "保存記録を書き出す…"
                onTriggered: window.recordExportRequested()
                Accessible.onPressAction: triggered()
            }
            MenuSeparator {}
            MenuItem {
                objectName: "quitCommand"
                text: "Pelorinを終了"
                onTriggered: Qt.quit()
                Accessible.onPressAction: triggered()
            }
        }
    }

    // Back from the system's settings: a permission asked for may have arrived.
    onActiveChanged: if (active) queue.recheckPermission()

    // The quit command's key, Ctrl+Q (on the Mac, ⌘Q), whether or not the menu is open; spelled
    // out, since some platforms' themes bind no key to the standard Quit.
    Shortcut {
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        onActivated: Qt.quit()
    }

    // The shell turns a request to quit into closing this window first, so quitting and
    // closing both ask here, during a run and while a stopped run waits to start again; never
    // while nothing runs.
    property bool quitConfirmed: false
    onClosing: (close) => {
        if ((queue.running || queue.resumeWaiting) && !quitConfirmed) {
            close.accepted = false
            quitConfirmation.open()
        }
    }

    MainView {
        id: view
        anchors.fill: parent
        queue: window.queue
        updater: window.updater
        items: window.items
        diagnostics: window.diagnostics
        onCheckRequested: window.openDiagnostics()
        onRevealRequested: filmId => window.revealRequested(filmId)
    }

    DiagnosticsDialog {
        id: diagnosticsDialog
        diagnostics: window.diagnostics
        onExportRequested: window.exportRequested()
    }

    QuitConfirmation {
        id: quitConfirmation
        onConfirmed: {
            window.quitConfirmed = true
            Qt.quit()
        }
    }
}
