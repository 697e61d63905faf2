pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Quillomere.Kit

// The card's five-step lifecycle bar: the steps up to the domain's stage filled in the stage's
// colour, the rest faint; the stage's full label as its tooltip.
Row {
    id: root

    // How many of the five segments are filled (0 for an unknown stage).
    property int filled: 0
    property color color: Theme.primaryText
    property string label
    property real segmentWidth: 16

    spacing: 3

    Repeater {
        model: 5
        Rectangle {
            required property int index
            // Centred by hand: a delegate of this file is made before it has its parent.
            y: (root.height - height) / 2
            width: root.segmentWidth
            height: 4
            radius: 2
            color: index < root.filled ? root.color : Kit.withOpacity(Theme.primaryText, 0.1)
        }
    }

    HoverHandler {
        id: hover
    }
    ToolTip.visible: hover.hovered
    ToolTip.delay: 700
    ToolTip.text: root.label
}
