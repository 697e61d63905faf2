import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillomere.App
import Quillomere.Kit

// One available alternative: a green dot and the domain; hovering reveals "Save Idea", and the
// context menu also checks its bare name or copies the domain.
Item {
    id: root

    property string domainName
    // "Capture " and the bare name.
    property string captureLabel
    readonly property bool hovering: hover.hovered

    signal saveRequested()
    signal captureRequested()
    signal copyRequested()

    implicitHeight: 32
    implicitWidth: row.implicitWidth + 16

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: root.hovering ? Kit.withOpacity(Theme.appAccent, 0.1) : "transparent"
        border.width: root.hovering ? 0.5 : 0
        border.color: Kit.withOpacity(Theme.appAccent, 0.2)
    }

    HoverHandler { id: hover }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: menu.popup()
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 8
        StatusDot {
            size: 6
            color: Theme.toneGreen.text
        }
        DomainText {
            domain: root.domainName
            size: 13
            emphasizesExtension: true
            Layout.fillWidth: true
            Layout.minimumWidth: 0
        }
        Item { Layout.minimumWidth: 4; implicitWidth: 4 }
        AbstractButton {
            objectName: "suggestionSave"
            visible: root.hovering
            implicitWidth: saveText.implicitWidth + 18
            implicitHeight: 22
            background: Rectangle { radius: 11; color: Theme.appAccent }
            // Nothing to defer: the control has no default part here, so naming one costs nothing.
            contentItem: Text { // qmllint disable deferred-property-id
                id: saveText
                text: qsTr("Save Idea")
                font.pointSize: Kit.pointSizeForPixels(11.5)
                font.weight: Font.Medium
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: root.saveRequested()
        }
    }

    Menu {
        id: menu
        objectName: "suggestionMenu"
        MenuItem {
            text: root.captureLabel
            onTriggered: root.captureRequested()
        }
        MenuItem {
            text: qsTr("Save Idea")
            onTriggered: root.saveRequested()
        }
        MenuSeparator {}
        MenuItem {
            text: qsTr("Copy")
            onTriggered: root.copyRequested()
        }
    }
}
