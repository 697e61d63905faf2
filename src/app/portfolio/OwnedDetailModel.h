#pragma once

#include "portfolio/PortfolioPresentation.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class ModelContext;
class OwnedDomain;

// One tile of the health grid, as QML draws it.
struct OwnedHealthTile
{
    Q_GADGET
    QML_VALUE_TYPE(ownedHealthTile)
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(QString icon MEMBER icon FINAL)
    Q_PROPERTY(QString tone MEMBER tone FINAL)
    Q_PROPERTY(QString detail MEMBER detail FINAL)
    Q_PROPERTY(bool bad MEMBER bad FINAL)

public:
    QString title;
    QString icon;
    QString tone;
    QString detail;
    bool bad = false;
};

// One DNS record line.
struct OwnedRecordRow
{
    Q_GADGET
    QML_VALUE_TYPE(ownedRecordRow)
    Q_PROPERTY(QString type MEMBER type FINAL)
    Q_PROPERTY(QString name MEMBER name FINAL)
    Q_PROPERTY(QString value MEMBER value FINAL)

public:
    QString type;
    QString name;
    QString value;
};

// One line of the domain's activity.
struct OwnedEventRow
{
    Q_GADGET
    QML_VALUE_TYPE(ownedEventRow)
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(QDateTime date MEMBER date FINAL)
    Q_PROPERTY(QString kindRaw MEMBER kindRaw FINAL)

public:
    QString title;
    QDateTime date;
    QString kindRaw;
};

// What the page of one owned domain shows, derived from the stored item each time the store
// changes: the identity block, the renewal panel, the health, certificate, nameserver and DNS
// sections, and the 20 newest portfolio events. The item itself is `item`, whose fields the
// page binds for editing (notes, tags, registration).
class Monitor;

class OwnedDetailModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Without a store the model finds nothing, reads and writes nothing; it fills once one is set.
    Q_PROPERTY(ModelContext *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(Monitor *monitor READ monitor WRITE setMonitor NOTIFY monitorChanged)
    Q_PROPERTY(QString domain READ domain WRITE setDomain NOTIFY domainChanged)
    Q_PROPERTY(OwnedDomain *item READ item NOTIFY changed)
    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY changed)
    Q_PROPERTY(QString scorePillText READ scorePillText NOTIFY changed)
    Q_PROPERTY(QString healthTone READ healthTone NOTIFY changed)
    Q_PROPERTY(QStringList statusLabels READ statusLabels NOTIFY changed)
    Q_PROPERTY(QString registrarText READ registrarText NOTIFY changed)
    Q_PROPERTY(QStringList issues READ issues NOTIFY changed)
    Q_PROPERTY(bool hasRenewalDate READ hasRenewalDate NOTIFY changed)
    Q_PROPERTY(QString renewalFigure READ renewalFigure NOTIFY changed)
    Q_PROPERTY(bool renewalUrgent READ renewalUrgent NOTIFY changed)
    Q_PROPERTY(QString renewalCaption READ renewalCaption NOTIFY changed)
    Q_PROPERTY(double renewalFraction READ renewalFraction NOTIFY changed)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
    Q_PROPERTY(QString checkedAt READ checkedAt NOTIFY changed)
    Q_PROPERTY(bool hasCertificate READ hasCertificate NOTIFY changed)
    Q_PROPERTY(QString certificateMessage READ certificateMessage NOTIFY changed)
    Q_PROPERTY(QString certificateStatus READ certificateStatus NOTIFY changed)
    Q_PROPERTY(QString certificateTone READ certificateTone NOTIFY changed)
    Q_PROPERTY(QString certificateExpires READ certificateExpires NOTIFY changed)
    Q_PROPERTY(QString certificateIssuer READ certificateIssuer NOTIFY changed)
    Q_PROPERTY(QString certificateSubject READ certificateSubject NOTIFY changed)
    Q_PROPERTY(QStringList nameservers READ nameservers NOTIFY changed)
    Q_PROPERTY(QString websiteText READ websiteText NOTIFY changed)
    Q_PROPERTY(QString finalURL READ finalURL NOTIFY changed)
    Q_PROPERTY(QVariantList records READ records NOTIFY changed)
    Q_PROPERTY(QVariantList events READ events NOTIFY changed)
    Q_PROPERTY(QString costText READ costText NOTIFY changed)
    Q_PROPERTY(QString removeTitle READ removeTitle NOTIFY domainChanged)
    Q_PROPERTY(int tileColorIndex READ tileColorIndex NOTIFY domainChanged)
    // The monitor is checking the domain; never without a monitor.
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)

public:
    // For QML: empty until its creator sets the store.
    explicit OwnedDetailModel(QObject *parent = nullptr);
    explicit OwnedDetailModel(ModelContext *context, QObject *parent = nullptr);
    OwnedDetailModel(ModelContext *context, Monitor *monitor, QObject *parent = nullptr);

    ModelContext *store() const { return m_context.data(); }
    void setStore(ModelContext *context);
    Monitor *monitor() const { return m_monitor.data(); }
    void setMonitor(Monitor *monitor);

    QString domain() const { return m_domain; }
    void setDomain(const QString &domain);
    OwnedDomain *item() const { return m_item; }
    bool checking() const;
    bool found() const { return m_item != nullptr; }
    bool hasSnapshot() const { return m_snapshot.has_value(); }
    QString scorePillText() const;
    QString healthTone() const;
    QStringList statusLabels() const;
    QString registrarText() const;
    QStringList issues() const;
    bool hasRenewalDate() const;
    QString renewalFigure() const;
    bool renewalUrgent() const;
    QString renewalCaption() const;
    double renewalFraction() const;
    QVariantList tiles() const;
    QString checkedAt() const;
    bool hasCertificate() const { return m_certificate.hasCertificate; }
    QString certificateMessage() const { return m_certificate.message; }
    QString certificateStatus() const { return m_certificate.statusText; }
    QString certificateTone() const { return m_certificate.statusTone; }
    QString certificateExpires() const { return m_certificate.expires; }
    QString certificateIssuer() const { return m_certificate.issuer; }
    QString certificateSubject() const { return m_certificate.subject; }
    QStringList nameservers() const;
    QString websiteText() const;
    QString finalURL() const;
    QVariantList records() const;
    QVariantList events() const { return m_events; }
    QString costText() const;
    QString removeTitle() const { return PortfolioPresentation::removeTitle(m_domain); }
    int tileColorIndex() const { return PortfolioPresentation::tileColorIndex(m_domain); }

    // Stores a typed cost when it reads as an amount; otherwise the stored one stays. Returns
    // whether it was stored; either way `costText` afterwards is what the field shows.
    Q_INVOKABLE bool commitCost(const QString &text);
    // The editor's "Set date" for the registration or renewal date: now.
    Q_INVOKABLE void setRegisteredNow();
    Q_INVOKABLE void setRenewalNow();
    // Derives again once the clock has moved into another day, so that the renewal figure and
    // the certificate's day count move on; the page calls it on the application's clock tick.
    Q_INVOKABLE void followClock();

signals:
    void storeChanged();
    void monitorChanged();
    void domainChanged();
    void changed();
    void checkingChanged();

private:
    void rederive();
    int window() const;

    QPointer<ModelContext> m_context;
    QPointer<Monitor> m_monitor;
    QString m_domain;
    QPointer<OwnedDomain> m_item;
    std::optional<HealthSnapshot> m_snapshot;
    PortfolioPresentation::CertificateView m_certificate;
    QVariantList m_events;
    QDate m_today; // the user's day of the last derivation
};
