import QtQuick
import QtTest
import Quillomere.Kit

Item {
    id: root
    width: 300
    height: 100

    StatusBadge {
        id: badge
    }

    TestCase {
        name: "StatusBadge"

        function test_byAvailability_data() {
            return [
                { tag: "available", availability: "available", text: "Available", tone: "green", loading: false },
                { tag: "registered", availability: "registered", text: "Taken", tone: "orange", loading: false },
                { tag: "unavailable", availability: "unavailable", text: "Unavailable", tone: "amber", loading: false },
                { tag: "error", availability: "error", text: "Unable to check", tone: "neutral", loading: false },
                { tag: "checking", availability: "checking", text: "Checking\u2026", tone: "neutral", loading: true }
            ]
        }

        function test_byAvailability(data) {
            badge.availability = data.availability
            compare(badge.text, data.text)
            compare(badge.tone, Theme.tones[data.tone])
            compare(badge.loading, data.loading)
            compare(badge.truncates, false)
            compare(badge.height, 22)
        }
    }
}
