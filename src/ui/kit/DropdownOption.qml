import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quillomere.Kit

// A row of the application's drop-down pickers: an optional leading view (the `leading`
// children), the title and, when selected, a check mark. The whole row is the click target.
T.AbstractButton {
    id: control

    property string title
    property bool selected: false
    property alias leading: leadingRow.data
    readonly property bool hovering: hovered

    hoverEnabled: true
    implicitWidth: leftPadding + rightPadding + implicitContentWidth
    implicitHeight: 28
    height: 28
    leftPadding: 8
    rightPadding: 8
    topPadding: 0
    bottomPadding: 0
    font.pixelSize: Theme.fontBody
    Layout.fillWidth: true
    Accessible.name: title

    background: Rectangle {
        radius: 6
        color: control.hovered ? Kit.withOpacity(Theme.primaryText, 0.06) : "transparent"
    }

    // Nothing to defer: the control has no default part here, so naming one costs nothing.
    contentItem: RowLayout { // qmllint disable deferred-property-id
        spacing: 8

        Row {
            id: leadingRow
            visible: children.length > 0
            spacing: 0
        }
        Text {
            Layout.fillWidth: false
            text: control.title
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            color: Theme.primaryText
            font: control.font
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
            Layout.preferredWidth: 8
        }
        Symbol {
            visible: control.selected
            name: "checkmark"
            size: 11
            color: Theme.appAccent
        }
    }
}
