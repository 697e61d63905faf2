import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Quillomere.App
import Quillomere.Kit

// The "Registration" section: registrar, registration and renewal dates, yearly cost and
// automatic renewal, each written into the item at once (the store saves by itself). The
// registrar writes through as it is typed; the cost when Return is pressed or the field loses
// focus, and only when it reads as an amount.
DetailSection {
    id: editor

    required property OwnedDetailModel detail
    readonly property var item: detail.item

    title: qsTr("Registration")

    component Row_: RowLayout {
        property alias label: rowLabel.text
        Layout.fillWidth: true
        Layout.minimumHeight: 22
        Text {
            id: rowLabel
            color: Theme.secondaryText
            font.pixelSize: Theme.fontBody
        }
        Item { Layout.fillWidth: true; Layout.minimumWidth: 16 }
    }

    Row_ {
        label: qsTr("Registrar")
        TextField {
            id: registrarField
            objectName: "registrarField"
            Layout.preferredWidth: 180
            placeholderText: qsTr("Registrar")
            horizontalAlignment: TextInput.AlignRight
            font.pixelSize: Theme.fontBody
            topPadding: 3
            bottomPadding: 3
            color: Theme.primaryText
            placeholderTextColor: Theme.tertiaryText
            background: Rectangle {
                implicitHeight: 24
                radius: 6
                color: Theme.controlFill
                border.width: parent.activeFocus ? 1.5 : 0.5
                border.color: parent.activeFocus ? Theme.appAccent : Theme.hairline
            }
            text: editor.item ? editor.item.registrar : ""
            onTextEdited: if (editor.item) editor.item.registrar = text
        }
    }
    Row_ {
        label: qsTr("Registered")
        OptionalDatePicker {
            objectName: "registeredPicker"
            date: editor.item ? editor.item.registeredAt : new Date(NaN)
            onSetNowRequested: editor.detail.setRegisteredNow()
            onPicked: (date) => { if (editor.item) editor.item.registeredAt = date }
        }
    }
    Row_ {
        label: qsTr("Renewal date")
        OptionalDatePicker {
            objectName: "renewalPicker"
            date: editor.item ? editor.item.renewalDate : new Date(NaN)
            onSetNowRequested: editor.detail.setRenewalNow()
            onPicked: (date) => { if (editor.item) editor.item.renewalDate = date }
        }
    }
    Row_ {
        label: qsTr("Annual renewal cost")
        TextField {
            id: costField
            objectName: "costField"
            Layout.preferredWidth: 140
            Layout.maximumWidth: 140
            placeholderText: "0.00"
            horizontalAlignment: TextInput.AlignRight
            font.pixelSize: Theme.fontBody
            topPadding: 3
            bottomPadding: 3
            color: Theme.primaryText
            placeholderTextColor: Theme.tertiaryText
            background: Rectangle {
                implicitHeight: 24
                radius: 6
                color: Theme.controlFill
                border.width: parent.activeFocus ? 1.5 : 0.5
                border.color: parent.activeFocus ? Theme.appAccent : Theme.hairline
            }
            text: editor.detail.costText
            function commit() {
                editor.detail.commitCost(text)
                text = Qt.binding(() => editor.detail.costText)
            }
            onAccepted: commit()
            onActiveFocusChanged: if (!activeFocus) commit()
        }
    }
    Row_ {
        label: qsTr("Auto-renew")
        // The small switch: a capsule track in the accent colour when on, with a round knob.
        T.Switch {
            id: autoRenew
            objectName: "autoRenewSwitch"
            implicitWidth: 32
            implicitHeight: 18
            padding: 0
            focusPolicy: Qt.StrongFocus
            hoverEnabled: true
            text: qsTr("Auto-renew")
            Accessible.name: text
            checked: editor.item ? editor.item.autoRenew : false
            onToggled: if (editor.item) editor.item.autoRenew = checked

            indicator: Rectangle {
                width: autoRenew.width
                height: autoRenew.height
                radius: height / 2
                color: autoRenew.checked ? Theme.appAccent : Kit.withOpacity(Theme.primaryText, 0.16)
                Behavior on color { ColorAnimation { duration: 120 } }

                Rectangle {
                    readonly property real inset: 2
                    width: parent.height - 2 * inset
                    height: width
                    radius: width / 2
                    y: inset
                    x: autoRenew.checked ? parent.width - width - inset : inset
                    color: "white"
                    border.width: 0.5
                    border.color: Qt.rgba(0, 0, 0, 0.12)
                    Behavior on x { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
                }
            }
            contentItem: Item {}

            FocusRing {
                control: autoRenew
                radius: autoRenew.height / 2 + 3
            }
        }
    }
    Text {
        text: qsTr("Dates refresh from the registry on each check.")
        color: Theme.tertiaryText
        font.pixelSize: Theme.fontSubheadline
    }
}
