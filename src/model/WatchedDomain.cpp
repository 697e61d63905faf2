/*
 * Holds one watchlist row: plain columns as members, plus the lookup and the history as encoded
 * JSON bytes that are decoded on demand. Setters hand the member, the new value and the change
 * signal to a shared assign helper, and the setters for encoded bytes also pass a callback that
 * drops the value decoded from them. Readers of encoded data load the bytes first, then decode
 * and, for the lookup and the latest check, keep the result. Rows come in through readEncoded() or
 * readListEncoded() and go out through bindEncoded(), which rely on the same column order as
 * rowFields().
 */
#include "WatchedDomain.h"

#include "Clock.h"
#include "DayHelpers.h"
#include "LookupMapReader.h"
#include "RowFields.h"
#include "Store.h"

#include <QJsonArray>
#include <QJsonDocument>

WatchedDomain::WatchedDomain(QObject *parent)
    : PersistentModel(parent), m_addedAt(Clock::now())
{
}

WatchedDomain::WatchedDomain(const QString &domain, const std::optional<DomainLookup> &lookup, QObject *parent)
    : WatchedDomain(parent)
{
    m_domain = domain;
    m_addedAt = Clock::now();
    m_stageRaw = QStringLiteral("unknown");
    // Without a usable lookup, m_lookupData stays without a value. Calling setLookup() with none
    // would store the text null instead.
    if (lookup && lookup->availability != Availability::checking)
        setLookup(lookup);
}

void WatchedDomain::setDomain(const QString &domain)
{
    assign(m_domain, domain, &WatchedDomain::domainChanged);
}

void WatchedDomain::setAddedAt(const QDateTime &addedAt)
{
    assignRequiredDate(m_addedAt, addedAt, &WatchedDomain::addedAtChanged);
}

std::optional<QByteArray> WatchedDomain::lookupData() const
{
    // The flag lets a row read by a list answer from memory, without pulling in the history as
    // well. The bytes alone can't tell: having no value means either not read yet or absent from
    // the row.
    if (!m_lookupRead)
        loadEncoded();
    return m_lookupData;
}

void WatchedDomain::setLookupData(const std::optional<QByteArray> &data)
{
    // The callback makes the next lookup() decode the new bytes; without it the old lookup would
    // still be returned.
    assignEncoded(m_lookupData, data, &WatchedDomain::lookupDataChanged, [this] { m_decodedLookup.reset(); });
}

void WatchedDomain::setStageRaw(const QString &stageRaw)
{
    assign(m_stageRaw, stageRaw, &WatchedDomain::stageRawChanged);
}

void WatchedDomain::setStageEnteredAt(const QDateTime &date)
{
    assign(m_stageEnteredAt, date, &WatchedDomain::stageEnteredAtChanged);
}

void WatchedDomain::setEstimatedAvailableAt(const QDateTime &date)
{
    assign(m_estimatedAvailableAt, date, &WatchedDomain::estimatedAvailableAtChanged);
}

void WatchedDomain::setDnsResolves(std::optional<bool> resolves)
{
    assign(m_dnsResolves, resolves, &WatchedDomain::dnsResolvesChanged);
}

void WatchedDomain::setDnsNameservers(const QStringList &nameservers)
{
    assign(m_dnsNameservers, nameservers, &WatchedDomain::dnsNameserversChanged);
}

void WatchedDomain::setDnsAddresses(const QStringList &addresses)
{
    assign(m_dnsAddresses, addresses, &WatchedDomain::dnsAddressesChanged);
}

void WatchedDomain::setLastCheckedAt(const QDateTime &date)
{
    assign(m_lastCheckedAt, date, &WatchedDomain::lastCheckedAtChanged);
}

void WatchedDomain::setLastError(const std::optional<QString> &error)
{
    assign(m_lastError, error, &WatchedDomain::lastErrorChanged);
}

void WatchedDomain::setNotifiedKeys(const QStringList &keys)
{
    assign(m_notifiedKeys, keys, &WatchedDomain::notifiedKeysChanged);
}

std::optional<QByteArray> WatchedDomain::historyData() const
{
    // Asked for on every read, since no flag here tells a history that was left on disk or
    // released from one that is absent.
    loadEncoded();
    return m_historyData;
}

void WatchedDomain::setHistoryData(const std::optional<QByteArray> &data)
{
    assignEncoded(m_historyData, data, &WatchedDomain::historyDataChanged, [this] { m_latestCheck.reset(); });
}

namespace {
std::optional<DomainLookup> decodeLookup(const std::optional<QByteArray> &data)
{
    return data ? LookupMapReader::readOne(*data) : std::nullopt;
}

// The last entry of history() without decoding the others: unreadable entries are skipped
// there, so this is the last one that reads.
std::optional<CheckEntry> lastEntry(const std::optional<QByteArray> &data)
{
    if (!data)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*data);
    // Bytes that don't parse give a null document, which is no array either, so they end here too.
    if (!document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    // Walks from the newest end and stops at the first entry that reads: of three entries with the
    // last one unreadable, index 2 fails and index 1 is returned. An empty array starts at -1 and
    // skips the loop, which needs the signed index.
    for (qsizetype i = array.size() - 1; i >= 0; --i) {
        if (std::optional<CheckEntry> entry = CheckEntry::fromJson(array.at(i)))
            return entry;
    }
    return std::nullopt;
}
} // namespace

std::optional<DomainLookup> WatchedDomain::lookup() const
{
    if (!m_lookupRead)
        loadEncoded();
    // The outer optional says whether decoding was done, the inner one whether it gave a lookup.
    // Bytes that can't be read are therefore decoded once and remembered as none, not tried again
    // on each call.
    if (!m_decodedLookup)
        m_decodedLookup = decodeLookup(m_lookupData);
    return *m_decodedLookup;
}

void WatchedDomain::setLookup(const std::optional<DomainLookup> &lookup)
{
    // After writing none, lookupData() holds the four bytes of the text null, while lookup() gives
    // none.
    if (lookup)
        setLookupData(QJsonDocument(lookup->toJson()).toJson(QJsonDocument::Compact));
    else
        setLookupData(QByteArrayLiteral("null"));
}

LifecycleStage WatchedDomain::stage() const
{
    // An unknown text is only mapped for the caller; m_stageRaw keeps it and it is saved back
    // unchanged unless a setter replaces it.
    return lifecycleStageFromText(m_stageRaw).value_or(LifecycleStage::unknown);
}

void WatchedDomain::setStage(LifecycleStage stage)
{
    setStageRaw(toText(stage));
}

QList<CheckEntry> WatchedDomain::history() const
{
    const std::optional<QByteArray> data = historyData();
    if (!data)
        return {};
    // Decodes the whole list on each call and keeps nothing, so callers that need just the newest
    // entry are better served by latestCheck().
    return decodeHistory(*data);
}

void WatchedDomain::setHistory(const QList<CheckEntry> &history)
{
    setHistoryData(encodeHistory(history));
}

std::optional<CheckEntry> WatchedDomain::latestCheck() const
{
    // The bytes must be there before decoding, or none would be cached for a history that is still
    // on disk.
    loadEncoded();
    if (!m_latestCheck)
        m_latestCheck = lastEntry(m_historyData);
    return *m_latestCheck;
}

// Fills the same cache as lookup() but doesn't load, so the lookup bytes must have been read
// before. It writes mutable members despite being const: one object must not be handled by two
// threads at once.
void WatchedDomain::decodeEncoded() const
{
    // The watch card shows the lookup's expiry and registrar; the history only the detail page.
    if (!m_decodedLookup)
        m_decodedLookup = decodeLookup(m_lookupData);
}

std::optional<int> WatchedDomain::daysUntilAvailable() const
{
    if (!m_estimatedAvailableAt.isValid())
        return std::nullopt;
    return Date::daysFromToday(m_estimatedAvailableAt);
}

QVariant WatchedDomain::lookupDataValue() const
{
    return variantOf(lookupData());
}

void WatchedDomain::setLookupDataValue(const QVariant &value)
{
    setLookupData(optionalOf<QByteArray>(value));
}

QVariant WatchedDomain::dnsResolvesValue() const
{
    return variantOf(m_dnsResolves);
}

void WatchedDomain::setDnsResolvesValue(const QVariant &value)
{
    setDnsResolves(optionalOf<bool>(value));
}

QVariant WatchedDomain::lastErrorValue() const
{
    return variantOf(m_lastError);
}

void WatchedDomain::setLastErrorValue(const QVariant &value)
{
    setLastError(optionalOf<QString>(value));
}

QVariant WatchedDomain::historyDataValue() const
{
    // Goes through historyData(), so even a generic read of the property loads the history.
    return variantOf(historyData());
}

void WatchedDomain::setHistoryDataValue(const QVariant &value)
{
    setHistoryData(optionalOf<QByteArray>(value));
}

const RowFields<WatchedDomain> &WatchedDomain::rowFields()
{
    // Built once, on first use. The two encoded columns carry names only, with no member tied to
    // them; their order must stay lookup, then history, because the read and bind methods address
    // them as first and first + 1, and a list reads just the leading one.
    static const RowFields<WatchedDomain> fields{
        QStringLiteral("watched_domain"),
        {
            rowField<&WatchedDomain::m_domain>("domain", QStringLiteral("domain")),
            rowField<&WatchedDomain::m_addedAt>("addedAt", QStringLiteral("added_at")),
            rowField<&WatchedDomain::m_stageRaw>("stageRaw", QStringLiteral("stage_raw")),
            rowField<&WatchedDomain::m_stageEnteredAt>("stageEnteredAt", QStringLiteral("stage_entered_at")),
            rowField<&WatchedDomain::m_estimatedAvailableAt>("estimatedAvailableAt", QStringLiteral("estimated_available_at")),
            rowField<&WatchedDomain::m_dnsResolves>("dnsResolves", QStringLiteral("dns_resolves")),
            rowField<&WatchedDomain::m_dnsNameservers>("dnsNameservers", QStringLiteral("dns_nameservers")),
            rowField<&WatchedDomain::m_dnsAddresses>("dnsAddresses", QStringLiteral("dns_addresses")),
            rowField<&WatchedDomain::m_lastCheckedAt>("lastCheckedAt", QStringLiteral("last_checked_at")),
            rowField<&WatchedDomain::m_lastError>("lastError", QStringLiteral("last_error")),
            rowField<&WatchedDomain::m_notifiedKeys>("notifiedKeys", QStringLiteral("notified_keys")),
        },
        {
            {"lookupData", QStringLiteral("lookup_data")},
            {"historyData", QStringLiteral("history_data")},
        },
    };
    return fields;
}

void WatchedDomain::readEncoded(const Statement &row, int first)
{
    readListEncoded(row, first);
    m_historyData = row.blob(first + 1);
    // Dropped without comparing bytes, unlike the lookup, so latestCheck() decodes again after
    // each full read.
    m_latestCheck.reset();
}

void WatchedDomain::readListEncoded(const Statement &row, int first)
{
    std::optional<QByteArray> data = row.blob(first);
    // Read again after a list read them: the same bytes keep what was decoded from them.
    if (!m_lookupRead || data != m_lookupData) {
        m_lookupData = std::move(data);
        m_decodedLookup.reset();
    }
    // Set even when the column was NULL, so that an absent lookup counts as read and isn't loaded
    // again.
    m_lookupRead = true;
}

// Call it only after the row was written, since a changed history that isn't saved yet would be
// lost here. The lookup stays in memory for list rows.
void WatchedDomain::releaseSavedEncoded()
{
    m_historyData.reset();
    m_latestCheck.reset();
}

// Binds the members as they stand and loads nothing. A history that was released or never read
// would be bound as absent, so it has to be loaded before the row is written. Here first is a
// 1-based parameter index, while in the read methods it is a 0-based column.
void WatchedDomain::bindEncoded(Statement &statement, int first) const
{
    statement.bindBlob(first, m_lookupData);
    statement.bindBlob(first + 1, m_historyData);
}
