/*
 * Holds the state of one owned domain, stores it as a row of owned_domain, and works out warnings
 * from it. Setters for plain fields pass the member and its change signal to the assign helpers.
 * The health snapshot lives twice: as JSON bytes, which are what is stored, and as a decoded copy
 * made on first use. Whatever replaces the bytes has to reset that copy, or snapshot() and
 * everything built on it would answer from old data. issues(), snapshotScore() and
 * hasHealthProblem() all read through snapshot().
 */
#include "OwnedDomain.h"

#include "Clock.h"
#include "DayHelpers.h"
#include "RowFields.h"
#include "Settings.h"
#include "Store.h"

#include <QJsonDocument>

#include <algorithm>
#include <cmath>

OwnedDomain::OwnedDomain(QObject *parent)
    : PersistentModel(parent), m_addedAt(Clock::now())
{
}

// Fills the members directly, so no change signal is emitted during construction. The lookup is
// only a starting point: its values are copied and the lookup itself is not kept.
OwnedDomain::OwnedDomain(const QString &domain, const std::optional<DomainLookup> &lookup, QObject *parent)
    : OwnedDomain(parent)
{
    m_domain = domain;
    m_addedAt = Clock::now();
    // A missing lookup and a lookup that lacks the field end the same way: an empty string here,
    // an invalid date for the two dates below.
    m_registrar = lookup ? lookup->registrar.value_or(QString()) : QString();
    m_registeredAt = lookup ? lookup->createdAt.value_or(QDateTime()) : QDateTime();
    m_renewalDate = lookup ? lookup->expiresAt.value_or(QDateTime()) : QDateTime();
    m_renewalCost = 0;
    m_autoRenew = true;
    m_statuses = lookup ? lookup->statuses : QStringList();
    m_nameservers = lookup ? lookup->nameservers : QStringList();
}

void OwnedDomain::setDomain(const QString &domain)
{
    assign(m_domain, domain, &OwnedDomain::domainChanged);
}

void OwnedDomain::setAddedAt(const QDateTime &addedAt)
{
    assignRequiredDate(m_addedAt, addedAt, &OwnedDomain::addedAtChanged);
}

void OwnedDomain::setRegistrar(const QString &registrar)
{
    assign(m_registrar, registrar, &OwnedDomain::registrarChanged);
}

void OwnedDomain::setRegisteredAt(const QDateTime &date)
{
    assign(m_registeredAt, date, &OwnedDomain::registeredAtChanged);
}

void OwnedDomain::setRenewalDate(const QDateTime &date)
{
    assign(m_renewalDate, date, &OwnedDomain::renewalDateChanged);
}

void OwnedDomain::setRenewalCost(double cost)
{
    // SQLite stores NaN as NULL, which the column refuses: such a value would make every later
    // save fail. It is no amount anyway.
    if (!std::isfinite(cost))
        return;
    // Infinities are dropped by the check above as well; the previous cost then stays and no
    // signal is emitted.
    assign(m_renewalCost, cost, &OwnedDomain::renewalCostChanged);
}

void OwnedDomain::setAutoRenew(bool autoRenew)
{
    assign(m_autoRenew, autoRenew, &OwnedDomain::autoRenewChanged);
}

void OwnedDomain::setNotes(const QString &notes)
{
    assign(m_notes, notes, &OwnedDomain::notesChanged);
}

void OwnedDomain::setTags(const QStringList &tags)
{
    assign(m_tags, tags, &OwnedDomain::tagsChanged);
}

void OwnedDomain::setStatuses(const QStringList &statuses)
{
    assign(m_statuses, statuses, &OwnedDomain::statusesChanged);
}

void OwnedDomain::setNameservers(const QStringList &nameservers)
{
    assign(m_nameservers, nameservers, &OwnedDomain::nameserversChanged);
}

std::optional<QByteArray> OwnedDomain::snapshotData() const
{
    // The bytes may not be in memory yet, so they have to be loaded before the member is read.
    loadEncoded();
    return m_snapshotData;
}

void OwnedDomain::setSnapshotData(const std::optional<QByteArray> &data)
{
    // The callback drops the decoded copy, so the next snapshot() decodes the new bytes.
    assignEncoded(m_snapshotData, data, &OwnedDomain::snapshotDataChanged, [this] { m_decodedSnapshot.reset(); });
}

void OwnedDomain::setLastCheckedAt(const QDateTime &date)
{
    assign(m_lastCheckedAt, date, &OwnedDomain::lastCheckedAtChanged);
}

void OwnedDomain::setNotifiedKeys(const QStringList &keys)
{
    assign(m_notifiedKeys, keys, &OwnedDomain::notifiedKeysChanged);
}

namespace {
// Absent bytes, malformed JSON and JSON that is not an object, such as the "null" written by
// setSnapshot(), all give no snapshot.
std::optional<HealthSnapshot> decodeSnapshot(const std::optional<QByteArray> &data)
{
    if (!data)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return HealthSnapshot::fromJson(document.object());
}
} // namespace

std::optional<HealthSnapshot> OwnedDomain::snapshot() const
{
    loadEncoded();
    // The cache is an optional inside an optional: the outer one empty means not decoded yet, the
    // inner one empty means decoded with no snapshot found. Unreadable bytes are therefore parsed
    // once, not on every call.
    if (!m_decodedSnapshot)
        m_decodedSnapshot = decodeSnapshot(m_snapshotData);
    return *m_decodedSnapshot;
}

// Fills the same cache as snapshot() but does not load the bytes first. Run before they are in
// memory, it would cache "no snapshot", which stays until the cache is reset.
void OwnedDomain::decodeEncoded() const
{
    if (!m_decodedSnapshot)
        m_decodedSnapshot = decodeSnapshot(m_snapshotData);
}

std::optional<std::pair<int, int>> OwnedDomain::snapshotScore() const
{
    const std::optional<HealthSnapshot> health = snapshot();
    if (!health)
        return std::nullopt;
    return health->score();
}

void OwnedDomain::setSnapshot(const std::optional<HealthSnapshot> &snapshot)
{
    // Only the bytes are set here; the decoded copy is rebuilt from them on the next read.
    // Clearing stores the JSON text "null", so snapshotData() then still holds a value while
    // snapshot() is empty.
    if (snapshot)
        setSnapshotData(QJsonDocument(snapshot->toJson()).toJson(QJsonDocument::Compact));
    else
        setSnapshotData(QByteArrayLiteral("null"));
}

// Negative once the renewal day has passed, which issues() reads as expired; empty when no valid
// date is known.
std::optional<int> OwnedDomain::daysUntilRenewal() const
{
    if (!m_renewalDate.isValid())
        return std::nullopt;
    return Date::daysFromToday(m_renewalDate);
}

// The order is fixed: renewal first, then registry status, then the snapshot's own issues.
QStringList OwnedDomain::issues() const
{
    QStringList issues;
    if (const std::optional<int> days = daysUntilRenewal()) {
        const int window = Settings::instance()->integer(SettingsKey::renewalWarningDays);
        // The window is inclusive. With a window of 30, 31 days left adds nothing, 30 and 0 add
        // "Renews ", and -1 adds "Registration expired".
        if (*days <= window) {
            issues.append(*days < 0 ? QStringLiteral("Registration expired")
                                    : QStringLiteral("Renews ") + relativeDayText(*days));
        }
    }

    // The same normalisation as a lookup's statuses: lowercase, letters only.
    DomainLookup registry;
    registry.statuses = m_statuses;
    // Entries have to be in the normalised form themselves, lowercase letters only, or they would
    // never match.
    static const QStringList worrying = {
        QStringLiteral("clienthold"),
        QStringLiteral("serverhold"),
        QStringLiteral("redemptionperiod"),
        QStringLiteral("pendingdelete"),
    };
    const QStringList normalized = registry.normalizedStatuses();
    const bool needsReview = std::any_of(normalized.cbegin(), normalized.cend(), [](const QString &status) {
        // A substring match, so a status with further letters around the token still counts.
        // However many statuses match, the message is added once.
        return std::any_of(worrying.cbegin(), worrying.cend(),
                           [&status](const QString &token) { return status.contains(token); });
    });
    if (needsReview)
        issues.append(QStringLiteral("Registry status needs review"));

    if (const std::optional<HealthSnapshot> health = snapshot())
        issues.append(health->issues());
    return issues;
}

// DNS counts only when bad, while SSL counts from a warning on. Without a snapshot, or when a
// check is absent from it, that check is no problem.
bool OwnedDomain::hasHealthProblem() const
{
    const std::optional<HealthSnapshot> health = snapshot();
    if (!health)
        return false;
    const std::optional<HealthCheck> dns = health->check(HealthCheck::Kind::dns);
    if (dns && dns->state == HealthState::bad)
        return true;
    const std::optional<HealthCheck> ssl = health->check(HealthCheck::Kind::ssl);
    return ssl && (ssl->state == HealthState::bad || ssl->state == HealthState::warning);
}

QVariant OwnedDomain::snapshotDataValue() const
{
    return variantOf(snapshotData());
}

void OwnedDomain::setSnapshotDataValue(const QVariant &value)
{
    // Goes through the ordinary setter so that the decoded copy is dropped here too.
    setSnapshotData(optionalOf<QByteArray>(value));
}

// Built once, on the first call, and shared by all objects. The snapshot column is listed apart
// from the plain fields because readEncoded() and bindEncoded() handle it.
const RowFields<OwnedDomain> &OwnedDomain::rowFields()
{
    static const RowFields<OwnedDomain> fields{
        QStringLiteral("owned_domain"),
        {
            rowField<&OwnedDomain::m_domain>("domain", QStringLiteral("domain")),
            rowField<&OwnedDomain::m_addedAt>("addedAt", QStringLiteral("added_at")),
            rowField<&OwnedDomain::m_registrar>("registrar", QStringLiteral("registrar")),
            rowField<&OwnedDomain::m_registeredAt>("registeredAt", QStringLiteral("registered_at")),
            rowField<&OwnedDomain::m_renewalDate>("renewalDate", QStringLiteral("renewal_date")),
            rowField<&OwnedDomain::m_renewalCost>("renewalCost", QStringLiteral("renewal_cost")),
            rowField<&OwnedDomain::m_autoRenew>("autoRenew", QStringLiteral("auto_renew")),
            rowField<&OwnedDomain::m_notes>("notes", QStringLiteral("notes")),
            rowField<&OwnedDomain::m_tags>("tags", QStringLiteral("tags")),
            rowField<&OwnedDomain::m_statuses>("statuses", QStringLiteral("statuses")),
            rowField<&OwnedDomain::m_nameservers>("nameservers", QStringLiteral("nameservers")),
            rowField<&OwnedDomain::m_lastCheckedAt>("lastCheckedAt", QStringLiteral("last_checked_at")),
            rowField<&OwnedDomain::m_notifiedKeys>("notifiedKeys", QStringLiteral("notified_keys")),
        },
        {
            {"snapshotData", QStringLiteral("snapshot_data")},
        },
    };
    return fields;
}

void OwnedDomain::readEncoded(const Statement &row, int first)
{
    // Assigned directly, not through the setter, so reading from the store emits no
    // snapshotDataChanged. The reset below is then needed here, as the setter's callback does not
    // run.
    m_snapshotData = row.blob(first);
    m_decodedSnapshot.reset();
}

void OwnedDomain::bindEncoded(Statement &statement, int first) const
{
    // Binds the bytes as held rather than encoding the decoded copy again, so content that could
    // not be decoded is written back unchanged.
    statement.bindBlob(first, m_snapshotData);
}
