import QtQuick
import QtQuick.Layouts
import Quillomere.Kit

// A few equal cards in equal-width columns: all in one row when they fit, else two columns, else
// one. The children of a StatGrid are the cards.
StatGridLayout {
    minWidth: 170
    spacing: 12
    Layout.fillWidth: true
}
