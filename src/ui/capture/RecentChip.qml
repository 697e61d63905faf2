import QtQuick
import QtQuick.Controls
import Quillomere.Kit

// One recent search as a capsule; pressing it runs the search again.
AbstractButton {
    id: root

    property string term

    implicitWidth: label.implicitWidth + 20
    implicitHeight: 26
    width: implicitWidth
    height: implicitHeight
    focusPolicy: Qt.TabFocus
    hoverEnabled: true

    background: Rectangle {
        radius: height / 2
        color: Kit.withOpacity(Theme.controlFill, root.hovered ? 1.0 : 0.8)
        border.width: root.hovered ? 1 : 0.5
        border.color: root.hovered ? Kit.withOpacity(Theme.appAccent, 0.35) : Theme.hairline
    }
    // Nothing to defer: the control has no default part here, so naming one costs nothing.
    contentItem: Text { // qmllint disable deferred-property-id
        id: label
        text: root.term
        textFormat: Text.PlainText
        font.pointSize: Kit.pointSizeForPixels(12.5)
        color: Theme.primaryText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    FocusRing { radius: root.height / 2 }
}
