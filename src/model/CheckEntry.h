#pragma once

#include "DomainLookup.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QList>

#include <optional>

// One check of a watched domain, as kept in its history.
struct CheckEntry
{
    QDateTime date{};
    Availability availability = Availability::checking;
    LifecycleStage stage = LifecycleStage::unknown;
    std::optional<bool> dnsResolves{}; // absent when the DNS reading failed
    std::optional<QString> note{};     // the lookup's message when it failed

    // Identity in lists.
    const QDateTime &id() const { return date; }

    QJsonObject toJson() const;
    static std::optional<CheckEntry> fromJson(const QJsonValue &value);

    friend bool operator==(const CheckEntry &, const CheckEntry &) = default;
};

size_t qHash(const CheckEntry &entry, size_t seed = 0);

// A history keeps the newest entries only, so its stored form stays bounded.
inline constexpr int checkHistoryLimit = 200;

// A compact JSON array, oldest first, of at most the last checkHistoryLimit entries.
QByteArray encodeHistory(const QList<CheckEntry> &history);
// Reads entry by entry: an unreadable entry is skipped and the others are kept. A blob that is
// not a JSON array reads as an empty history.
QList<CheckEntry> decodeHistory(const QByteArray &data);

Q_DECLARE_METATYPE(CheckEntry)
