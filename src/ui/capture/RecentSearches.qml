pragma ComponentBehavior: Bound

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
            font.pixelSize: Theme.fontCallout
            font.weight: Font.DemiBold
            color: Theme.secondaryText
        }
        Item { Layout.fillWidth: true }
        AbstractButton {
            objectName: "clearRecent"
            implicitWidth: clearText.implicitWidth
            implicitHeight: clearText.implicitHeight
            focusPolicy: Qt.TabFocus
            // Nothing to defer: the control has no default part here, so naming one costs nothing.
            contentItem: Text { // qmllint disable deferred-property-id
                id: clearText
                text: qsTr("Clear")
                font.pixelSize: Theme.fontCallout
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
