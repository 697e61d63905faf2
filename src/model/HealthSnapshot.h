#pragma once

#include "DNSSnapshot.h"
#include "WebInfo.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

enum class HealthState { good, warning, bad, unknown };

QString toText(HealthState state);
std::optional<HealthState> healthStateFromText(const QString &text);

// One graded point of an owned domain's health.
struct HealthCheck
{
    enum class Kind { dns, ssl, nameservers, email, redirects, spf, dkim, dmarc };

    static QList<Kind> allKinds();
    static std::optional<Kind> kindFromText(const QString &text);

    Kind kind = Kind::dns;
    HealthState state = HealthState::unknown;
    QString detail{}; // the sentence shown to the user

    // Identity in lists.
    Kind id() const { return kind; }

    QJsonObject toJson() const;
    static std::optional<HealthCheck> fromJson(const QJsonValue &value);

    friend bool operator==(const HealthCheck &, const HealthCheck &) = default;
};

QString toText(HealthCheck::Kind kind);
size_t qHash(HealthCheck::Kind kind, size_t seed = 0);
size_t qHash(const HealthCheck &check, size_t seed = 0);

// The record of one full inspection of an owned domain: the facts and the checks made of them.
struct HealthSnapshot
{
    QDateTime checkedAt{};
    DNSSnapshot dns{};
    std::optional<SSLInfo> ssl{}; // absent when no certificate could be read
    HTTPInfo http{};
    QList<HealthCheck> checks{};

    QJsonObject toJson() const;
    static std::optional<HealthSnapshot> fromJson(const QJsonValue &value);

    // (number of good checks, number of checks)
    std::pair<int, int> score() const;
    // The first check of that kind.
    std::optional<HealthCheck> check(HealthCheck::Kind kind) const;
    // The attention texts: a bad dns check, a warning or bad ssl check, an unreachable site
    // that has addresses (its website check bad; without that check, by the stored lists).
    QStringList issues() const;

    friend bool operator==(const HealthSnapshot &, const HealthSnapshot &) = default;
};

size_t qHash(const HealthSnapshot &snapshot, size_t seed = 0);

Q_DECLARE_METATYPE(HealthCheck)
Q_DECLARE_METATYPE(HealthSnapshot)
