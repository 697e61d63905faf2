import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillomere.App
import Quillomere.Kit

// The content of the welcome window: the first-run tour of seven pages, from welcome to setup.
//
// Host contract: the welcome window (WelcomeWindow.qml) holds one WelcomeView, made afresh each
// time the window opens, and sizes itself to the view's implicit size; it receives nothing.
// `finished()` asks the window to close ("Get Started"); the window calls `leave()` when it
// closes in any way, which completes onboarding and shows the main window.
//
// Return is the forward button's key on every page, wherever the focus is, unless the focused
// control takes Return itself.
FocusScope {
    id: root

    signal finished()

    readonly property alias tour: tour

    function leave() { tour.finish() }

    implicitWidth: 680
    implicitHeight: 540
    focus: true
    clip: true

    Keys.onReturnPressed: tour.advance()
    Keys.onEnterPressed: tour.advance()

    OnboardingModel {
        id: tour
        navigation: AppState.navigation
        onCloseRequested: root.finished()
        onPageChanged: stack.show()
    }

    AppBackground {
        anchors.fill: parent
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        StackView {
            id: stack
            objectName: "tourPages"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            // The page for the model's page: welcome, a feature, or setup. The stack makes the
            // page and destroys it when it leaves.
            function component() {
                if (tour.feature.isValid)
                    return featurePage
                return tour.pageIndex === 0 ? welcomePage : setupPage
            }
            function properties() {
                return tour.feature.isValid ? { feature: tour.feature } : {}
            }
            function show() {
                if (tour.pageIndex === shownIndex)
                    return
                shownIndex = tour.pageIndex
                replace(currentItem, component(), properties(), StackView.ReplaceTransition)
            }
            property int shownIndex: 0

            Component.onCompleted: push(component(), properties(), StackView.Immediate)

            // A forward move pushes in from the trailing edge, a backward one from the leading edge.
            replaceEnter: Transition {
                XAnimator { from: (tour.forward ? 1 : -1) * stack.width; to: 0; duration: 350; easing.type: Easing.OutCubic }
            }
            replaceExit: Transition {
                XAnimator { from: 0; to: (tour.forward ? -0.3 : 0.3) * stack.width; duration: 350; easing.type: Easing.OutCubic }
                OpacityAnimator { from: 1; to: 0; duration: 350 }
            }
        }

        RowLayout {
            objectName: "tourFooter"
            Layout.fillWidth: true
            Layout.leftMargin: 28
            Layout.rightMargin: 28
            Layout.topMargin: 22
            Layout.bottomMargin: 22
            spacing: 8

            Row {
                objectName: "pageDots"
                spacing: 6
                Repeater {
                    model: tour.pageCount
                    // Unbound on purpose: in Qt 6.4 a Loader, a StackView and a view's header, footer and
                    // sections cannot make a component bound to its file, so this file's components reach its
                    // ids through their context, where those ids always resolve.
                    // qmllint disable unqualified
                    delegate: Rectangle {
                        required property int index
                        readonly property bool current: index === tour.pageIndex
                        objectName: "dot" + index
                        anchors.verticalCenter: parent.verticalCenter
                        width: current ? 18 : 6
                        height: 6
                        radius: 3
                        color: current ? Theme.appAccent : Kit.withOpacity(Theme.primaryText, 0.15)
                        Behavior on width { NumberAnimation { duration: 350; easing.type: Easing.OutCubic } }
                        Behavior on color { ColorAnimation { duration: 350 } }
                    }
                    // qmllint enable unqualified
                }
            }
            Item {
                Layout.fillWidth: true
            }
            AbstractButton {
                id: skip
                objectName: "skipTourButton"
                visible: tour.canSkip
                Layout.rightMargin: 8
                focusPolicy: Qt.StrongFocus
                hoverEnabled: true
                text: qsTr("Skip Tour")
                Accessible.name: text
                onClicked: tour.skip()
                contentItem: Text {
                    text: skip.text
                    textFormat: Text.PlainText
                    color: skip.hovered ? Theme.primaryText : Theme.secondaryText
                    font.pixelSize: Theme.fontBody
                }
                background: Item {}
                FocusRing {}
            }
            PillButton {
                objectName: "backButton"
                visible: tour.canGoBack
                kind: PillButton.Secondary
                text: qsTr("Back")
                onClicked: tour.back()
            }
            PillButton {
                objectName: "advanceButton"
                kind: PillButton.Primary
                text: tour.advanceText
                focus: true
                onClicked: tour.advance()
            }
        }
    }

    Component {
        id: welcomePage
        TourWelcomePage {}
    }
    Component {
        id: featurePage
        TourFeaturePage {}
    }
    Component {
        id: setupPage
        TourSetupPage {}
    }
}
