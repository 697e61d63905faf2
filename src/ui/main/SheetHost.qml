import QtQuick
import QtQuick.Controls
import Quillomere.Kit

// Presents a sheet in a kit DialogFrame while `key` is not empty, made afresh for every new
// key. The sheet (`sheet`, a component whose object has a `finished()` signal) ends by
// finishing; Escape ends it too. Either way `dismissed` asks the owner to clear the request.
DialogFrame {
    id: frame

    property string key
    property Component sheet
    readonly property Item sheetItem: loader.item as Item
    signal dismissed()

    // Nothing to defer: the control has no default part here, so naming one costs nothing.
    contentItem: Loader { // qmllint disable deferred-property-id
        id: loader
        active: false
        sourceComponent: frame.sheet
        focus: true
    }

    Connections {
        target: loader.item
        ignoreUnknownSignals: true
        function onFinished() { frame.close() }
    }

    onKeyChanged: show()
    Component.onCompleted: show()

    function show() {
        loader.active = false
        if (key === "") {
            close()
            return
        }
        loader.active = true
        open()
    }

    onClosed: {
        loader.active = false
        if (key !== "")
            dismissed()
    }
}
