import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quillomere.Kit

// A search field in the inset look: magnifying glass, the text, and a clear button while there
// is text.
Item {
    id: root

    property string text
    property string prompt
    readonly property bool focused: field.activeFocus
    readonly property bool clearButtonVisible: clearButton.visible

    function focusField() {
        field.forceActiveFocus()
    }

    implicitWidth: 220
    implicitHeight: row.implicitHeight + 18
    Layout.fillWidth: true

    InsetFieldBackground {
        anchors.fill: parent
        focused: root.focused
        cornerRadius: 10
    }

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 7

        Symbol {
            name: "magnifyingglass"
            size: 13
            color: Theme.secondaryText
        }

        T.TextField {
            id: field
            Layout.fillWidth: true
            implicitHeight: metrics.height
            text: root.text
            onTextChanged: if (root.text !== text) root.text = text
            padding: 0
            verticalAlignment: TextInput.AlignVCenter
            color: Theme.primaryText
            selectionColor: Kit.withOpacity(Theme.appAccent, 0.35)
            selectedTextColor: Theme.primaryText
            placeholderText: root.prompt
            font.pixelSize: Theme.fontBodyLarge
            Accessible.name: root.prompt

            Text {
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                visible: field.length === 0 && field.preeditText === ""
                text: root.prompt
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.tertiaryText
                font: field.font
            }
        }

        T.AbstractButton {
            id: clearButton
            visible: root.text !== ""
            focusPolicy: Qt.NoFocus
            implicitWidth: 14
            implicitHeight: 14
            Accessible.name: qsTr("Clear")
            onClicked: root.text = ""

            contentItem: Symbol {
                name: "xmark.circle.fill"
                size: 14
                color: Theme.tertiaryText
            }
        }
    }

    FontMetrics {
        id: metrics
        font.pixelSize: Theme.fontBodyLarge
    }
}
