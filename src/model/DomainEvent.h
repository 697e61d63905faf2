#pragma once

#include "EventKind.h"
#include "FetchDescriptor.h"
#include "PersistentModel.h"

#include <QDateTime>
#include <QString>

template<typename Entity>
class RowFields;

// One entry of the activity record: something the monitor noticed about a stored item.
class DomainEvent : public PersistentModel
{
    Q_OBJECT
    Q_PROPERTY(QDateTime date READ date WRITE setDate NOTIFY dateChanged)
    Q_PROPERTY(QString domain READ domain WRITE setDomain NOTIFY domainChanged)
    Q_PROPERTY(QString kindRaw READ kindRaw WRITE setKindRaw NOTIFY kindRawChanged)
    Q_PROPERTY(QString sourceRaw READ sourceRaw WRITE setSourceRaw NOTIFY sourceRawChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString detail READ detail WRITE setDetail NOTIFY detailChanged)
    Q_PROPERTY(bool isAlert READ isAlert WRITE setIsAlert NOTIFY isAlertChanged)
    Q_PROPERTY(bool isRead READ isRead WRITE setIsRead NOTIFY isReadChanged)

public:
    // Every property at its declared default; the store loads rows through this one.
    explicit DomainEvent(QObject *parent = nullptr);
    // A new event dated now, not yet inserted. An alert starts unread; an event that is no
    // alert starts read, so it never counts as unread.
    DomainEvent(const QString &domain, EventKind kind, EventSource source, const QString &title,
                const QString &detail, bool isAlert, QObject *parent = nullptr);

    QDateTime date() const { return m_date; }
    void setDate(const QDateTime &date);
    QString domain() const { return m_domain; }
    void setDomain(const QString &domain);
    QString kindRaw() const { return m_kindRaw; }
    void setKindRaw(const QString &kindRaw);
    QString sourceRaw() const { return m_sourceRaw; }
    void setSourceRaw(const QString &sourceRaw);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString detail() const { return m_detail; }
    void setDetail(const QString &detail);
    bool isAlert() const { return m_isAlert; }
    void setIsAlert(bool isAlert);
    bool isRead() const { return m_isRead; }
    void setIsRead(bool isRead);

    // A stored text that names no kind reads as info.
    EventKind kind() const;
    // A stored text that names no source counts as system.
    EventSource source() const;

    // The table and its plain columns, each tied to the member it stores: the context writes
    // its SQL from it, reads rows into objects and binds objects to statements through it.
    static const RowFields<DomainEvent> &rowFields();

signals:
    void dateChanged();
    void domainChanged();
    void kindRawChanged();
    void sourceRawChanged();
    void titleChanged();
    void detailChanged();
    void isAlertChanged();
    void isReadChanged();

private:
    QDateTime m_date;
    QString m_domain;
    QString m_kindRaw;
    QString m_sourceRaw;
    QString m_title;
    QString m_detail;
    bool m_isAlert = false;
    bool m_isRead = false;
};
