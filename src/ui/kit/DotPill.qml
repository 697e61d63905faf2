import QtQuick
import QtQuick.Layouts
import Quillomere.Kit

// The capsule status pill: a dot (or a small spinner while loading) and one short text, all in
// one badge tone. It keeps its full width unless `truncates` lets a narrower container compress
// it, cutting the text at its end.
Item {
    id: root

    property string text
    property badgeTone tone: Theme.toneNeutral
    property bool loading: false
    property bool truncates: false

    readonly property real fixedWidth: 9 + lead.width + 5 + 9

    // Whole points: layouts snap to the pixel grid and may hand out a fraction less than a
    // fractional width, which cut a text that fits ("Renews in 15 da…") or let it spill.
    implicitWidth: Math.ceil(fixedWidth + label.implicitWidth)
    implicitHeight: 22
    height: 22
    // Only items that fill are shrunk by a layout; the maximum keeps a truncating pill from growing.
    Layout.fillWidth: truncates
    Layout.preferredWidth: implicitWidth
    Layout.minimumWidth: truncates ? fixedWidth : implicitWidth
    Layout.maximumWidth: implicitWidth
    Layout.preferredHeight: 22
    Layout.minimumHeight: 22
    Layout.maximumHeight: 22

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: root.tone.fill
        border.width: 0.5
        border.color: root.tone.stroke
    }

    Item {
        id: lead
        x: 9
        width: root.loading ? spinner.width : dot.width
        height: parent.height

        StatusDot {
            id: dot
            anchors.verticalCenter: parent.verticalCenter
            visible: !root.loading
            size: 6
            color: root.tone.text
        }
        Spinner {
            id: spinner
            anchors.verticalCenter: parent.verticalCenter
            visible: root.loading
            size: 10
            color: root.tone.text
        }
    }

    Text {
        id: label
        x: lead.x + lead.width + 5
        anchors.verticalCenter: parent.verticalCenter
        width: root.truncates ? Math.max(0, Math.min(implicitWidth, root.width - root.fixedWidth)) : implicitWidth
        text: root.text
        textFormat: Text.PlainText
        maximumLineCount: 1
        wrapMode: Text.NoWrap
        elide: root.truncates ? Text.ElideRight : Text.ElideNone
        color: root.tone.text
        font.pointSize: Kit.pointSizeForPixels(11.5)
        font.weight: Font.Medium
    }
}
