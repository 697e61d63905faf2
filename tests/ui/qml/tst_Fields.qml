import QtQuick
import QtQuick.Layouts
import QtTest
import Quillomere.Kit

Item {
    id: root
    width: 500
    height: 500

    ColumnLayout {
        width: 400
        InsetTextField {
            id: single
            title: "Name"
            prompt: "Launch names"
        }
        InsetTextField {
            id: untitled
            title: "Domain"
            showsTitle: false
        }
        InsetTextField {
            id: notes
            title: "Notes"
            multiline: true
        }
        SearchField {
            id: search
            prompt: "Search"
        }
        Kbd { id: oneKey; key: "D" }
        Kbd { id: longKey; key: "Return" }
    }

    SignalSpy {
        id: submits
        target: single
        signalName: "submitted"
    }
    SignalSpy {
        id: notesSubmits
        target: notes
        signalName: "submitted"
    }

    TestCase {
        name: "Fields"
        when: windowShown

        function init() {
            submits.clear()
            notesSubmits.clear()
            single.text = ""
            notes.text = ""
            search.text = ""
        }

        // Grabbing renders at once, which lays out every pending layout first.
        function settle() {
            grabImage(root)
        }

        function sameColour(a, b) {
            return Math.abs(a.r - b.r) < 0.01 && Math.abs(a.g - b.g) < 0.01 && Math.abs(a.b - b.b) < 0.01
                && Math.abs(a.a - b.a) < 0.01
        }

        function caption(field) {
            return field.children[0]
        }
        function background(field) {
            return field.children[1].children[0]
        }

        function test_captionShownOrNot() {
            verify(caption(single).visible)
            compare(caption(single).text, "Name")
            compare(caption(single).font.pixelSize, 11)
            compare(caption(single).font.weight, Font.DemiBold)
            verify(sameColour(caption(single).color, Theme.fieldLabel))
            compare(single.spacing, 6)
            verify(!caption(untitled).visible)
            // Without the caption the title still names the field.
            compare(untitled.children[1].children[1].item.Accessible.name, "Domain")
        }

        function test_returnSubmitsASingleLine() {
            single.focusField()
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Return)
            compare(single.text, "a")
            compare(submits.count, 1)
        }

        function test_returnInAMultilineFieldStartsANewLine() {
            notes.focusField()
            keyClick(Qt.Key_A)
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_B)
            compare(notes.text, "a\nb")
            compare(notesSubmits.count, 0)
        }

        function test_multilineShowsThreeToSixLines() {
            settle()
            const box = notes.children[1]
            const lineHeight = (box.height - 20) / 3
            verify(lineHeight > 10)
            notes.text = "1\n2\n3\n4\n5\n6\n7\n8\n9"
            settle()
            fuzzyCompare(box.height - 20, lineHeight * 6, 1)
            // Past six lines the field scrolls instead of growing.
            notes.text = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12"
            settle()
            fuzzyCompare(box.height - 20, lineHeight * 6, 1)
        }

        function test_focusTurnsTheHairlineIntoAnAccentBorder() {
            const field = background(single)
            const border = field.children[1]
            const ring = field.children[0]
            untitled.focusField()
            verify(!single.focused)
            compare(border.border.width, 0.5)
            compare(ring.border.width, 3)
            single.focusField()
            verify(single.focused)
            compare(border.border.width, 1)
            tryVerify(function() { return Math.abs(ring.border.color.a - 0.15) < 0.01 })
            tryVerify(function() { return Math.abs(border.border.color.a - 0.55) < 0.01 })
            compare(border.radius, 10)
        }

        function test_paddingOfTheField() {
            const box = single.children[1]
            const editor = box.children[1]
            compare(editor.x, 12)
            compare(editor.y, 10)
            compare(box.height - editor.height, 20)
        }

        function test_searchClearButton() {
            const clear = search.children[1].children[2]
            verify(!search.clearButtonVisible)
            search.focusField()
            keyClick(Qt.Key_X)
            compare(search.text, "x")
            verify(search.clearButtonVisible)
            mouseClick(clear)
            compare(search.text, "")
            verify(!search.clearButtonVisible)
        }

        function test_searchFieldMetrics() {
            const row = search.children[1]
            compare(row.spacing, 7)
            compare(row.anchors.leftMargin, 12)
            compare(search.height - row.implicitHeight, 18)
            compare(row.children[0].name, "magnifyingglass")
        }

        function test_keyCaps() {
            compare(oneKey.width, 24)
            compare(oneKey.height, 20)
            verify(longKey.width > 24)
            compare(longKey.height, 20)
            compare(oneKey.children[1].radius, 6)
        }
    }
}
