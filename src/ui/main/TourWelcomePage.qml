pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Quillomere.Kit

// The first page of the tour: the application's mark, its name and purpose, and the four
// sections of the main window.
Item {
    id: page

    ColumnLayout {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 24
        spacing: 20

        AppIconMark {
            Layout.alignment: Qt.AlignHCenter
            size: 84
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 8

            Text {
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Welcome to Quillomere")
                textFormat: Text.PlainText
                color: Theme.primaryText
                font.pixelSize: Theme.fontHero
                font.weight: Font.DemiBold
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 440
                text: qsTr("Find, collect and keep an eye on domain names, from the first spark of an idea to the domains you already own.")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Theme.secondaryText
                font.pixelSize: Theme.fontBodyLarge
            }
        }
        Row {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            spacing: 28

            Repeater {
                model: [
                    { icon: "capture", tint: "appAccent", title: qsTr("Capture") },
                    { icon: "idea", tint: "ideasTint", title: qsTr("Ideas") },
                    { icon: "watch", tint: "watchlistTint", title: qsTr("Watchlist") },
                    { icon: "portfolio", tint: "portfolioTint", title: qsTr("Portfolio") }
                ]
                delegate: Column {
                    id: section
                    required property var modelData
                    spacing: 8
                    IconTile {
                        anchors.horizontalCenter: parent.horizontalCenter
                        icon: section.modelData.icon
                        color: Theme[section.modelData.tint]
                        size: 44
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: section.modelData.title
                        textFormat: Text.PlainText
                        color: Theme.secondaryText
                        font.pixelSize: Theme.fontCallout
                        font.weight: Font.Medium
                    }
                }
            }
        }
    }
}
