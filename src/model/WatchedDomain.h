#pragma once

#include "CheckEntry.h"
#include "DomainLookup.h"
#include "FetchDescriptor.h"
#include "PersistentModel.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class Statement;
template<typename Entity>
class RowFields;

// A registered domain on the watchlist, followed through its expiry lifecycle.
class WatchedDomain : public PersistentModel
{
    Q_OBJECT
    Q_PROPERTY(QString domain READ domain WRITE setDomain NOTIFY domainChanged)
    Q_PROPERTY(QDateTime addedAt READ addedAt WRITE setAddedAt NOTIFY addedAtChanged)
    // Optional values read as a null QVariant or an invalid QDateTime when absent.
    Q_PROPERTY(QVariant lookupData READ lookupDataValue WRITE setLookupDataValue NOTIFY lookupDataChanged)
    Q_PROPERTY(QString stageRaw READ stageRaw WRITE setStageRaw NOTIFY stageRawChanged)
    Q_PROPERTY(QDateTime stageEnteredAt READ stageEnteredAt WRITE setStageEnteredAt NOTIFY stageEnteredAtChanged)
    Q_PROPERTY(QDateTime estimatedAvailableAt READ estimatedAvailableAt WRITE setEstimatedAvailableAt NOTIFY estimatedAvailableAtChanged)
    Q_PROPERTY(QVariant dnsResolves READ dnsResolvesValue WRITE setDnsResolvesValue NOTIFY dnsResolvesChanged)
    Q_PROPERTY(QStringList dnsNameservers READ dnsNameservers WRITE setDnsNameservers NOTIFY dnsNameserversChanged)
    Q_PROPERTY(QStringList dnsAddresses READ dnsAddresses WRITE setDnsAddresses NOTIFY dnsAddressesChanged)
    Q_PROPERTY(QDateTime lastCheckedAt READ lastCheckedAt WRITE setLastCheckedAt NOTIFY lastCheckedAtChanged)
    Q_PROPERTY(QVariant lastError READ lastErrorValue WRITE setLastErrorValue NOTIFY lastErrorChanged)
    Q_PROPERTY(QStringList notifiedKeys READ notifiedKeys WRITE setNotifiedKeys NOTIFY notifiedKeysChanged)
    Q_PROPERTY(QVariant historyData READ historyDataValue WRITE setHistoryDataValue NOTIFY historyDataChanged)

public:
    // Every property at its declared default; the store loads rows through this one.
    explicit WatchedDomain(QObject *parent = nullptr);
    // A new entry, not yet inserted. A lookup that is still checking is dropped; the stage
    // starts unknown whatever the lookup says.
    explicit WatchedDomain(const QString &domain, const std::optional<DomainLookup> &lookup = std::nullopt,
                           QObject *parent = nullptr);

    QString domain() const { return m_domain; }
    void setDomain(const QString &domain);
    QDateTime addedAt() const { return m_addedAt; }
    void setAddedAt(const QDateTime &addedAt);
    std::optional<QByteArray> lookupData() const;
    void setLookupData(const std::optional<QByteArray> &data);
    QString stageRaw() const { return m_stageRaw; }
    void setStageRaw(const QString &stageRaw);
    QDateTime stageEnteredAt() const { return m_stageEnteredAt; }
    void setStageEnteredAt(const QDateTime &date);
    QDateTime estimatedAvailableAt() const { return m_estimatedAvailableAt; }
    void setEstimatedAvailableAt(const QDateTime &date);
    std::optional<bool> dnsResolves() const { return m_dnsResolves; }
    void setDnsResolves(std::optional<bool> resolves);
    QStringList dnsNameservers() const { return m_dnsNameservers; }
    void setDnsNameservers(const QStringList &nameservers);
    QStringList dnsAddresses() const { return m_dnsAddresses; }
    void setDnsAddresses(const QStringList &addresses);
    QDateTime lastCheckedAt() const { return m_lastCheckedAt; }
    void setLastCheckedAt(const QDateTime &date);
    std::optional<QString> lastError() const { return m_lastError; }
    void setLastError(const std::optional<QString> &error);
    QStringList notifiedKeys() const { return m_notifiedKeys; }
    void setNotifiedKeys(const QStringList &keys);
    std::optional<QByteArray> historyData() const;
    void setHistoryData(const std::optional<QByteArray> &data);

    // The last stored lookup; none when absent or unreadable. Writing none stores JSON null.
    std::optional<DomainLookup> lookup() const;
    void setLookup(const std::optional<DomainLookup> &lookup);
    // A stored text that names no stage reads as unknown.
    LifecycleStage stage() const;
    void setStage(LifecycleStage stage);
    // Oldest first. Writing keeps only the newest 200 entries.
    QList<CheckEntry> history() const;
    void setHistory(const QList<CheckEntry> &history);
    // The newest entry of the history, as a list row shows it; none when the history is empty
    // or unreadable.
    std::optional<CheckEntry> latestCheck() const;
    // Calendar days from today to the estimate; none without one.
    std::optional<int> daysUntilAvailable() const;

    QVariant lookupDataValue() const;
    void setLookupDataValue(const QVariant &value);
    QVariant dnsResolvesValue() const;
    void setDnsResolvesValue(const QVariant &value);
    QVariant lastErrorValue() const;
    void setLastErrorValue(const QVariant &value);
    QVariant historyDataValue() const;
    void setHistoryDataValue(const QVariant &value);

    // The table and its plain columns, each tied to the member it stores: the context writes
    // its SQL from it, reads rows into objects and binds objects to statements through it.
    static const RowFields<WatchedDomain> &rowFields();
    void readEncoded(const Statement &row, int first);
    void bindEncoded(Statement &statement, int first) const;
    // A list reads the first of the encoded columns (the lookup) and leaves the history, a
    // hundred times its size, on disk until a detail page or a write needs it.
    static constexpr int listEncodedCount = 1;
    void readListEncoded(const Statement &row, int first);
    // Once saved, the history goes back to disk until the next reader asks for it.
    void releaseSavedEncoded();
    // Decodes the loaded encoded records into the values a list row reads (the lookup). Touches nothing but this object, so a context may run it for many objects
    // on worker threads at once.
    void decodeEncoded() const;

signals:
    void domainChanged();
    void addedAtChanged();
    void lookupDataChanged();
    void stageRawChanged();
    void stageEnteredAtChanged();
    void estimatedAvailableAtChanged();
    void dnsResolvesChanged();
    void dnsNameserversChanged();
    void dnsAddressesChanged();
    void lastCheckedAtChanged();
    void lastErrorChanged();
    void notifiedKeysChanged();
    void historyDataChanged();

private:
    QString m_domain;
    QDateTime m_addedAt;
    std::optional<QByteArray> m_lookupData;
    QString m_stageRaw = QStringLiteral("unknown");
    QDateTime m_stageEnteredAt;
    QDateTime m_estimatedAvailableAt;
    std::optional<bool> m_dnsResolves;
    QStringList m_dnsNameservers;
    QStringList m_dnsAddresses;
    QDateTime m_lastCheckedAt;
    std::optional<QString> m_lastError;
    QStringList m_notifiedKeys;
    std::optional<QByteArray> m_historyData;
    // Decoded from the bytes above and kept until they change: a list reads them for every row.
    mutable std::optional<std::optional<DomainLookup>> m_decodedLookup;
    // The lookup bytes were read, by a list ahead of the other encoded columns or with them.
    bool m_lookupRead = false;
    mutable std::optional<std::optional<CheckEntry>> m_latestCheck;
};
