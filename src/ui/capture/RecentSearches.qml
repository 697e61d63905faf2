import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillomere.App
import Quillomere.Kit

// The recent searches of the capture screen's start: newest first, every one of them; a chip
// checks its term again at once, "Clear" forgets them all.
ColumnLayout {
    id: root

    required property CaptureModel capture
    required property CaptureScreenModel screenModel

    spacing: 10

    RowLayout {
        Layout.fillWidth: true
        Text {
            text: qsTr("Recent")
            font.pixelSize: 12
            font.weight: Font.DemiBold
            color: Theme.secondaryText
        }
        Item { Layout.fillWidth: true }
        AbstractButton {
            objectName: "clearRecent"
            implicitWidth: clearText.implicitWidth
            implicitHeight: clearText.implicitHeight
            focusPolicy: Qt.TabFocus
            contentItem: Text {
                id: clearText
                text: qsTr("Clear")
                font.pixelSize: 12
                color: Theme.secondaryText
            }
            onClicked: root.screenModel.clearRecent()
            FocusRing { radius: 4 }
        }
    }

    FlowLayout {
        Layout.fillWidth: true
        spacing: 6
        Repeater {
            model: root.capture.recent
            RecentChip {
                required property string modelData
                required property int index
                objectName: "recentChip-" + index
                term: modelData
                onClicked: root.capture.submit(modelData)
            }
        }
    }
}
