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

    // The About command; the shell shows the box.
    signal aboutRequested()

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
                text: "Pelorinを終了"
                onTriggered: Qt.quit()
                Accessible.onPressAction: triggered()
            }
        }
    }

    MainView {
        id: view
        anchors.fill: parent
        queue: window.queue
        updater: window.updater
        items: window.items
    }
}
