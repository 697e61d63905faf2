import QtQuick
import Quillomere.Kit

// The one status pill of a lookup's availability (its raw value: "available", "registered",
// "unavailable", "error", "checking").
DotPill {
    id: root

    property string availability: "checking"
    readonly property var spec: Kit.statusBadge(availability)

    text: spec.text
    tone: Theme.tones[spec.tone]
    loading: spec.loading
    truncates: false
}
