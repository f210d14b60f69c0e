import QtQuick
import QtQuick.Controls.Basic
import Pelorin

// The program's single window: the main view under a menu bar whose first menu carries
// About and the update command.
ApplicationWindow {
    id: window
    objectName: "main"
    required property var shell

    readonly property var queue: shell.queue
    readonly property var updater: shell.updater
    // The same rule as the footer's update button.
    readonly property bool canCheckForUpdates: updater.canCheck && !queue.running && !queue.loading

    // The platform's dark appearance for the standard controls, whatever the system says.
    palette.window: "#1e1e22"
    palette.windowText: Brand.text
    palette.base: Brand.panel
    palette.alternateBase: "#1e1e22"
    palette.text: Brand.text
    palette.button: "#34343a"
    palette.buttonText: Brand.text
    palette.brightText: "white"
    palette.light: "#5a5a62"
    palette.midlight: "#46464e"
    palette.mid: "#6e6e76"
    palette.dark: "#0f0f12"
    palette.shadow: "black"
    palette.highlight: "#0a84ff"
    palette.highlightedText: "white"
    palette.placeholderText: Brand.muted
    palette.toolTipBase: "#1e1e22"
    palette.toolTipText: Brand.text
    palette.disabled.windowText: "#78787f"
    palette.disabled.text: "#78787f"
    palette.disabled.buttonText: "#78787f"

    title: "Pelorin"
    width: 960
    height: 960 + (menuBar ? menuBar.height : 0)
    minimumWidth: view.minimumWidth
    minimumHeight: view.minimumHeight + (menuBar ? menuBar.height : 0)
    color: Brand.page


    menuBar: MenuBar {
        Menu {
            title: "Pelorin"
            MenuItem {
                objectName: "aboutItem"
                text: "Pelorinについて"
                onTriggered: shell.about()
            }
            MenuItem {
                objectName: "updateCommand"
                text: "アップデートを確認…"
                enabled: window.canCheckForUpdates
                onTriggered: window.updater.check()
            }
            MenuSeparator {}
            MenuItem {
                text: "Pelorinを終了"
                onTriggered: Qt.quit()
            }
        }
    }

    MainView {
        id: view
        anchors.fill: parent
        queue: window.queue
        updater: window.updater
        items: window.shell.items
    }
}
