#pragma once

#include <QObject>
#include <QPointer>

// Points `source` at `next` for `receiver`: the receiver's connections to the old source go, and
// `connectTo` makes those to the new one (not called for null). Returns false when `next` is the
// source already, so the caller announces and refreshes only on a real change.
template <typename Source, typename Connect>
bool followSource(QPointer<Source> &source, Source *next, QObject *receiver, Connect connectTo)
{
    if (next == source.data())
        return false;
    if (source)
        source->disconnect(receiver);
    source = next;
    if (next)
        connectTo(next);
    return true;
}
