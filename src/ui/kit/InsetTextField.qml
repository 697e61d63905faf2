import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quillomere.Kit

// A text field in the inset look, with its caption above it (unless `showsTitle` is off; the
// title still names the field). One line submits on Return; `multiline` shows 3 to 6 lines and
// never submits.
ColumnLayout {
    id: root

    property string title
    property string text
    property string prompt
    property bool multiline: false
    property bool showsTitle: true
    readonly property bool focused: editor.field ? editor.field.editorFocused : false

    // Return in a single-line field.
    signal submitted()

    function focusField() {
        if (editor.field)
            editor.field.focusEditor()
    }

    spacing: 6
    Layout.fillWidth: true

    Text {
        visible: root.showsTitle
        text: root.title
        textFormat: Text.PlainText
        color: Theme.fieldLabel
        font.pixelSize: Theme.fontSubheadline
        font.weight: Font.DemiBold
    }

    Item {
        id: box
        Layout.fillWidth: true
        implicitWidth: 200
        implicitHeight: (editor.field ? editor.field.boxHeight : 0) + 20

        InsetFieldBackground {
            anchors.fill: parent
            focused: root.focused
            cornerRadius: 10
        }

        Loader {
            id: editor
            // The line or the area: each has editorFocused, boxHeight and focusEditor(), which
            // the loader's own type cannot name.
            readonly property var field: item
            x: 12
            y: 10
            width: box.width - 24
            height: box.height - 20
            sourceComponent: root.multiline ? areaComponent : lineComponent
        }
    }

    FontMetrics {
        id: metrics
        font.pixelSize: Theme.fontBodyLarge
    }

    // Unbound on purpose: in Qt 6.4 a Loader, a StackView and a view's header, footer and
    // sections cannot make a component bound to its file, so this file's components reach its
    // ids through their context, where those ids always resolve.
    // qmllint disable unqualified
    Component {
        id: lineComponent

        T.TextField {
            id: line
            readonly property real boxHeight: implicitHeight
            readonly property bool editorFocused: activeFocus

            function focusEditor() {
                forceActiveFocus()
            }

            text: root.text
            onTextChanged: if (root.text !== text) root.text = text
            onAccepted: root.submitted()
            padding: 0
            verticalAlignment: TextInput.AlignVCenter
            implicitHeight: metrics.height
            color: Theme.primaryText
            selectionColor: Kit.withOpacity(Theme.appAccent, 0.35)
            selectedTextColor: Theme.primaryText
            placeholderText: root.prompt
            font.pixelSize: Theme.fontBodyLarge
            Accessible.name: root.title

            Text {
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                visible: line.length === 0 && line.preeditText === ""
                text: root.prompt
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.tertiaryText
                font: line.font
            }
        }
    }

    Component {
        id: areaComponent

        Flickable {
            id: scroller
            readonly property real boxHeight: Math.min(Math.max(area.contentHeight, 3 * metrics.lineSpacing), 6 * metrics.lineSpacing)
            readonly property bool editorFocused: area.activeFocus

            function focusEditor() {
                area.forceActiveFocus()
            }

            clip: true
            contentWidth: width
            contentHeight: area.contentHeight
            boundsBehavior: Flickable.StopAtBounds

            T.TextArea.flickable: T.TextArea {
                id: area
                text: root.text
                onTextChanged: if (root.text !== text) root.text = text
                padding: 0
                wrapMode: TextEdit.Wrap
                color: Theme.primaryText
                selectionColor: Kit.withOpacity(Theme.appAccent, 0.35)
                selectedTextColor: Theme.primaryText
                placeholderText: root.prompt
                font.pixelSize: Theme.fontBodyLarge
                Accessible.name: root.title

                Text {
                    anchors.fill: parent
                    visible: area.length === 0 && area.preeditText === ""
                    text: root.prompt
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.tertiaryText
                    font: area.font
                }
            }
        }
    }
    // qmllint enable unqualified
}
