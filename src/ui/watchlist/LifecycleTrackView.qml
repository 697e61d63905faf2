pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Quillomere.App
import Quillomere.Kit

// The detail's lifecycle block: five milestones on one track, the reached part in the current
// stage's colour, the current milestone ringed, and the period lengths the estimate assumes.
DetailSection {
    id: root

    // From the page's WatchDetailModel.
    property var milestones: []
    property int current: -1
    property color stageColor: Theme.primaryText
    property string footer

    title: qsTr("Lifecycle")

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 12

        Row {
            id: track
            objectName: "lifecycleTrack"
            Layout.fillWidth: true

            Repeater {
                model: root.milestones
                Column {
                    id: column
                    required property int index
                    required property var modelData
                    readonly property bool reached: root.current >= index
                    readonly property bool isCurrent: root.current === index
                    width: track.width / 5
                    spacing: 6

                    Item {
                        width: parent.width
                        height: 16

                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            x: 0
                            width: parent.width / 2
                            height: 2
                            color: column.index === 0 ? "transparent"
                                   : column.reached ? root.stageColor : Kit.withOpacity(Theme.primaryText, 0.1)
                        }
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            x: parent.width / 2
                            width: parent.width / 2
                            height: 2
                            color: column.index === 4 ? "transparent"
                                   : column.index < root.current ? root.stageColor : Kit.withOpacity(Theme.primaryText, 0.1)
                        }
                        Rectangle {
                            objectName: "milestoneDot-" + column.index
                            anchors.centerIn: parent
                            width: column.isCurrent ? 12 : 8
                            height: width
                            radius: width / 2
                            color: column.reached ? root.stageColor : Kit.withOpacity(Theme.primaryText, 0.12)
                        }
                        // The ring: a 5-point stroke centred on the current dot's outline.
                        Rectangle {
                            visible: column.isCurrent
                            anchors.centerIn: parent
                            width: 17
                            height: 17
                            radius: 8.5
                            color: "transparent"
                            border.width: 5
                            border.color: Kit.withOpacity(root.stageColor, 0.25)
                        }
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: column.modelData.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: root.current < column.index ? Theme.secondaryText : Theme.primaryText
                        font.pixelSize: Theme.fontCallout
                        font.weight: column.isCurrent ? Font.DemiBold : Font.Normal
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: column.modelData.dateText
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.tertiaryText
                        font.pixelSize: Theme.fontSubheadline
                    }
                }
            }
        }

        Text {
            objectName: "lifecycleFooter"
            Layout.fillWidth: true
            text: root.footer
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: Theme.tertiaryText
            font.pixelSize: Theme.fontSubheadline
        }
    }
}
