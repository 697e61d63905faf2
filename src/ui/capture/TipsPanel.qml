import QtQuick
import QtQuick.Layouts
import Quillomere.Kit

// Three fixed tips on the capture screen's start.
Panel {
    padding: 16

    ColumnLayout {
        width: parent.width
        spacing: 12

        Text {
            text: qsTr("Capture from anywhere")
            font.pixelSize: Theme.fontHeadline
            font.weight: Font.DemiBold
            color: Theme.primaryText
        }
        RowLayout {
            spacing: 6
            Repeater {
                // The hot key as this desktop writes it.
                model: ["Ctrl", "Alt", "D"]
                Kbd { required property string modelData; key: modelData }
            }
            Text {
                text: qsTr("opens Quick Capture over any app.")
                font.pointSize: Kit.pointSizeForPixels(12.5)
                color: Theme.secondaryText
            }
        }
        Repeater {
            model: [
                { icon: "watch", text: qsTr("Watch taken domains to know the moment they drop.") },
                { icon: "idea", text: qsTr("Saved ideas keep checking in the background.") }
            ]
            RowLayout {
                id: tip
                required property var modelData
                spacing: 8
                Item {
                    implicitWidth: 20
                    implicitHeight: 14
                    Icon {
                        anchors.centerIn: parent
                        icon: tip.modelData.icon
                        size: 12
                        color: Theme.secondaryText
                    }
                }
                Text {
                    text: tip.modelData.text
                    font.pointSize: Kit.pointSizeForPixels(12.5)
                    color: Theme.secondaryText
                }
            }
        }
    }
}
