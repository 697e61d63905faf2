import QtQuick
import QtTest
import Quillomere.Kit

Item {
    id: root
    width: 500
    height: 200

    PillButton {
        id: primary
        x: 20
        y: 40
        kind: PillButton.Primary
        text: "Save Idea"
    }
    PillButton {
        id: secondary
        x: 200
        y: 40
        text: "Watch"
        iconKey: "star"
    }
    Item {
        id: container
        x: 20
        y: 120
        width: 200
        height: 60
        enabled: false
        PillButton {
            id: disabled
            kind: PillButton.Primary
            text: "Disabled"
        }
    }

    SignalSpy {
        id: clicks
        target: primary
        signalName: "clicked"
    }

    TestCase {
        name: "PillButton"
        when: windowShown

        // Grabbing renders at once, which lays out every pending layout first.
        function settle() {
            grabImage(root)
        }

        function init() {
            mouseMove(root, 480, 190)
            tryCompare(primary, "hovering", false)
            tryCompare(disabled, "hovering", false)
            clicks.clear()
        }

        function test_atRest() {
            compare(primary.height, 32)
            compare(primary.look.scale, 1)
            compare(primary.look.lift, 0)
            compare(primary.look.shadowRadius, 6)
            compare(primary.look.shadowOffset, 4)
            compare(primary.opacity, 1)
            compare(primary.leftPadding, 16)
            compare(primary.rightPadding, 16)
            compare(primary.font.pixelSize, 13)
            compare(primary.font.weight, Font.Medium)
        }

        function test_hoverLiftsAndDeepensTheShadow() {
            mouseMove(primary, primary.width / 2, primary.height / 2)
            tryCompare(primary, "hovering", true)
            compare(primary.look.lift, 1)
            compare(primary.look.shadowRadius, 10)
            compare(primary.look.shadowOffset, 6)
            tryCompare(primary, "currentLift", 1)
        }

        function test_pressWhileHoveredShrinksAndDropsTheLift() {
            mouseMove(primary, primary.width / 2, primary.height / 2)
            tryCompare(primary, "hovering", true)
            mousePress(primary, primary.width / 2, primary.height / 2)
            compare(primary.look.scale, 0.97)
            compare(primary.look.lift, 0)
            compare(primary.look.shadowRadius, 10)
            tryCompare(primary, "currentScale", 0.97)
            mouseRelease(primary, primary.width / 2, primary.height / 2)
            compare(clicks.count, 1)
            compare(primary.look.scale, 1)
        }

        function test_disabledIsFadedAndDoesNotLiftButItsShadowFollowsTheHover() {
            compare(disabled.enabled, false)
            compare(disabled.opacity, 0.45)
            mouseMove(disabled, disabled.width / 2, disabled.height / 2)
            tryCompare(disabled, "hovering", true)
            compare(disabled.look.lift, 0)
            compare(disabled.look.shadowRadius, 10)
            compare(disabled.look.shadowOffset, 6)
            compare(disabled.opacity, 0.45)
        }

        function test_cornersOutsideTheCapsuleDoNotClick() {
            mouseClick(primary, 1, 1)
            compare(clicks.count, 0)
            mouseClick(primary, primary.width - 1, primary.height - 1)
            compare(clicks.count, 0)
            mouseClick(primary, 3, primary.height / 2)
            compare(clicks.count, 1)
        }

        function test_iconAndWordStay32High() {
            compare(secondary.height, 32)
            compare(secondary.implicitHeight, 32)
        }

        function test_kindsDraw() {
            settle()
            const image = grabImage(primary)
            // The filled primary is accent-coloured in its middle, the text white.
            const fill = image.pixel(4 + primary.height / 2, primary.height - 6)
            verify(fill.b > fill.r && fill.b > fill.g, "accent fill " + fill)
            const quiet = grabImage(secondary).pixel(secondary.width - 12, secondary.height / 2)
            verify(quiet.r > 0.9 && quiet.g > 0.9 && quiet.b > 0.9, "light fill " + quiet)
        }
    }
}
