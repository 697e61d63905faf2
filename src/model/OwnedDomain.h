#pragma once

#include "DomainLookup.h"
#include "FetchDescriptor.h"
#include "HealthSnapshot.h"
#include "PersistentModel.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class Statement;
template<typename Entity>
class RowFields;

// A domain in the user's portfolio, with its registration details and last health snapshot.
class OwnedDomain : public PersistentModel
{
    Q_OBJECT
    Q_PROPERTY(QString domain READ domain WRITE setDomain NOTIFY domainChanged)
    Q_PROPERTY(QDateTime addedAt READ addedAt WRITE setAddedAt NOTIFY addedAtChanged)
    Q_PROPERTY(QString registrar READ registrar WRITE setRegistrar NOTIFY registrarChanged)
    // Optional values read as an invalid QDateTime or a null QVariant when absent.
    Q_PROPERTY(QDateTime registeredAt READ registeredAt WRITE setRegisteredAt NOTIFY registeredAtChanged)
    Q_PROPERTY(QDateTime renewalDate READ renewalDate WRITE setRenewalDate NOTIFY renewalDateChanged)
    Q_PROPERTY(double renewalCost READ renewalCost WRITE setRenewalCost NOTIFY renewalCostChanged)
    Q_PROPERTY(bool autoRenew READ autoRenew WRITE setAutoRenew NOTIFY autoRenewChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY notesChanged)
    Q_PROPERTY(QStringList tags READ tags WRITE setTags NOTIFY tagsChanged)
    Q_PROPERTY(QStringList statuses READ statuses WRITE setStatuses NOTIFY statusesChanged)
    Q_PROPERTY(QStringList nameservers READ nameservers WRITE setNameservers NOTIFY nameserversChanged)
    Q_PROPERTY(QVariant snapshotData READ snapshotDataValue WRITE setSnapshotDataValue NOTIFY snapshotDataChanged)
    Q_PROPERTY(QDateTime lastCheckedAt READ lastCheckedAt WRITE setLastCheckedAt NOTIFY lastCheckedAtChanged)
    Q_PROPERTY(QStringList notifiedKeys READ notifiedKeys WRITE setNotifiedKeys NOTIFY notifiedKeysChanged)

public:
    // Every property at its declared default (automatic renewal off); the store loads rows
    // through this one.
    explicit OwnedDomain(QObject *parent = nullptr);
    // A new entry, not yet inserted: copies registrar, dates, statuses and nameservers from the
    // lookup when one is given, and starts with automatic renewal on.
    explicit OwnedDomain(const QString &domain, const std::optional<DomainLookup> &lookup = std::nullopt,
                         QObject *parent = nullptr);

    QString domain() const { return m_domain; }
    void setDomain(const QString &domain);
    QDateTime addedAt() const { return m_addedAt; }
    void setAddedAt(const QDateTime &addedAt);
    QString registrar() const { return m_registrar; }
    void setRegistrar(const QString &registrar);
    QDateTime registeredAt() const { return m_registeredAt; }
    void setRegisteredAt(const QDateTime &date);
    QDateTime renewalDate() const { return m_renewalDate; }
    void setRenewalDate(const QDateTime &date);
    double renewalCost() const { return m_renewalCost; }
    void setRenewalCost(double cost);
    bool autoRenew() const { return m_autoRenew; }
    void setAutoRenew(bool autoRenew);
    QString notes() const { return m_notes; }
    void setNotes(const QString &notes);
    QStringList tags() const { return m_tags; }
    void setTags(const QStringList &tags);
    QStringList statuses() const { return m_statuses; }
    void setStatuses(const QStringList &statuses);
    QStringList nameservers() const { return m_nameservers; }
    void setNameservers(const QStringList &nameservers);
    std::optional<QByteArray> snapshotData() const;
    void setSnapshotData(const std::optional<QByteArray> &data);
    QDateTime lastCheckedAt() const { return m_lastCheckedAt; }
    void setLastCheckedAt(const QDateTime &date);
    QStringList notifiedKeys() const { return m_notifiedKeys; }
    void setNotifiedKeys(const QStringList &keys);

    // The last health snapshot; none when absent or unreadable. Writing none stores JSON null.
    std::optional<HealthSnapshot> snapshot() const;
    void setSnapshot(const std::optional<HealthSnapshot> &snapshot);
    // The snapshot's score (good checks, all checks), as a list row shows it; none without a
    // readable snapshot.
    std::optional<std::pair<int, int>> snapshotScore() const;
    // Calendar days from today to the renewal date, negative once passed; none without one.
    std::optional<int> daysUntilRenewal() const;
    // What needs the user's attention: the renewal window, a worrying registry status, then
    // the snapshot's own texts.
    QStringList issues() const;
    // DNS bad, or the certificate bad or warning.
    bool hasHealthProblem() const;

    QVariant snapshotDataValue() const;
    void setSnapshotDataValue(const QVariant &value);

    // The table and its plain columns, each tied to the member it stores: the context writes
    // its SQL from it, reads rows into objects and binds objects to statements through it.
    static const RowFields<OwnedDomain> &rowFields();
    void readEncoded(const Statement &row, int first);
    void bindEncoded(Statement &statement, int first) const;
    // Decodes the loaded snapshot bytes for the list rows. Touches nothing but this object, so a
    // context may run it for many objects on worker threads at once.
    void decodeEncoded() const;

signals:
    void domainChanged();
    void addedAtChanged();
    void registrarChanged();
    void registeredAtChanged();
    void renewalDateChanged();
    void renewalCostChanged();
    void autoRenewChanged();
    void notesChanged();
    void tagsChanged();
    void statusesChanged();
    void nameserversChanged();
    void snapshotDataChanged();
    void lastCheckedAtChanged();
    void notifiedKeysChanged();

private:
    QString m_domain;
    QDateTime m_addedAt;
    QString m_registrar;
    QDateTime m_registeredAt;
    QDateTime m_renewalDate;
    double m_renewalCost = 0;
    bool m_autoRenew = false;
    QString m_notes;
    QStringList m_tags;
    QStringList m_statuses;
    QStringList m_nameservers;
    std::optional<QByteArray> m_snapshotData;
    // Decoded from the bytes above and kept until they change: the portfolio's rows, counts
    // and health colours read it again and again.
    mutable std::optional<std::optional<HealthSnapshot>> m_decodedSnapshot;
    QDateTime m_lastCheckedAt;
    QStringList m_notifiedKeys;
};
