import QtQuick
import Pelorin

// One of the program's own icons, tinted and sized like the text around it.
Image {
    id: icon
    property string name
    property color color: Brand.text
    property real size: 13

    width: size
    height: size
    sourceSize.width: Math.ceil(size * 2)
    sourceSize.height: Math.ceil(size * 2)
    fillMode: Image.PreserveAspectFit
    smooth: true
    source: name ? "image://icons/" + name + "?" + color : ""
}
