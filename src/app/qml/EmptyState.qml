import QtQuick
import QtQuick.Layouts
import Pelorin

// What the list shows when no item is visible: nothing read yet, or no search match.
Item {
    id: empty
    property bool noFilms: true
    implicitHeight: Math.max(220, column.implicitHeight)

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        spacing: 12
        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "list-bullet-rectangle"
            color: Brand.gold
            size: 38
        }
        Text {
            objectName: "emptyTitle"
            Layout.alignment: Qt.AlignHCenter
            text: empty.noFilms ? "Team Libraryの項目を読み込んでください" : "該当する項目がありません"
            font.pixelSize: 13
            color: Brand.text
        }
        Text {
            objectName: "emptyHint"
            Layout.alignment: Qt.AlignHCenter
            text: empty.noFilms ? "初回はアクセシビリティでこのアプリを許可します。" : "検索条件を変更してください。"
            font.pixelSize: 12
            color: Brand.muted
        }
    }
}
