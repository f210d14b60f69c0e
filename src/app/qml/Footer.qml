import QtQuick
import QtQuick.Controls.Fusion
import QtQuick.Layouts
import Pelorin

// Version, the automatic-check setting, the setting that closes each saved file's document
// window in Sportscode, the setting that starts a stopped run again by itself, and the manual
// update check. The two controls are the
// toolkit's standard ones, in the standard style that suits the dark palette, sized like the
// branded controls around them.
RowLayout {
    id: footer
    required property QueueModel queue
    required property AppUpdater updater
    // A lower update button, for a short window.
    property bool compact: false
    spacing: 8

    Text {
        objectName: "versionText"
        text: "v" + Qt.application.version
        font.pixelSize: 12
        color: Brand.gold
    }
    CheckBox {
        id: autoCheckBox
        objectName: "autoCheckBox"
        // The brand's ring, as clear as the buttons' (the standard style's mark is faint).
        FocusRing {
            shown: autoCheckBox.visualFocus
            shapeRadius: 4
        }
        text: "更新を自動確認"
        font.pixelSize: 12
        indicator.implicitWidth: 16
        indicator.implicitHeight: 16
        checked: footer.updater.automaticallyChecks
        onToggled: footer.updater.automaticallyChecks = checked
        // A screen reader's toggle writes the setting like a click does.
        Accessible.onToggleAction: footer.updater.automaticallyChecks = !checked
        Accessible.onPressAction: footer.updater.automaticallyChecks = !checked
        Accessible.name: text
    }
    CheckBox {
        id: closeDocumentsBox
        objectName: "closeDocumentsBox"
        // The brand's ring, as clear as the buttons' (the standard style's mark is faint).
        FocusRing {
            shown: closeDocumentsBox.visualFocus
            shapeRadius: 4
        }
        text: "保存後に書類ウインドウを閉じる"
        font.pixelSize: 12
        indicator.implicitWidth: 16
        indicator.implicitHeight: 16
        checked: footer.queue.closesDocuments
        onToggled: footer.queue.closesDocuments = checked
        Accessible.onToggleAction: footer.queue.closesDocuments = !checked
        Accessible.onPressAction: footer.queue.closesDocuments = !checked
        Accessible.name: text
    }
    CheckBox {
        id: resumeBox
        objectName: "resumeBox"
        // The brand's ring, as clear as the buttons' (the standard style's mark is faint).
        FocusRing {
            shown: resumeBox.visualFocus
            shapeRadius: 4
        }
        text: "停止後に自動で再開"
        font.pixelSize: 12
        indicator.implicitWidth: 16
        indicator.implicitHeight: 16
        checked: footer.queue.resumesAutomatically
        onToggled: footer.queue.resumesAutomatically = checked
        Accessible.onToggleAction: footer.queue.resumesAutomatically = !checked
        Accessible.onPressAction: footer.queue.resumesAutomatically = !checked
        Accessible.name: text
    }
    Item { Layout.fillWidth: true }
    Button {
        id: updateButton
        objectName: "updateCheckButton"
        text: "更新を確認"
        font.pixelSize: 12
        leftPadding: 14
        rightPadding: 14
        implicitHeight: Math.max(footer.compact ? 34 : 42,
                                 implicitContentHeight + topPadding + bottomPadding)
        enabled: footer.updater.canCheck && !footer.queue.running && !footer.queue.loading
        onClicked: footer.updater.check()
        Keys.onReturnPressed: updateButton.clicked()
        Keys.onEnterPressed: updateButton.clicked()
        Accessible.onPressAction: updateButton.clicked()
        Accessible.name: text
    }
}
