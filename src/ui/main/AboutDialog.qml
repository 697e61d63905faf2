import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillomere.App
import Quillomere.Kit

// The About panel: the application's icon, name and version, and the credits.
DialogFrame {
    id: dialog

    objectName: "aboutDialog"

    // Nothing to defer: the control has no default part here, so naming one costs nothing.
    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 0

        Item {
            Layout.preferredWidth: 340
            Layout.preferredHeight: 24
        }
        AppIconMark {
            Layout.alignment: Qt.AlignHCenter
            size: 64
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 14
            text: "Quillomere"
            textFormat: Text.PlainText
            color: Theme.primaryText
            font.pixelSize: Theme.fontTitle3
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "aboutVersion"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 4
            text: AppState.commands.versionText
            textFormat: Text.PlainText
            color: Theme.secondaryText
            font.pixelSize: Theme.fontSubheadline
        }
        Text {
            objectName: "aboutCredits"
            Layout.preferredWidth: 292
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 14
            text: AppState.commands.aboutCredits
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            color: Theme.primaryText
            font.pixelSize: Theme.fontSubheadline
        }
        Text {
            objectName: "aboutCopyright"
            Layout.preferredWidth: 292
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 10
            text: AppState.commands.copyright
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            color: Theme.secondaryText
            font.pixelSize: Theme.fontCaption
        }
        PillButton {
            id: okButton
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 20
            Layout.bottomMargin: 22
            kind: PillButton.Primary
            text: qsTr("OK")
            focus: true
            onClicked: dialog.close()
        }
    }

    onOpened: okButton.forceActiveFocus()
}
