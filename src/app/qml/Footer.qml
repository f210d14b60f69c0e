import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Pelorin

// Version, the automatic-check setting and the manual update check.
RowLayout {
    id: footer
    required property var queue
    required property var updater
    spacing: 8

    Text {
        objectName: "versionText"
        text: "v" + Qt.application.version
        font.pixelSize: 12
        color: Brand.gold
    }
    CheckBox {
        objectName: "autoCheckBox"
        text: "更新を自動確認"
        font.pixelSize: 12
        checked: footer.updater.automaticallyChecks
        onToggled: footer.updater.automaticallyChecks = checked
    }
    Item { Layout.fillWidth: true }
    Button {
        objectName: "updateCheckButton"
        text: "更新を確認"
        font.pixelSize: 12
        enabled: footer.updater.canCheck && !footer.queue.running && !footer.queue.loading
        onClicked: footer.updater.check()
    }
}
