/*
 * Stores health snapshots as JSON, reads them back, hashes them, and works out the score and the
 * texts that call for attention. Two tables give the enumerations their stored texts, in both
 * directions. Reading is all or nothing: a reader gathers failures over the fields, and one bad
 * check rejects the entire snapshot instead of leaving a partial one. The score rests on the
 * checks alone, while the issues also look at the DNS and HTTP facts stored beside them.
 */
#include "HealthSnapshot.h"

#include "EnumText.h"

#include "JsonDate.h"

#include <QJsonArray>

namespace {
// These texts are part of the saved JSON. Rewording one would leave snapshots already stored with
// a state that healthStateFromText no longer finds.
const QList<std::pair<HealthState, QString>> &stateTexts()
{
    static const QList<std::pair<HealthState, QString>> texts = {
        {HealthState::good, QStringLiteral("good")},
        {HealthState::warning, QStringLiteral("warning")},
        {HealthState::bad, QStringLiteral("bad")},
        {HealthState::unknown, QStringLiteral("unknown")},
    };
    return texts;
}

// Besides naming the stored texts, the row order here is the order allKinds gives.
const QList<std::pair<HealthCheck::Kind, QString>> &kindTexts()
{
    static const QList<std::pair<HealthCheck::Kind, QString>> texts = {
        {HealthCheck::Kind::dns, QStringLiteral("dns")},
        {HealthCheck::Kind::ssl, QStringLiteral("ssl")},
        {HealthCheck::Kind::nameservers, QStringLiteral("nameservers")},
        {HealthCheck::Kind::email, QStringLiteral("email")},
        {HealthCheck::Kind::redirects, QStringLiteral("redirects")},
        {HealthCheck::Kind::spf, QStringLiteral("spf")},
        {HealthCheck::Kind::dkim, QStringLiteral("dkim")},
        {HealthCheck::Kind::dmarc, QStringLiteral("dmarc")},
    };
    return texts;
}

} // namespace

QString toText(HealthState state)
{
    return enumText(stateTexts(), state);
}

std::optional<HealthState> healthStateFromText(const QString &text)
{
    return enumFromText(stateTexts(), text);
}

QList<HealthCheck::Kind> HealthCheck::allKinds()
{
    QList<Kind> all;
    for (const auto &entry : kindTexts())
        all.append(entry.first);
    return all;
}

std::optional<HealthCheck::Kind> HealthCheck::kindFromText(const QString &text)
{
    return enumFromText(kindTexts(), text);
}

QString toText(HealthCheck::Kind kind)
{
    return enumText(kindTexts(), kind);
}

QJsonObject HealthCheck::toJson() const
{
    return QJsonObject{
        {QStringLiteral("kind"), toText(kind)},
        {QStringLiteral("state"), toText(state)},
        {QStringLiteral("detail"), detail},
    };
}

std::optional<HealthCheck> HealthCheck::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    // Fields are read one after another and the outcome is tested once at the end, so the
    // half-filled check must not be used before ok() has been asked.
    JsonReader r(value.toObject());
    HealthCheck check;
    check.kind = r.text(QStringLiteral("kind"), kindFromText);
    check.state = r.text(QStringLiteral("state"), healthStateFromText);
    check.detail = r.string(QStringLiteral("detail"));
    if (!r.ok())
        return std::nullopt;
    return check;
}

// Lets a kind serve as a key in Qt's hashed containers, hashed by its integer value.
size_t qHash(HealthCheck::Kind kind, size_t seed)
{
    return qHash(int(kind), seed);
}

// Covers the same three fields as the defaulted ==, so equal checks hash alike. A field added to
// the struct takes part in == by itself and can then be added here.
size_t qHash(const HealthCheck &check, size_t seed)
{
    return qHashMulti(seed, int(check.kind), int(check.state), check.detail);
}

QJsonObject HealthSnapshot::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("checkedAt"), JsonDate::toJson(checkedAt));
    o.insert(QStringLiteral("dns"), dns.toJson());
    // An absent certificate leaves the key out altogether, and optionalRecord on the reading side
    // accepts that.
    if (ssl)
        o.insert(QStringLiteral("ssl"), ssl->toJson());
    o.insert(QStringLiteral("http"), http.toJson());
    QJsonArray array;
    for (const HealthCheck &c : checks)
        array.append(c.toJson());
    o.insert(QStringLiteral("checks"), array);
    return o;
}

std::optional<HealthSnapshot> HealthSnapshot::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    JsonReader r(value.toObject());
    HealthSnapshot s;
    s.checkedAt = r.date(QStringLiteral("checkedAt"));
    s.dns = r.record(QStringLiteral("dns"), DNSSnapshot::fromJson);
    s.ssl = r.optionalRecord(QStringLiteral("ssl"), SSLInfo::fromJson);
    s.http = r.record(QStringLiteral("http"), HTTPInfo::fromJson);
    // An element that is no valid check marks the reader as failed instead of being skipped;
    // skipping it would silently change the score and the issues.
    for (const QJsonValue &element : r.jsonArray(QStringLiteral("checks"))) {
        if (auto check = HealthCheck::fromJson(element))
            s.checks.append(*check);
        else
            r.fail();
    }
    if (!r.ok())
        return std::nullopt;
    return s;
}

// Warning and unknown checks count in the total but not as good: good, warning, good, unknown
// gives (2, 4). Without checks the result is (0, 0), so test the second number before dividing by
// it.
std::pair<int, int> HealthSnapshot::score() const
{
    int good = 0;
    for (const HealthCheck &c : checks) {
        if (c.state == HealthState::good)
            ++good;
    }
    return {good, int(checks.size())};
}

std::optional<HealthCheck> HealthSnapshot::check(HealthCheck::Kind kind) const
{
    for (const HealthCheck &c : checks) {
        if (c.kind == kind)
            return c;
    }
    return std::nullopt;
}

// The order is fixed as DNS, certificate, website, whatever the order of the checks. A missing
// check adds nothing, and neither does an unknown state.
QStringList HealthSnapshot::issues() const
{
    QStringList list;
    // Only bad counts for DNS, whereas the certificate below is reported from warning on, so that
    // an approaching expiry shows up in time.
    if (const auto dnsCheck = check(HealthCheck::Kind::dns); dnsCheck && dnsCheck->state == HealthState::bad)
        list.append(dnsCheck->detail);
    if (const auto sslCheck = check(HealthCheck::Kind::ssl);
        sslCheck && (sslCheck->state == HealthState::warning || sslCheck->state == HealthState::bad))
        list.append(sslCheck->detail);
    // The website check says whether the site was unreachable while the name resolved. The
    // stored DNS lists keep the addresses last known when a check could not ask (offline), so
    // they alone would call every site unreachable whenever the network is gone.
    const bool hasAddresses = !dns.addresses.isEmpty() || !dns.ipv6.isEmpty();
    const std::optional<HealthCheck> website = check(HealthCheck::Kind::redirects);
    // A website check must be bad and the site unreachable: a site that answers but has a bad
    // check adds no line. With addresses stored and reachable false, a check in state unknown
    // gives no issue, while a snapshot without that check does.
    const bool unreachable = website ? website->state == HealthState::bad && !http.reachable
                                     : hasAddresses && !http.reachable;
    if (unreachable)
        list.append(QStringLiteral("Website is unreachable"));
    return list;
}

// The seed runs through each step, so all five members take part, the same ones the defaulted ==
// compares.
size_t qHash(const HealthSnapshot &s, size_t seed)
{
    seed = qHashMulti(seed, s.checkedAt, s.dns);
    seed = qHashOptional(s.ssl, seed);
    return qHashMulti(seed, s.http, s.checks);
}
