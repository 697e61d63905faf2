import QtQuick
import QtQuick.Layouts
import Quillomere.Kit

// A stack that lays its children out in a column (leading-aligned) when `stacked`, else in a row
// (top-aligned). It is one layout whose direction flips, so the children keep their identity.
GridLayout {
    id: root

    property bool stacked: false
    property real spacing: 8

    function alignChildren() {
        // Top and leading serve both directions: a row's children hang from its top, a column's
        // stand at its leading edge.
        for (let i = 0; i < children.length; ++i)
            children[i].Layout.alignment = Qt.AlignTop | Qt.AlignLeft
    }

    flow: stacked ? GridLayout.TopToBottom : GridLayout.LeftToRight
    rowSpacing: spacing
    columnSpacing: spacing

    onChildrenChanged: alignChildren()
    Component.onCompleted: alignChildren()
}
