import QtQuick
import QtQuick.Controls
import QtTest
import Quillomere.Kit

// The tag editor and the default-extensions editor, driven by keys and clicks.
Item {
    id: root
    width: 500
    height: 500

    property var tags: []

    TagEditor {
        id: tagEditor
        x: 10
        y: 10
        width: 300
        tags: root.tags
        onEdited: next => root.tags = next
    }

    DefaultExtensionsEditor {
        id: extensions
        x: 10
        y: 120
        width: 300
    }

    DefaultExtensionsEditor {
        id: twin
        x: 10
        y: 200
        width: 300
    }

    TestCase {
        name: "Editors"
        when: windowShown

        function settle() {
            grabImage(root)
        }

        function type(text) {
            for (let i = 0; i < text.length; ++i)
                keyClick(text[i])
        }

        function test_typingTags() {
            root.tags = []
            settle()
            // A click on the blank part of the editor focuses the field.
            mouseClick(tagEditor, tagEditor.width - 5, tagEditor.height - 3)
            verify(tagEditor.focused)
            compare(tagEditor.field.placeholderText, "Add a tag…")
            type(" #Brand ")
            keyClick(Qt.Key_Return)
            compare(root.tags, ["brand"])
            compare(tagEditor.draft, "")
            verify(tagEditor.focused)
            compare(tagEditor.field.placeholderText, "Add…")
            type("##")
            keyClick(Qt.Key_Return)
            compare(root.tags, ["brand"])
            compare(tagEditor.draft, "")
            type("b")
            keyClick(Qt.Key_Return)
            compare(root.tags, ["brand", "b"])
            // Backspace with text deletes text; on an empty field it removes the last tag.
            type("x")
            keyClick(Qt.Key_Backspace)
            compare(tagEditor.draft, "")
            compare(root.tags, ["brand", "b"])
            keyClick(Qt.Key_Backspace)
            compare(root.tags, ["brand"])
            keyClick(Qt.Key_Backspace)
            compare(root.tags, [])
            keyClick(Qt.Key_Backspace)
            compare(root.tags, [])
        }

        function test_removingAChipRemovesEveryCopy() {
            root.tags = ["a", "b", "a"]
            settle()
            mouseClick(findChild(tagEditor, "removeTag-a"))
            compare(root.tags, ["b"])
        }

        function test_extensionsEditorFollowsTheSetting() {
            testSettings.setExtensions("COM; .io  io")
            settle()
            compare(extensions.setting.extensions, ["com", "io"])
            mouseClick(extensions.addButton)
            tryCompare(extensions.picker, "opened", true)
            const list = findChild(extensions.picker.contentItem, "extensionList")
            tryVerify(() => list.count > 0)
            // "ai" is the sixth popular entry; the picker stays open after the click.
            keyClick("a")
            keyClick("i")
            tryCompare(list, "count", 1)
            settle()
            mouseClick(list.itemAtIndex(0))
            compare(testSettings.extensionsText(), "com, io, ai")
            verify(extensions.picker.opened)
            compare(twin.setting.extensions, ["com", "io", "ai"])
            // By keyboard: Down from the search goes to the list, Space toggles the row.
            const search = findChild(extensions.picker.contentItem, "extensionSearch")
            search.forceActiveFocus()
            keyClick(Qt.Key_Down)
            verify(list.activeFocus)
            keyClick(Qt.Key_Space)
            compare(testSettings.extensionsText(), "com, io")
            keyClick(Qt.Key_Escape)
            tryCompare(extensions.picker, "visible", false)
        }

        function test_lastExtensionStays() {
            testSettings.setExtensions("io")
            settle()
            verify(!findChild(extensions, "remove-io").visible)
            extensions.setting.toggle("io")
            compare(testSettings.extensionsText(), "io")
            testSettings.setExtensions("io, ai")
            settle()
            verify(findChild(extensions, "remove-io").visible)
            mouseClick(findChild(extensions, "remove-io"))
            compare(testSettings.extensionsText(), "ai")
        }
    }
}
