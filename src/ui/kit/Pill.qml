import QtQuick
import QtQuick.Layouts
import Quillomere.Kit

// A tinted capsule with an optional icon (or a spinner while loading) before one line of text.
// It keeps its ideal size whatever space it is offered.
Item {
    id: root

    property string text
    property string icon: ""
    property color color: Theme.appAccent
    property bool large: false
    property bool loading: false

    readonly property real horizontalPadding: large ? 10 : 8
    readonly property real verticalPadding: large ? 4 : 3

    implicitWidth: row.implicitWidth + 2 * horizontalPadding
    implicitHeight: row.implicitHeight + 2 * verticalPadding
    width: implicitWidth
    height: implicitHeight
    Layout.minimumWidth: implicitWidth
    Layout.maximumWidth: implicitWidth
    Layout.minimumHeight: implicitHeight
    Layout.maximumHeight: implicitHeight

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Kit.withOpacity(root.color, 0.14)
    }

    Row {
        id: row
        x: root.horizontalPadding
        y: root.verticalPadding
        spacing: root.large ? 6 : 4

        Spinner {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.loading
            size: root.large ? 12 : 10
            color: root.color
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.loading && root.icon !== ""
            icon: root.icon
            size: root.large ? 13 : 11
            color: root.color
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            textFormat: Text.PlainText
            wrapMode: Text.NoWrap
            maximumLineCount: 1
            color: root.color
            font.pixelSize: root.large ? Theme.fontCallout : Theme.fontSubheadline
            font.weight: Font.Medium
        }
    }
}
