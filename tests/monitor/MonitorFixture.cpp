/*
 * Sets up a monitor around fake services and reads back the events it stored. The add helpers save
 * their item and then zero the save counter, so a test counts what happens after its preparation.
 * takeEvents() and takeTitles() move one shared mark through the event ids, while events() and
 * eventTitles() leave it alone.
 */
#include "MonitorFixture.h"

#include "Wait.h"

MonitorFixture::MonitorFixture(const QDateTime &now)
    : clock(now), services(std::make_shared<FakeMonitorServices>()), m_previousLocale(QLocale())
{
    // The default locale belongs to the whole process, so the destructor puts the previous one
    // back.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    store->setAutosaveEnabled(false);
    monitor = std::make_unique<Monitor>(&store.context(), services, &notifier);
    QObject::connect(&store.context(), &ModelContext::changed, [this] { ++saves; });
}

MonitorFixture::~MonitorFixture()
{
    // The monitor holds pointers to the store's context and the notifier, and goes while both, and
    // the English locale, are still in place.
    monitor.reset();
    QLocale::setDefault(m_previousLocale);
}

WatchedDomain *MonitorFixture::addWatched(const QString &domain)
{
    auto *item = context().insert(new WatchedDomain(domain));
    context().save();
    saves = 0;
    return item;
}

OwnedDomain *MonitorFixture::addOwned(const QString &domain)
{
    auto *item = context().insert(new OwnedDomain(domain));
    context().save();
    saves = 0;
    return item;
}

Idea *MonitorFixture::addIdea(const QString &name, const std::optional<QStringList> &extensions)
{
    auto *idea = context().insert(new Idea(name, QString(), {}, extensions));
    context().save();
    saves = 0;
    return idea;
}

QList<DomainEvent *> MonitorFixture::events()
{
    FetchDescriptor byId;
    byId.sortBy = {SortDescriptor{"id"}};
    return context().fetch<DomainEvent>(byId);
}

QStringList MonitorFixture::eventTitles()
{
    QStringList titles;
    for (const DomainEvent *event : events())
        titles.append(event->title());
    return titles;
}

QList<DomainEvent *> MonitorFixture::takeEvents()
{
    QList<DomainEvent *> fresh;
    for (DomainEvent *event : events()) {
        if (event->id() > m_seenEventId)
            fresh.append(event);
    }
    // events() sorts by id, so the last new event has the highest one. With the mark at 3 and
    // events 1 to 5 stored, 4 and 5 are returned and the mark becomes 5.
    if (!fresh.isEmpty())
        m_seenEventId = fresh.constLast()->id();
    return fresh;
}

QStringList MonitorFixture::takeTitles()
{
    QStringList titles;
    for (const DomainEvent *event : takeEvents())
        titles.append(event->title());
    return titles;
}

bool MonitorFixture::run(QCoro::Task<> &&task)
{
    return Wait::forTask(std::move(task), 5000);
}

DNSSnapshot dnsWith(const QStringList &nameservers, const QStringList &addresses, const QStringList &mx,
                    const QStringList &ipv6)
{
    DNSSnapshot dns;
    dns.nameservers = nameservers;
    dns.addresses = addresses;
    dns.mx = mx;
    dns.ipv6 = ipv6;
    return dns;
}
