import QtQuick
import QtQuick.Layouts
import Quillomere.App
import Quillomere.Kit

// The sheet that puts one registered domain on the watchlist: the typed text becomes a full
// domain ("https://www.Acme.com/x" is acme.com), which the application watches; the sheet closes
// whether the domain was new or already watched. "Watch" stays disabled, and Return does
// nothing, while the text names no domain.
SheetLayout {
    id: sheet

    // The screen's list model, which knows what typed text names a domain.
    required property WatchlistModel model

    // The sheet is done (watched or cancelled); the host closes it.
    signal finished()

    readonly property string fullDomain: sheet.model.watchableDomain(field.text)

    submitAction: () => {
        const domain = sheet.model.watchableDomain(field.text)
        if (domain === "")
            return false
        AppState.operations.watch(domain)
        return true
    }
    onSubmitted: sheet.finished()

    title: qsTr("Watch a Domain")
    subtitle: qsTr("Track a registered domain until it drops.")

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6

        InsetTextField {
            id: field
            objectName: "watchDomainField"
            Layout.fillWidth: true
            title: qsTr("Domain")
            prompt: qsTr("example.com")
            Component.onCompleted: focusField()
        }
        Text {
            Layout.fillWidth: true
            text: qsTr("Quillomere follows it through expiration, grace, redemption and deletion.")
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: Theme.secondaryText
            font.pixelSize: Theme.fontSubheadline
        }
    }

    buttons: [
        PillButton {
            objectName: "cancelWatchButton"
            text: qsTr("Cancel")
            onClicked: sheet.finished()
        },
        PillButton {
            objectName: "watchButton"
            kind: PillButton.Primary
            text: qsTr("Watch")
            enabled: sheet.fullDomain !== ""
            onClicked: sheet.submit()
        }
    ]
}
