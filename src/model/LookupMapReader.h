#pragma once

#include "DomainLookup.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVarLengthArray>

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

// What a list row needs of an idea's map: each domain's availability, without building the
// records. The domains are views into `json`, valid while it is.
struct AvailabilityEntry
{
    QByteArrayView domain;
    Availability availability;
};
using Availabilities = QVarLengthArray<AvailabilityEntry, 16>;

// The availabilities of the map read() reads, in the simple form only: nothing when the general
// path has to decide; no entries where read() gives the empty map.
std::optional<Availabilities> readAvailabilities(QByteArrayView json);

} // namespace LookupMapReader
