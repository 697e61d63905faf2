import QtQuick
import QtQuick.Layouts
import Quillomere.App
import Quillomere.Kit

// The sheet that puts a domain the user owns into the portfolio: the typed text becomes a full
// domain ("https://www.Shop.co.uk/x" is shop.co.uk), which the application adds and checks;
// the sheet closes whether the domain was new or already there. "Add Domain" stays disabled,
// and Return does nothing, while the text names no domain.
SheetLayout {
    id: sheet

    // The screen's list model, which knows what typed text names a domain.
    required property PortfolioModel model

    // The sheet is done (added or cancelled); the host closes it.
    signal finished()

    readonly property string fullDomain: sheet.model.ownableDomain(field.text)

    submitAction: () => {
        const domain = sheet.model.ownableDomain(field.text)
        if (domain === "")
            return false
        AppState.operations.addToPortfolio(domain)
        return true
    }
    onSubmitted: sheet.finished()

    title: qsTr("Add a Domain You Own")
    subtitle: qsTr("Registration details are pulled in automatically.")

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 6

        InsetTextField {
            id: field
            objectName: "ownedDomainField"
            Layout.fillWidth: true
            title: qsTr("Domain")
            prompt: qsTr("yourdomain.com")
            Component.onCompleted: focusField()
        }
        Text {
            Layout.fillWidth: true
            text: qsTr("Quillomere watches renewals, DNS, SSL and email configuration.")
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: Theme.secondaryText
            font.pixelSize: Theme.fontSubheadline
        }
    }

    buttons: [
        PillButton {
            objectName: "cancelOwnedButton"
            text: qsTr("Cancel")
            onClicked: sheet.finished()
        },
        PillButton {
            objectName: "addOwnedDomainButton"
            kind: PillButton.Primary
            text: qsTr("Add Domain")
            enabled: sheet.fullDomain !== ""
            onClicked: sheet.submit()
        }
    ]
}
