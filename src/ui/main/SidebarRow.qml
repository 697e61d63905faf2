import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quillomere.Kit

// One row of the sidebar, for a section, a collection or Settings: the leading picture
// (`leading`, centred) in a 16-wide slot, the title, and the count at the trailing end. The whole
// row is the click target; hovering and selection tint its rounded background.
T.AbstractButton {
    id: control

    property string title
    // Empty: no count.
    property string count
    // Secondary counts come at 0.8 opacity, coloured ones at full strength.
    property color countColor: Kit.withOpacity(Theme.secondaryText, 0.8)
    property bool selected: false
    property alias leading: leadingSlot.data
    readonly property bool hovering: hovered

    implicitWidth: 200
    implicitHeight: 28
    leftPadding: 8
    rightPadding: 8
    topPadding: 0
    bottomPadding: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: count !== "" ? title + ", " + count : title

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: 7
        color: Kit.withOpacity(Theme.primaryText, control.selected ? 0.08 : control.hovered ? 0.04 : 0)

        FocusRing {
            control: control
            inset: -1
            radius: 8
        }
    }

    // Nothing to defer: the control has no default part here, so naming one costs nothing.
    contentItem: RowLayout { // qmllint disable deferred-property-id
        spacing: 8

        // The leading picture, centred in a 16-wide slot.
        Item {
            id: leadingSlot
            Layout.preferredWidth: 16
            Layout.preferredHeight: 16
            Layout.alignment: Qt.AlignVCenter
        }
        Text {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            text: control.title
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            color: Theme.primaryText
            font.pixelSize: Theme.fontBody
            font.weight: control.selected ? Font.Medium : Font.Normal
        }
        Text {
            Layout.leftMargin: 4
            visible: control.count !== ""
            text: control.count
            textFormat: Text.PlainText
            color: control.countColor
            font.pixelSize: Theme.fontSubheadline
        }
    }
}
