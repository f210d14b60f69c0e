import QtQuick

// A strip of a rounded panel's surface, filled with one colour: what lies outside the panel's
// rounded outline is left undrawn, so a row's tint never paints over the panel's corners.
Item {
    id: slice
    property color color
    // The panel's outline in this item's coordinates, and its corner radius.
    property rect outline
    property real radius: 0

    clip: true

    Rectangle {
        x: slice.outline.x
        y: slice.outline.y
        width: slice.outline.width
        height: slice.outline.height
        radius: slice.radius
        color: slice.color
    }
}
