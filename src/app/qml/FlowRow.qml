import QtQuick
import QtQuick.Layouts
import Pelorin

// The three flow steps, highlighted from the queue's current step; the cards share the
// width left by the chevrons equally.
RowLayout {
    id: row
    property int step: 1
    property bool compact: false
    spacing: 10

    FlowStep {
        objectName: "flowStep1"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        number: 1
        title: "一覧を読み込む"
        detail: "Sportscodeと接続"
        step: row.step
        compact: row.compact
    }
    Icon { name: "chevron-right"; color: Brand.gold; size: 13 }
    FlowStep {
        objectName: "flowStep2"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        number: 2
        title: "項目を選ぶ"
        detail: "チェックで複数選択"
        step: row.step
        compact: row.compact
    }
    Icon { name: "chevron-right"; color: Brand.gold; size: 13 }
    FlowStep {
        objectName: "flowStep3"
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        number: 3
        title: "ダウンロード"
        detail: "1件ずつ自動で保存"
        step: row.step
        compact: row.compact
    }
}
