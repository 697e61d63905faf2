import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Quillomere.App
import Quillomere.Kit

// The bell of the toolbar: a red dot while any alert is unread; it opens the activity feed in a
// popover under it. The popover follows AppState.navigation.showActivity both ways.
T.AbstractButton {
    id: control

    readonly property ActivityModel activity: AppState.activity
    readonly property bool open: AppState.navigation.showActivity
    readonly property alias popover: popover

    implicitWidth: 30
    implicitHeight: 28
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: qsTr("Activity")
    ToolTip.visible: hovered && !popover.visible
    ToolTip.delay: 700
    ToolTip.text: qsTr("Activity")
    Keys.onReturnPressed: clicked()

    onClicked: AppState.navigation.toggleActivity()
    onOpenChanged: open ? popover.open() : popover.close()

    background: Rectangle {
        radius: 6
        color: Kit.withOpacity(Theme.primaryText, control.hovered || popover.visible ? 0.06 : 0)

        FocusRing {
            control: control
            inset: -1
        }
    }

    // Nothing to defer: the control has no default part here, so naming one costs nothing.
    contentItem: Item { // qmllint disable deferred-property-id
        Icon {
            id: bell
            anchors.centerIn: parent
            icon: "bell"
            size: 16
            color: Theme.primaryText
        }
        // Any unread alert; not a count.
        Rectangle {
            objectName: "unreadDot"
            visible: control.activity.hasUnread
            x: bell.x + bell.width - width / 2 + 2
            y: bell.y - height / 2 - 1
            width: 7
            height: 7
            radius: 3.5
            color: Theme.systemRed
        }
    }

    Popup {
        id: popover
        objectName: "activityPopover"
        y: control.height + 6
        x: 0
        // Inside the window: a short window shortens the feed, whose list then scrolls.
        margins: 8
        padding: 0
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        onClosed: AppState.navigation.showActivity = false
        onOpened: view.forceActiveFocus()

        background: Item {
            BoxShadow {
                anchors.fill: parent
                radius: 10
                blur: 18
                offsetY: 6
                color: Qt.rgba(0, 0, 0, Theme.dark ? 0.45 : 0.16)
            }
            Rectangle {
                anchors.fill: parent
                radius: 10
                color: Theme.floatingSurface
                border.width: 0.5
                border.color: Theme.dark ? Qt.rgba(1, 1, 1, 0.14) : Qt.rgba(0, 0, 0, 0.14)
            }
        }

        // Nothing to defer: the control has no default part here, so naming one costs nothing.
        contentItem: ActivityView { // qmllint disable deferred-property-id
            id: view
            objectName: "activityView"
        }
    }
}
