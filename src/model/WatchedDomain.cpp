#include "WatchedDomain.h"

#include "Clock.h"
#include "DayHelpers.h"
#include "LookupMapReader.h"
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
    if (lookup && lookup->availability != Availability::checking)
        setLookup(lookup);
}

void WatchedDomain::setDomain(const QString &domain)
{
    assign(m_domain, domain, &WatchedDomain::domainChanged);
}

void WatchedDomain::setAddedAt(const QDateTime &addedAt)
{
    // A required date: the column refuses "no date", which would fail every later save.
    if (!addedAt.isValid())
        return;
    assign(m_addedAt, addedAt, &WatchedDomain::addedAtChanged);
}

std::optional<QByteArray> WatchedDomain::lookupData() const
{
    if (!m_lookupRead)
        loadEncoded();
    return m_lookupData;
}

void WatchedDomain::setLookupData(const std::optional<QByteArray> &data)
{
    loadEncoded();
    if (m_lookupData != data)
        m_decodedLookup.reset();
    assignEncoded(m_lookupData, data, &WatchedDomain::lookupDataChanged);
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
    loadEncoded();
    return m_historyData;
}

void WatchedDomain::setHistoryData(const std::optional<QByteArray> &data)
{
    loadEncoded();
    if (m_historyData != data)
        m_latestCheck.reset();
    assignEncoded(m_historyData, data, &WatchedDomain::historyDataChanged);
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
    if (!document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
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
    if (!m_decodedLookup)
        m_decodedLookup = decodeLookup(m_lookupData);
    return *m_decodedLookup;
}

void WatchedDomain::setLookup(const std::optional<DomainLookup> &lookup)
{
    if (lookup)
        setLookupData(QJsonDocument(lookup->toJson()).toJson(QJsonDocument::Compact));
    else
        setLookupData(QByteArrayLiteral("null"));
}

LifecycleStage WatchedDomain::stage() const
{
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
    return decodeHistory(*data);
}

void WatchedDomain::setHistory(const QList<CheckEntry> &history)
{
    setHistoryData(encodeHistory(history));
}

std::optional<CheckEntry> WatchedDomain::latestCheck() const
{
    loadEncoded();
    if (!m_latestCheck)
        m_latestCheck = lastEntry(m_historyData);
    return *m_latestCheck;
}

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
    const std::optional<QByteArray> data = lookupData();
    return data ? QVariant(*data) : QVariant();
}

void WatchedDomain::setLookupDataValue(const QVariant &value)
{
    setLookupData(value.isNull() ? std::nullopt : std::optional<QByteArray>(value.toByteArray()));
}

QVariant WatchedDomain::dnsResolvesValue() const
{
    return m_dnsResolves ? QVariant(*m_dnsResolves) : QVariant();
}

void WatchedDomain::setDnsResolvesValue(const QVariant &value)
{
    setDnsResolves(value.isNull() ? std::nullopt : std::optional<bool>(value.toBool()));
}

QVariant WatchedDomain::lastErrorValue() const
{
    return m_lastError ? QVariant(*m_lastError) : QVariant();
}

void WatchedDomain::setLastErrorValue(const QVariant &value)
{
    setLastError(value.isNull() ? std::nullopt : std::optional<QString>(value.toString()));
}

QVariant WatchedDomain::historyDataValue() const
{
    const std::optional<QByteArray> data = historyData();
    return data ? QVariant(*data) : QVariant();
}

void WatchedDomain::setHistoryDataValue(const QVariant &value)
{
    setHistoryData(value.isNull() ? std::nullopt : std::optional<QByteArray>(value.toByteArray()));
}

const EntityColumns &WatchedDomain::columns()
{
    static const EntityColumns columns{
        QStringLiteral("watched_domain"),
        {
            {"domain", QStringLiteral("domain")},
            {"addedAt", QStringLiteral("added_at")},
            {"stageRaw", QStringLiteral("stage_raw")},
            {"stageEnteredAt", QStringLiteral("stage_entered_at")},
            {"estimatedAvailableAt", QStringLiteral("estimated_available_at")},
            {"dnsResolves", QStringLiteral("dns_resolves")},
            {"dnsNameservers", QStringLiteral("dns_nameservers")},
            {"dnsAddresses", QStringLiteral("dns_addresses")},
            {"lastCheckedAt", QStringLiteral("last_checked_at")},
            {"lastError", QStringLiteral("last_error")},
            {"notifiedKeys", QStringLiteral("notified_keys")},
        },
        {
            {"lookupData", QStringLiteral("lookup_data")},
            {"historyData", QStringLiteral("history_data")},
        },
    };
    return columns;
}

void WatchedDomain::readRow(const Statement &row, int first)
{
    m_domain = row.text(first);
    m_addedAt = row.date(first + 1);
    m_stageRaw = row.text(first + 2);
    m_stageEnteredAt = row.date(first + 3);
    m_estimatedAvailableAt = row.date(first + 4);
    m_dnsResolves = row.optionalBool(first + 5);
    m_dnsNameservers = row.textList(first + 6);
    m_dnsAddresses = row.textList(first + 7);
    m_lastCheckedAt = row.date(first + 8);
    m_lastError = row.optionalText(first + 9);
    m_notifiedKeys = row.textList(first + 10);
}

void WatchedDomain::bindRow(Statement &statement, int first) const
{
    statement.bindText(first, m_domain);
    statement.bindDate(first + 1, m_addedAt);
    statement.bindText(first + 2, m_stageRaw);
    statement.bindDate(first + 3, m_stageEnteredAt);
    statement.bindDate(first + 4, m_estimatedAvailableAt);
    statement.bindOptionalBool(first + 5, m_dnsResolves);
    statement.bindTextList(first + 6, m_dnsNameservers);
    statement.bindTextList(first + 7, m_dnsAddresses);
    statement.bindDate(first + 8, m_lastCheckedAt);
    statement.bindText(first + 9, m_lastError);
    statement.bindTextList(first + 10, m_notifiedKeys);
}

void WatchedDomain::readEncoded(const Statement &row, int first)
{
    readListEncoded(row, first);
    m_historyData = row.blob(first + 1);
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
    m_lookupRead = true;
}

void WatchedDomain::releaseSavedEncoded()
{
    m_historyData.reset();
    m_latestCheck.reset();
}

void WatchedDomain::bindEncoded(Statement &statement, int first) const
{
    statement.bindBlob(first, m_lookupData);
    statement.bindBlob(first + 1, m_historyData);
}
