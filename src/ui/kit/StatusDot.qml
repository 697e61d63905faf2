import QtQuick
import Quillomere.Kit

// A filled circle in one colour: the state marker of rows, timelines and chips.
Rectangle {
    id: root

    property real size: 8

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    radius: size / 2
    visible: size > 0
}
