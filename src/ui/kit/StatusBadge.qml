import QtQuick
import Quillomere.Kit

// The one status pill of a lookup's availability (its raw value: "available", "registered",
// "unavailable", "error", "checking").
DotPill {
    id: root

    property string availability: "checking"
    readonly property var look: Kit.statusBadge(availability)

    text: look.text
    tone: Theme.tones[look.tone]
    loading: look.loading
    truncates: false
}
