pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Quillomere.Kit

// A feature page of the tour: the feature's tile, title and message, and its three points on
// a panel, each with the key caps of its shortcut.
Item {
    id: page

    // A Feature of OnboardingModel.
    property var feature

    ColumnLayout {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 24
        spacing: 24

        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 10

            IconTile {
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 6
                icon: page.feature.icon
                color: Theme[page.feature.colorName]
                size: 60
            }
            Text {
                objectName: "featureTitle"
                Layout.alignment: Qt.AlignHCenter
                text: page.feature.title
                textFormat: Text.PlainText
                color: Theme.primaryText
                font.pixelSize: Theme.fontIntroTitle
                font.weight: Font.DemiBold
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: 440
                Layout.preferredWidth: Math.min(440, implicitWidth)
                text: page.feature.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Theme.secondaryText
                font.pixelSize: Theme.fontBodyLarge
            }
        }

        Panel {
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: false
            Layout.preferredWidth: 460
            padding: 18

            ColumnLayout {
                width: 460 - 36
                spacing: 16

                Repeater {
                    model: page.feature.points
                    delegate: RowLayout {
                        id: point
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 12

                        Item {
                            implicitWidth: 22
                            implicitHeight: 18
                            Icon {
                                anchors.centerIn: parent
                                icon: point.modelData.icon
                                size: 18
                                color: Theme[page.feature.colorName]
                            }
                        }
                        Text {
                            text: point.modelData.text
                            textFormat: Text.PlainText
                            color: Theme.primaryText
                            font.pointSize: Kit.pointSizeForPixels(13.5)
                        }
                        Item {
                            Layout.fillWidth: true
                            Layout.minimumWidth: 8
                        }
                        Row {
                            objectName: "keyCaps"
                            spacing: 3
                            Repeater {
                                model: point.modelData.keys
                                delegate: Kbd {
                                    required property string modelData
                                    key: modelData
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
