import QtQuick
import QtQuick.Controls

// A stack of pages that mirrors a navigation path: the first page is the list (`initialItem`),
// each key of `path` one page above it, made from `pageComponent` with the key as its `domain`.
// A change of the path keeps the pages of the common beginning, pops the others and pushes a
// page per remaining key, all without transitions; the page on top then takes the keyboard, so
// that Escape leaves it. The owner changes the path, never the stack.
StackView {
    id: stack

    // The keys of the pages above the first, bottom to top.
    property var path: []
    property Component pageComponent: null
    readonly property bool atRoot: depth <= 1

    function sync() {
        const keys = stack.path
        let kept = 0
        while (kept < keys.length && kept + 1 < stack.depth
               && stack.get(kept + 1, StackView.ForceLoad).domain === keys[kept])
            ++kept
        const changed = stack.depth !== kept + 1 || kept < keys.length
        if (stack.depth > kept + 1)
            stack.pop(stack.get(kept, StackView.ForceLoad), StackView.Immediate)
        for (let i = kept; i < keys.length; ++i)
            stack.push(stack.pageComponent, { domain: keys[i] }, StackView.Immediate)
        if (changed && stack.currentItem)
            stack.currentItem.forceActiveFocus()
    }

    // The path is first followed once the list page is in place: a path already set when the
    // stack is made would otherwise put its pages under the list.
    property bool following: false
    onPathChanged: if (following) sync()
    Component.onCompleted: {
        following = true
        sync()
    }
}
