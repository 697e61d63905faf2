#pragma once

#include "Clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

// Whether a domain can be registered. Stored as the case name.
enum class Availability { available, registered, unavailable, error, checking };

QList<Availability> allAvailabilities();
QString toText(Availability availability);
// Exact, case-sensitive match of a stored text; any other text gives no value.
std::optional<Availability> availabilityFromText(const QString &text);

// Where a registered domain is in its expiry lifecycle. Stored as the case name.
enum class LifecycleStage { active, expired, redemption, pendingDelete, released, unknown };

QString toText(LifecycleStage stage);
std::optional<LifecycleStage> lifecycleStageFromText(const QString &text);
// How a stage is named in texts, events and reminders: "Registered", "Expired · Grace period",
// "Redemption period", "Pending delete", "Available", "Unknown".
QString lifecycleStageTitle(LifecycleStage stage);
// One sentence on what the stage means for whoever wants the domain.
QString lifecycleStageExplanation(LifecycleStage stage);

// The result of checking one full domain. Stored as a JSON object keyed by the field names,
// so the names and the encoding are part of the store format.
struct DomainLookup
{
    QString domain{};
    Availability availability = Availability::checking;
    std::optional<QString> registrar{};
    std::optional<QDateTime> createdAt{};
    std::optional<QDateTime> expiresAt{};
    std::optional<QDateTime> updatedAt{};
    QStringList statuses{};    // as the registry reported them, in its order
    QStringList nameservers{}; // as reported
    QString source{};          // "RDAP", "WHOIS", "DNS", "Rules" or empty
    std::optional<QString> message{};
    QDateTime checkedAt = Clock::now();

    // Identity in lists.
    const QString &id() const { return domain; }

    // The stand-in for a domain whose result has not arrived yet.
    static DomainLookup pending(const QString &domain);

    QJsonObject toJson() const;
    static std::optional<DomainLookup> fromJson(const QJsonValue &value);

    // Each status lowercased with every non-letter removed: "client hold" -> "clienthold".
    QStringList normalizedStatuses() const;
    // One display label per status, in order.
    QStringList statusLabels() const;
    // "clientTransferProhibited https://…" -> "client transfer prohibited".
    static QString statusLabel(const QString &status);

    friend bool operator==(const DomainLookup &, const DomainLookup &) = default;
};

size_t qHash(const DomainLookup &lookup, size_t seed = 0);

Q_DECLARE_METATYPE(DomainLookup)
