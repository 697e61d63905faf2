#pragma once

// Sets a property of an item that paints itself: on a change, the item says so (its `changed`
// signal) and asks to be drawn again.
template<typename Item, typename T>
void setPaintedProperty(Item *item, T &member, const T &value)
{
    if (member == value)
        return;
    member = value;
    emit item->changed();
    item->update();
}
