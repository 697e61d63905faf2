import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Quillomere.App
import Quillomere.Kit

// A date that may be absent: "Set date" while there is none (pressing it asks for now), else
// the date, which opens a month calendar. In the calendar the arrows move the day, Return picks
// it and Escape closes. There is no way back to no date.
Item {
    id: picker

    // The bound date; invalid while absent.
    property date date
    readonly property bool hasDate: !isNaN(picker.date.getTime())

    // "Set date" was pressed.
    signal setNowRequested()
    // A day was picked; the time of day of the old date is kept.
    signal picked(date date)

    implicitWidth: hasDate ? dateButton.implicitWidth : setButton.implicitWidth
    implicitHeight: 24

    T.AbstractButton {
        id: setButton
        objectName: picker.objectName + "-set"
        visible: !picker.hasDate
        anchors.right: parent.right
        implicitWidth: setText.implicitWidth + 8
        implicitHeight: 24
        focusPolicy: Qt.StrongFocus
        Accessible.name: qsTr("Set date")
        Keys.onReturnPressed: clicked()
        Keys.onSpacePressed: clicked()
        onClicked: picker.setNowRequested()
        background: Item { FocusRing { control: setButton } }
        // Nothing to defer: the control has no default part here, so naming one costs nothing.
        contentItem: Text { // qmllint disable deferred-property-id
            id: setText
            text: qsTr("Set date")
            color: Theme.appAccent
            font.pixelSize: Theme.fontBody
            horizontalAlignment: Text.AlignRight
            verticalAlignment: Text.AlignVCenter
        }
    }

    T.AbstractButton {
        id: dateButton
        objectName: picker.objectName + "-date"
        visible: picker.hasDate
        anchors.right: parent.right
        implicitWidth: dateText.implicitWidth + 16
        implicitHeight: 24
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        Accessible.name: dateText.text
        Keys.onReturnPressed: clicked()
        Keys.onSpacePressed: clicked()
        onClicked: calendar.open()
        background: Rectangle {
            radius: 6
            color: dateButton.hovered ? Kit.withOpacity(Theme.primaryText, 0.08) : Theme.controlFill
            border.width: 0.5
            border.color: Theme.hairline
            FocusRing { control: dateButton }
        }
        // Nothing to defer: the control has no default part here, so naming one costs nothing.
        contentItem: Text { // qmllint disable deferred-property-id
            id: dateText
            text: picker.hasDate ? Presentation.dayText(picker.date) : ""
            textFormat: Text.PlainText
            color: Theme.primaryText
            font.pixelSize: Theme.fontBody
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    Popup {
        id: calendar
        objectName: picker.objectName + "-popup"
        parent: dateButton
        y: dateButton.height + 4
        x: dateButton.width - width
        padding: 10
        margins: 8
        modal: false
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        // The day the arrows move, picked by Return.
        property date cursor: new Date()

        // Near the window's bottom edge the calendar opens above the button, so that every day
        // can be clicked.
        onAboutToShow: {
            cursor = picker.hasDate ? picker.date : new Date()
            const place = Kit.popoverPlace(dateButton, implicitHeight, 4, 8)
            y = place.y
            height = place.height
        }
        onOpened: grid.forceActiveFocus()

        function moveDays(days) {
            const next = new Date(cursor)
            next.setDate(next.getDate() + days)
            cursor = next
        }
        function pick(day) {
            const next = new Date(picker.date)
            next.setFullYear(day.getFullYear(), day.getMonth(), day.getDate())
            picker.picked(next)
            calendar.close()
        }

        background: Rectangle {
            radius: 10
            color: Theme.panelSurface
            border.width: 0.5
            border.color: Theme.hairline
        }

        // Nothing to defer: the control has no default part here, so naming one costs nothing.
        contentItem: ColumnLayout { // qmllint disable deferred-property-id
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    text: Qt.locale().standaloneMonthName(calendar.cursor.getMonth()) + " " + calendar.cursor.getFullYear()
                    color: Theme.primaryText
                    font.pixelSize: Theme.fontHeadline
                    font.weight: Font.DemiBold
                }
                T.AbstractButton {
                    implicitWidth: 22; implicitHeight: 22
                    focusPolicy: Qt.NoFocus
                    onClicked: { const d = new Date(calendar.cursor); d.setMonth(d.getMonth() - 1); calendar.cursor = d }
                    contentItem: Text { text: "‹"; color: Theme.primaryText; horizontalAlignment: Text.AlignHCenter; font.pixelSize: Theme.fontTitle3 }
                }
                T.AbstractButton {
                    implicitWidth: 22; implicitHeight: 22
                    focusPolicy: Qt.NoFocus
                    onClicked: { const d = new Date(calendar.cursor); d.setMonth(d.getMonth() + 1); calendar.cursor = d }
                    contentItem: Text { text: "›"; color: Theme.primaryText; horizontalAlignment: Text.AlignHCenter; font.pixelSize: Theme.fontTitle3 }
                }
            }
            DayOfWeekRow {
                Layout.fillWidth: true
                // Both locales are QLocale values, a type this linter cannot name.
                locale: grid.locale // qmllint disable type
                delegate: Text {
                    required property string shortName
                    text: shortName
                    color: Theme.secondaryText
                    font.pixelSize: Theme.fontSubheadline
                    horizontalAlignment: Text.AlignHCenter
                }
            }
            MonthGrid {
                id: grid
                objectName: picker.objectName + "-grid"
                Layout.fillWidth: true
                implicitWidth: 7 * 30
                month: calendar.cursor.getMonth()
                year: calendar.cursor.getFullYear()
                focus: true
                Keys.onLeftPressed: calendar.moveDays(-1)
                Keys.onRightPressed: calendar.moveDays(1)
                Keys.onUpPressed: calendar.moveDays(-7)
                Keys.onDownPressed: calendar.moveDays(7)
                Keys.onReturnPressed: calendar.pick(calendar.cursor)
                Keys.onEnterPressed: calendar.pick(calendar.cursor)
                onClicked: (day) => calendar.pick(day)
                // Today comes from the program's clock (the grid's own flag knows only the
                // system's); it and the stored day are re-read whenever the calendar opens.
                // Unbound on purpose: Qt 6.4's MonthGrid hands each delegate its day through context
                // properties, which a component bound to its file refuses, so the delegate reaches this
                // file's ids through its context, where those ids always resolve.
                // qmllint disable unqualified
                delegate: Rectangle {
                    id: dayCell
                    required property var model
                    objectName: picker.objectName + "-day-" + model.year + "-" + (model.month + 1) + "-" + model.day
                    readonly property bool isCursor: model.day === calendar.cursor.getDate()
                                                     && model.month === calendar.cursor.getMonth()
                                                     && model.year === calendar.cursor.getFullYear()
                    readonly property bool isToday: (calendar.visible, Presentation.tick,
                                                     Presentation.isToday(model.year, model.month, model.day))
                    readonly property bool isSelected: (calendar.visible,
                                                        Presentation.isDayOf(picker.date, model.year, model.month, model.day))
                    implicitWidth: 28
                    implicitHeight: 24
                    radius: 6
                    color: isCursor ? Theme.appAccent
                         : isSelected ? Kit.withOpacity(Theme.appAccent, Theme.dark ? 0.3 : 0.16)
                         : "transparent"
                    Text {
                        anchors.centerIn: parent
                        text: dayCell.model.day
                        color: dayCell.isCursor ? "white"
                             : dayCell.isToday || dayCell.isSelected ? Theme.appAccentText
                             : dayCell.model.month === grid.month ? Theme.primaryText : Theme.tertiaryText
                        font.pixelSize: Theme.fontCallout
                        font.weight: dayCell.isToday || dayCell.isSelected ? Font.Bold : Font.Normal
                    }
                }
                // qmllint enable unqualified
            }
        }
    }
}
