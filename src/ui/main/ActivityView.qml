pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Quillomere.App
import Quillomere.Kit

// The activity feed: "Activity" with "Mark All Read" and "Clear", then the newest alerts (100
// at most), or "All caught up" when there are none. Clicking an alert marks it read, closes the
// feed and opens the alert's domain.
FocusScope {
    id: root

    readonly property ActivityModel activity: AppState.activity

    implicitWidth: 400
    // The header's margins count too: without them the list ran past the feed's frame.
    implicitHeight: header.implicitHeight + 2 * 12 + 1 + (root.activity.hasAny ? 420 : 280)

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            id: header
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 8

            Text {
                text: qsTr("Activity")
                textFormat: Text.PlainText
                color: Theme.primaryText
                font.pixelSize: Theme.fontHeadline
                font.weight: Font.DemiBold
            }
            Item {
                Layout.fillWidth: true
            }
            BorderlessButton {
                objectName: "markAllReadButton"
                text: qsTr("Mark All Read")
                enabled: root.activity.hasUnread
                focus: true
                onClicked: root.activity.markAllRead()
            }
            BorderlessButton {
                objectName: "clearButton"
                text: qsTr("Clear")
                enabled: root.activity.hasAny
                onClicked: root.activity.clearAll()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.dark ? Qt.rgba(1, 1, 1, 0.1) : Qt.rgba(0, 0, 0, 0.1)
        }

        ListView {
            id: list
            objectName: "activityList"
            visible: root.activity.hasAny
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: 420
            clip: true
            spacing: 4
            topMargin: 8
            bottomMargin: 8
            leftMargin: 8
            rightMargin: 8
            model: root.activity
            boundsBehavior: Flickable.StopAtBounds
            keyNavigationEnabled: true
            activeFocusOnTab: false
            ScrollBar.vertical: ScrollBar {
                policy: ScrollBar.AsNeeded
            }

            delegate: T.AbstractButton {
                id: rowButton

                required property int index
                required property string title
                required property string detail
                required property string dateText
                required property string kindIcon
                required property color kindColor
                required property bool isRead

                objectName: "eventRow-" + index
                width: ListView.view.width - 16
                implicitHeight: row.implicitHeight + 16
                leftPadding: 10
                rightPadding: 10
                topPadding: 8
                bottomPadding: 8
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.name: title
                Keys.onReturnPressed: clicked()
                onClicked: root.activity.open(index)

                background: Rectangle {
                    radius: 12
                    color: rowButton.isRead ? Kit.withOpacity(Theme.primaryText, rowButton.hovered ? 0.04 : 0)
                                            : Kit.withOpacity(Theme.appAccent, rowButton.hovered ? 0.11 : 0.07)

                    FocusRing {
                        control: rowButton
                        inset: 0
                        radius: 12
                    }
                }
                // Nothing to defer: the control has no default part here, so naming one costs nothing.
                contentItem: EventRow { // qmllint disable deferred-property-id
                    id: row
                    title: rowButton.title
                    detail: rowButton.detail
                    dateText: rowButton.dateText
                    icon: rowButton.kindIcon
                    color: rowButton.kindColor
                    unread: !rowButton.isRead
                }
            }
        }

        EmptyState {
            objectName: "activityEmpty"
            visible: !root.activity.hasAny
            Layout.fillWidth: true
            Layout.preferredHeight: 280
            icon: "bell"
            title: qsTr("All caught up")
            message: qsTr("Alerts about availability, renewals, DNS and SSL will appear here.")
            color: Theme.appAccent
        }
    }
}
