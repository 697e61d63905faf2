#pragma once

#include "DomainLookup.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

// Reads stored lookups: an idea's map from domain to DomainLookup record, and a watched
// domain's single record. Pure; safe on any thread.
namespace LookupMapReader {

// All or nothing: text that is not such an object, or one record that DomainLookup::fromJson
// would not read, gives the empty map.
QMap<QString, DomainLookup> read(const QByteArray &json);

// One record, as DomainLookup::fromJson reads it; nothing for text that is not a JSON object.
std::optional<DomainLookup> readOne(const QByteArray &json);

// The fast path alone: the map when the text is in the simple form our writer produces
// (ASCII, no escapes, no repeated keys, strings-only arrays), nothing when the general path
// has to decide.
std::optional<QMap<QString, DomainLookup>> readSimple(const QByteArray &json);

} // namespace LookupMapReader
