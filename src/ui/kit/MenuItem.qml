import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Quillomere.Kit

// A row of a kit Menu: the item's icon when it has one (`icon.source`, drawn as given), the
// title, optional shortcut text at the trailing end, a check mark when checkable and checked,
// an arrow when it opens a sub-menu; highlighted in the accent colour
// under the pointer or the keyboard. A destructive item (`destructive: true`) is written in red.
T.MenuItem {
    id: control

    property bool destructive: false
    // The shortcut written at the trailing end ("Ctrl+N"); by default the action's own.
    property string shortcutText: action && action.shortcut ? String(action.shortcut) : ""

    readonly property color foreground: !enabled ? Theme.tertiaryText
                                      : highlighted ? "white"
                                      : destructive ? Theme.systemRed : Theme.primaryText

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    leftPadding: 24
    rightPadding: 12
    topPadding: 3
    bottomPadding: 3
    spacing: 16
    font.pixelSize: Theme.fontBody
    hoverEnabled: true
    icon.width: 14
    icon.height: 14

    // Nothing to defer: the control has no default part here, so naming one costs nothing.
    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: (picture.visible ? picture.width + 8 : 0) + title.implicitWidth
                       + (shortcut.text !== "" ? control.spacing + shortcut.implicitWidth : 0)
                       + (control.subMenu ? control.spacing + 10 : 0)
        implicitHeight: Math.max(title.implicitHeight, 16, picture.visible ? picture.height : 0)

        Image {
            id: picture
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            // The item may be on its way out while its menu rebuilds: then it has no control.
            visible: !!control && String(control.icon.source) !== ""
            width: visible && control ? control.icon.width : 0
            height: visible && control ? control.icon.height : 0
            source: visible && control ? control.icon.source : ""
            sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
            sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
            opacity: !control || control.enabled ? 1 : 0.4
        }
        Text {
            id: title
            anchors.left: picture.visible ? picture.right : parent.left
            anchors.leftMargin: picture.visible ? 8 : 0
            anchors.right: shortcut.left
            anchors.rightMargin: shortcut.text !== "" ? control.spacing : 0
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: control.foreground
            font: control.font
        }
        Text {
            id: shortcut
            anchors.right: arrowSlot.left
            anchors.verticalCenter: parent.verticalCenter
            text: control.subMenu ? "" : control.shortcutText
            textFormat: Text.PlainText
            color: control.highlighted ? "white" : Theme.secondaryText
            font.pixelSize: Theme.fontCallout
        }
        Item {
            id: arrowSlot
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: control.subMenu ? 10 : 0
            height: 10

            Symbol {
                anchors.centerIn: parent
                visible: control.subMenu !== null
                name: "chevron.down"
                rotation: -90
                size: 10
                color: control.foreground
            }
        }
    }

    indicator: Symbol {
        x: 7
        y: control.topPadding + (control.availableHeight - height) / 2
        visible: control.checkable && control.checked
        name: "checkmark"
        size: 11
        color: control.foreground
    }

    background: Rectangle {
        implicitWidth: 170
        implicitHeight: 24
        radius: 5
        color: control.highlighted && control.enabled ? Theme.appAccent : "transparent"
    }
}
