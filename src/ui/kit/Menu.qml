import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Quillomere.Kit

// The application's pop-up menu: a floating rounded surface with a soft shadow, in the light
// or dark appearance. Its items are kit MenuItems (and MenuSeparators, sub-Menus, Actions).
// Import Quillomere.Kit after QtQuick.Controls so that this Menu is the one a file gets.
T.Menu {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    margins: 6
    padding: 5
    overlap: 4
    font.pixelSize: Theme.fontBody

    delegate: MenuItem {}

    // The list follows the menu's current item by hand rather than by a binding: moving the
    // list's current item hands it the focus, and the menu then makes the focused item current.
    // When items come or go while the menu is open, or the list scrolls another item under a
    // resting pointer, that is a different index, which a binding reports as a loop.
    property bool followingCurrentItem: false
    function followCurrentItem() {
        const list = contentItem as ListView
        if (!list || followingCurrentItem)
            return
        followingCurrentItem = true
        // A second pass settles a menu that moved on while the first was being applied.
        for (let pass = 0; pass < 2 && list.currentIndex !== currentIndex; ++pass)
            list.currentIndex = currentIndex
        followingCurrentItem = false
    }
    onCurrentIndexChanged: followCurrentItem()

    contentItem: ListView {
        // As wide as the widest item, so titles and shortcuts are never cut.
        implicitWidth: {
            // Read again whenever items come or go: those of a sub-menu arrive after it is made.
            let widest = control.count > 0 ? 0 : 0
            for (let i = 0; i < control.contentChildren.length; ++i)
                widest = Math.max(widest, control.contentChildren[i].implicitWidth)
            return widest
        }
        implicitHeight: contentHeight
        model: control.contentModel
        interactive: Window.window ? contentHeight + control.topPadding + control.bottomPadding > Window.window.height : false
        clip: true
        ScrollBar.vertical: ScrollBar {}
        Component.onCompleted: control.followCurrentItem()
    }

    background: Item {
        implicitWidth: 180
        implicitHeight: 36

        BoxShadow {
            anchors.fill: parent
            radius: 8
            blur: 14
            offsetY: 5
            color: Qt.rgba(0, 0, 0, Theme.dark ? 0.45 : 0.16)
        }
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: Theme.floatingSurface
            border.width: 0.5
            border.color: Theme.dark ? Qt.rgba(1, 1, 1, 0.14) : Qt.rgba(0, 0, 0, 0.14)
        }
    }

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.3)
    }
    T.Overlay.modeless: Item {}
}
