#include "DomainEvent.h"

#include "Clock.h"
#include "Store.h"

DomainEvent::DomainEvent(QObject *parent)
    : PersistentModel(parent), m_date(Clock::now())
{
}

DomainEvent::DomainEvent(const QString &domain, EventKind kind, EventSource source, const QString &title,
                         const QString &detail, bool isAlert, QObject *parent)
    : DomainEvent(parent)
{
    m_date = Clock::now();
    m_domain = domain;
    m_kindRaw = toText(kind);
    m_sourceRaw = toText(source);
    m_title = title;
    m_detail = detail;
    m_isAlert = isAlert;
    m_isRead = !isAlert;
}

void DomainEvent::setDate(const QDateTime &date)
{
    // A required date: the column refuses "no date", which would fail every later save.
    if (!date.isValid())
        return;
    assign(m_date, date, &DomainEvent::dateChanged);
}

void DomainEvent::setDomain(const QString &domain)
{
    assign(m_domain, domain, &DomainEvent::domainChanged);
}

void DomainEvent::setKindRaw(const QString &kindRaw)
{
    assign(m_kindRaw, kindRaw, &DomainEvent::kindRawChanged);
}

void DomainEvent::setSourceRaw(const QString &sourceRaw)
{
    assign(m_sourceRaw, sourceRaw, &DomainEvent::sourceRawChanged);
}

void DomainEvent::setTitle(const QString &title)
{
    assign(m_title, title, &DomainEvent::titleChanged);
}

void DomainEvent::setDetail(const QString &detail)
{
    assign(m_detail, detail, &DomainEvent::detailChanged);
}

void DomainEvent::setIsAlert(bool isAlert)
{
    assign(m_isAlert, isAlert, &DomainEvent::isAlertChanged);
}

void DomainEvent::setIsRead(bool isRead)
{
    assign(m_isRead, isRead, &DomainEvent::isReadChanged);
}

EventKind DomainEvent::kind() const
{
    return eventKindFromRaw(m_kindRaw);
}

EventSource DomainEvent::source() const
{
    return eventSourceFromRaw(m_sourceRaw);
}

const EntityColumns &DomainEvent::columns()
{
    static const EntityColumns columns{
        QStringLiteral("domain_event"),
        {
            {"date", QStringLiteral("date")},
            {"domain", QStringLiteral("domain")},
            {"kindRaw", QStringLiteral("kind_raw")},
            {"sourceRaw", QStringLiteral("source_raw")},
            {"title", QStringLiteral("title")},
            {"detail", QStringLiteral("detail")},
            {"isAlert", QStringLiteral("is_alert")},
            {"isRead", QStringLiteral("is_read")},
        },
    };
    return columns;
}

void DomainEvent::readRow(const Statement &row, int first)
{
    m_date = row.date(first);
    m_domain = row.text(first + 1);
    m_kindRaw = row.text(first + 2);
    m_sourceRaw = row.text(first + 3);
    m_title = row.text(first + 4);
    m_detail = row.text(first + 5);
    m_isAlert = row.boolean(first + 6);
    m_isRead = row.boolean(first + 7);
}

void DomainEvent::bindRow(Statement &statement, int first) const
{
    statement.bindDate(first, m_date);
    statement.bindText(first + 1, m_domain);
    statement.bindText(first + 2, m_kindRaw);
    statement.bindText(first + 3, m_sourceRaw);
    statement.bindText(first + 4, m_title);
    statement.bindText(first + 5, m_detail);
    statement.bindBool(first + 6, m_isAlert);
    statement.bindBool(first + 7, m_isRead);
}
