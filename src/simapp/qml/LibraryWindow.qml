// The simulated application's windows. Accessible roles are explicit, so the accessibility
// tree comes out as written: window → switcher, [sidebar outline], table → rows → cells →
// texts, Download button, and while shown the progress sheet or an alert drawn inside the
// window. Identifiers travel in descriptions, progress values in the indicator's name and
// documents in the description of a document window's content (see the mapping document).
import QtQuick
import QtQuick.Controls
import QtQml.Models
import SportscodeSim

Window {
    id: library
    required property SimView sim
    title: "Team Library"
    width: 760
    height: 600
    visible: true
    color: "#f2f2f2"

    component Cell: Item {
        property alias text: label.text
        width: 200
        height: parent ? parent.height : 28
        Accessible.role: Accessible.Cell
        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            x: 8
            width: parent.width - 16
            elide: Text.ElideRight
            color: "#202020"
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Column {
        id: page
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        Rectangle {
            width: page.width
            height: 36
            radius: 4
            color: "#e0e0e0"
            Accessible.role: Accessible.ToolBar
            Accessible.name: "Toolbar"

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                x: 8
                width: 220
                height: 26
                radius: 4
                color: "white"
                border.color: "#b0b0b0"
                Accessible.role: Accessible.ComboBox
                Accessible.name: sim.team
                Accessible.description: sim.teamSwitcherID
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 8
                    text: sim.team + "  ▾"
                }
            }
        }

        Row {
            width: page.width
            height: page.height - 36 - 40 - 2 * page.spacing
            spacing: 10

            Loader {
                active: sim.sidebar
                width: sim.sidebar ? 150 : 0
                sourceComponent: Column {
                    width: 150
                    Accessible.role: Accessible.Tree
                    Accessible.name: "Sidebar"
                    Repeater {
                        model: ["Library", "Playlists", "Shared with me"]
                        delegate: Item {
                            required property string modelData
                            width: 150
                            height: 28
                            Accessible.role: Accessible.Row
                            Row {
                                anchors.fill: parent
                                Cell { width: 150; text: modelData }
                            }
                        }
                    }
                }
            }

            Flickable {
                id: scroller
                width: parent.width - (sim.sidebar ? 160 : 0)
                height: parent.height
                clip: true
                contentHeight: table.height
                ScrollBar.vertical: ScrollBar {}

                Column {
                    id: table
                    objectName: "libraryTable"
                    width: scroller.width
                    Accessible.role: Accessible.Table
                    Accessible.name: "Library"

                    Repeater {
                        model: sim.rows
                        delegate: Rectangle {
                            id: row
                            required property int index
                            required property string title
                            required property string date
                            required property string kind
                            required property string identifier
                            required property bool selected
                            width: table.width
                            height: 28
                            color: selected ? "#3b6fc2" : (index % 2 ? "#ffffff" : "#f7f7f7")
                            activeFocusOnTab: true
                            Accessible.role: Accessible.Row
                            Accessible.description: identifier
                            Accessible.selectable: true
                            Accessible.selected: selected
                            // Focus moved onto a row (by keyboard or by an assistive
                            // technology) selects it alone; the focus is handed back so that
                            // the next request selects again.
                            onFocusChanged: if (focus) {
                                sim.selectRow(index)
                                focus = false
                            }
                            TapHandler { onTapped: sim.selectRow(row.index) }
                            Row {
                                anchors.fill: parent
                                Cell { width: row.width - 300; text: row.title }
                                Cell { width: 150; text: row.date }
                                Cell { width: 150; text: row.kind }
                            }
                        }
                    }
                }
            }
        }

        Button {
            text: sim.downloadTitle
            enabled: sim.downloadEnabled
            Accessible.onPressAction: clicked()
            onClicked: sim.pressDownload()
        }
    }

    // Sheets exist only while shown: a modal panel over the window's content.
    Loader {
        anchors.fill: parent
        active: sim.sheetShown
        sourceComponent: Rectangle {
            color: "#80000000"
            Accessible.role: Accessible.Dialog
            Accessible.name: "Download"
            Accessible.description: "Download"
            MouseArea { anchors.fill: parent }
            Rectangle {
                anchors.centerIn: parent
                width: 420
                height: 170
                radius: 6
                Column {
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 10
                    Text {
                        text: sim.sheetTitle
                        font.bold: true
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        Accessible.description: "title"
                    }
                    ProgressBar {
                        width: parent.width
                        value: sim.progress
                        Accessible.name: String(sim.progress)
                        Accessible.description: "downloadProgress"
                    }
                    Text {
                        text: sim.information
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        Accessible.description: "information"
                    }
                    Button {
                        text: "Open"
                        enabled: sim.openEnabled
                        Accessible.description: "open"
                        Accessible.onPressAction: clicked()
                        onClicked: sim.pressOpen()
                    }
                }
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: sim.alertShown
        sourceComponent: Rectangle {
            color: "#80000000"
            Accessible.role: Accessible.AlertMessage
            Accessible.name: "Alert"
            Accessible.description: sim.alertDescription
            MouseArea { anchors.fill: parent }
            Rectangle {
                anchors.centerIn: parent
                width: 380
                height: 120
                radius: 6
                Column {
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 12
                    Text {
                        text: sim.alertText
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Button {
                        text: "OK"
                        Accessible.onPressAction: clicked()
                        onClicked: sim.pressAlertButton()
                    }
                }
            }
        }
    }

    // Windows that are neither the library nor a document: a panel the user opened.
    Instantiator {
        model: sim.otherWindows
        delegate: Window {
            required property string modelData
            title: modelData
            width: 240
            height: 80
            visible: true
            Rectangle {
                anchors.fill: parent
                Accessible.role: Accessible.Pane
                Accessible.name: modelData
            }
        }
    }

    // One window per saved file, naming it, with its close button: bookkeeping only, no
    // movie, so that a long run's pile of them stays cheap.
    Instantiator {
        model: sim.documents
        delegate: Window {
            required property string name
            required property string url
            required property int key
            title: name
            width: 240
            height: 48
            visible: true
            Rectangle {
                anchors.fill: parent
                Accessible.role: Accessible.Pane
                Accessible.name: name
                Accessible.description: url
                Text {
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: name
                }
            }
            Rectangle {
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 4
                width: 16
                height: 16
                radius: 8
                color: "#e0443e"
                Accessible.role: Accessible.Button
                Accessible.name: "Close"
                Accessible.description: "close"
                Accessible.onPressAction: sim.closeDocument(key)
                TapHandler { onTapped: sim.closeDocument(key) }
            }
        }
    }
}
