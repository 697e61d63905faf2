import QtQuick
import QtQuick.Layouts
import Quillomere.Kit

// The frame of every add and edit sheet: title and optional subtitle, the fields (the children of
// a SheetLayout), and the buttons at the trailing edge; 400 wide, on the app backdrop.
//
// The sheet's default action has one way in: `submit()`, which Return anywhere in the sheet and
// the default button both call. A single-line field lets its Return travel on to the sheet, so
// the fields do not submit on their own. Once the action has succeeded the sheet is spent:
// another Return or click while it closes does nothing, so one submit stores one record.
Item {
    id: root

    property string title
    property string subtitle
    default property alias content: contentColumn.data
    property alias buttons: buttonRow.data

    // The default action: a function that returns true when it is done (the sheet then closes);
    // false leaves the sheet open for another try.
    property var submitAction: null
    // True from the start of a successful submit on.
    readonly property bool spent: d.spent
    // The default action has run and succeeded.
    signal submitted()

    // Runs the default action unless it already succeeded or is running; true when it succeeded now.
    function submit() {
        if (d.spent || !root.submitAction)
            return false
        d.spent = true
        if (!root.submitAction()) {
            d.spent = false
            return false
        }
        root.submitted()
        return true
    }

    Keys.onReturnPressed: root.submit()
    Keys.onEnterPressed: root.submit()

    QtObject {
        id: d
        property bool spent: false
    }

    implicitWidth: 400
    implicitHeight: column.implicitHeight + 44
    width: 400

    AppBackground {
        anchors.fill: parent
    }

    ColumnLayout {
        id: column
        x: 22
        y: 22
        width: root.width - 44
        spacing: 18

        ColumnLayout {
            spacing: 3
            Layout.fillWidth: true

            Text {
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.primaryText
                font.pixelSize: Theme.fontTitle3
                font.weight: Font.DemiBold
            }
            Text {
                Layout.fillWidth: true
                visible: root.subtitle !== ""
                text: root.subtitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.secondaryText
                font.pixelSize: Theme.fontCallout
            }
        }

        ColumnLayout {
            id: contentColumn
            Layout.fillWidth: true
            spacing: 18
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 8

            Item {
                Layout.fillWidth: true
            }
            RowLayout {
                id: buttonRow
                spacing: 8
            }
        }
    }
}
