#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// What a list screen's empty state shows, the same for ideas, watchlist and portfolio.
namespace EmptyKinds {
Q_NAMESPACE
QML_ELEMENT
// QML names a case with both names: EmptyKinds.EmptyKind.<case>.
enum class EmptyKind {
    notEmpty,    // some row shows: no empty state
    nothingYet,  // the list holds nothing at all
    noMatch,     // nothing passes the filter, tag and search
    unreadable,  // the store could not be read, so the list's being empty says nothing
};
Q_ENUM_NS(EmptyKind)
} // namespace EmptyKinds
using EmptyKinds::EmptyKind;
