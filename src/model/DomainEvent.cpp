/*
 * Holds one event of a domain: when it happened, its kind and source, its texts, and whether it is
 * an alert and has been read. Kind and source are kept as raw text and turned into enums whenever
 * they are asked for. The setters pass the field, the new value and the matching changed member to
 * a shared helper, while rowFields lists the same fields under their stored names.
 */
#include "DomainEvent.h"

#include "Clock.h"
#include "RowFields.h"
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
    // An alert starts unread and any other event starts read. This link is made only here:
    // setIsAlert leaves the read state as it is.
    m_isRead = !isAlert;
}

void DomainEvent::setDate(const QDateTime &date)
{
    // The date has a helper of its own; the other setters share assign.
    assignRequiredDate(m_date, date, &DomainEvent::dateChanged);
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
    // Parsed anew on each call, so the result follows setKindRaw at once and no second copy has to
    // be kept in step.
    return eventKindFromRaw(m_kindRaw);
}

EventSource DomainEvent::source() const
{
    return eventSourceFromRaw(m_sourceRaw);
}

const RowFields<DomainEvent> &DomainEvent::rowFields()
{
    // Built on the first call and shared by all events. A new field that should be stored needs a
    // line here with its two names, such as kindRaw and kind_raw.
    static const RowFields<DomainEvent> fields{
        QStringLiteral("domain_event"),
        {
            rowField<&DomainEvent::m_date>("date", QStringLiteral("date")),
            rowField<&DomainEvent::m_domain>("domain", QStringLiteral("domain")),
            rowField<&DomainEvent::m_kindRaw>("kindRaw", QStringLiteral("kind_raw")),
            rowField<&DomainEvent::m_sourceRaw>("sourceRaw", QStringLiteral("source_raw")),
            rowField<&DomainEvent::m_title>("title", QStringLiteral("title")),
            rowField<&DomainEvent::m_detail>("detail", QStringLiteral("detail")),
            rowField<&DomainEvent::m_isAlert>("isAlert", QStringLiteral("is_alert")),
            rowField<&DomainEvent::m_isRead>("isRead", QStringLiteral("is_read")),
        },
    };
    return fields;
}

