/*
 * Turns a domain name and a store into the values one page reads. rederive() is the one place that
 * queries the store: it keeps the item, its snapshot, the certificate view and the events, then
 * emits changed(), and the getters format from what it kept. A new store, a new domain, a store
 * change to the fetched types and a change of day all lead there. The edit methods write straight
 * to the item, while the monitor feeds only the checking state.
 */
#include "portfolio/OwnedDetailModel.h"

#include "common/FollowedSource.h"

#include "Clock.h"
#include "DayHelpers.h"
#include "DomainEvent.h"
#include "DomainLookup.h"
#include "FetchDescriptor.h"
#include "ModelContext.h"
#include "Monitor.h"
#include "OwnedDomain.h"
#include "Settings.h"
#include "common/TimeText.h"

using namespace PortfolioPresentation;

namespace {
constexpr int shownEvents = 20;
}

OwnedDetailModel::OwnedDetailModel(QObject *parent) : QObject(parent)
{
    // No new fetch is needed here: renewalUrgent() reads the setting through window() on each
    // call, so the notification alone makes the bindings evaluate again.
    connect(Settings::instance(), &Settings::changed, this, [this](const QString &key) {
        if (key == SettingsKey::renewalWarningDays)
            emit changed();
    });
}

OwnedDetailModel::OwnedDetailModel(ModelContext *context, QObject *parent)
    : OwnedDetailModel(context, nullptr, parent)
{
}

OwnedDetailModel::OwnedDetailModel(ModelContext *context, Monitor *monitor, QObject *parent)
    : OwnedDetailModel(parent)
{
    // A store is required on this path; the constructor that takes only a parent is the way to
    // begin without one.
    Q_ASSERT(context);
    setStore(context);
    setMonitor(monitor);
}

void OwnedDetailModel::setStore(ModelContext *context)
{
    // The callback connects to the store being taken on. The change arrives as a set of flags, so
    // the test below looks for an overlap with the two types rederive() fetches, not for equality.
    const bool changed = followSource(m_context, context, this, [this](ModelContext *next) {
        connect(next, &ModelContext::changed, this, [this](ModelEntities entities) {
            if (entities & (ModelEntities(ModelEntity::OwnedDomain) | ModelEntity::DomainEvent))
                rederive();
        });
    });
    if (!changed)
        return;
    emit storeChanged();
    rederive();
}

void OwnedDetailModel::setMonitor(Monitor *monitor)
{
    // The signal is passed on without asking which domain it concerns; checking() looks that up
    // when it is read.
    const bool changed = followSource(m_monitor, monitor, this, [this](Monitor *next) {
        connect(next, &Monitor::inFlightChanged, this, &OwnedDetailModel::checkingChanged);
    });
    if (!changed)
        return;
    emit monitorChanged();
    emit checkingChanged();
}

void OwnedDetailModel::setDomain(const QString &domain)
{
    if (domain == m_domain)
        return;
    // Handlers of domainChanged() see the new name beside the former item; the changed() at the
    // end of rederive() marks the point where both match again.
    m_domain = domain;
    emit domainChanged();
    emit checkingChanged();
    rederive();
}

bool OwnedDetailModel::checking() const
{
    return m_monitor && m_monitor->inFlight().contains(m_domain);
}

namespace {
// The day depends on the user's zone: 23:30 UTC is already the next day at UTC+2.
QDate userToday() { return Clock::now().toTimeZone(Clock::timeZone()).date(); }
} // namespace

void OwnedDetailModel::followClock()
{
    // Tested for difference, not for a later day, so a clock set back or a new time zone also
    // leads to a derivation.
    if (userToday() != m_today)
        rederive();
}

void OwnedDetailModel::rederive()
{
    m_today = userToday();
    // Everything is emptied first, so that a missing store, an empty name or a domain without an
    // item leaves nothing of the former one behind.
    m_item = nullptr;
    m_snapshot.reset();
    m_events.clear();
    if (m_context && !m_domain.isEmpty()) {
        FetchDescriptor byDomain;
        byDomain.predicate = Predicate::equal("domain", m_domain);
        const QList<OwnedDomain *> items = m_context->fetch<OwnedDomain>(byDomain);
        if (!items.isEmpty()) {
            m_item = items.first();
            m_snapshot = m_item->snapshot();
        }
        FetchDescriptor events;
        events.predicate = Predicate::equal("domain", m_domain) && Predicate::equal("sourceRaw", QStringLiteral("portfolio"));
        // Newest first has to go with the limit: it makes the limit cut off the oldest events.
        events.sortBy = {SortDescriptor{"date", Qt::DescendingOrder}};
        events.limit = shownEvents;
        // Copied into plain value rows, so the page holds no pointers to stored events.
        for (DomainEvent *event : m_context->fetch<DomainEvent>(events))
            m_events.append(QVariant::fromValue(OwnedEventRow{event->title(), event->date(), event->kindRaw()}));
    }
    // Also run without a snapshot, so that the former domain's certificate is replaced.
    m_certificate = certificate(m_snapshot);
    emit changed();
}

int OwnedDetailModel::window() const { return Settings::instance()->integer(SettingsKey::renewalWarningDays); }

QString OwnedDetailModel::scorePillText() const
{
    if (!m_snapshot)
        return {};
    return PortfolioPresentation::scorePillText(healthCount(m_snapshot));
}

QString OwnedDetailModel::healthTone() const
{
    return healthToneName(overallHealth(m_snapshot, m_item ? m_item->issues() : QStringList()));
}

QStringList OwnedDetailModel::statusLabels() const
{
    // m_item is a QPointer and turns null by itself when the object is destroyed, which can happen
    // before the next derivation; hence the test on each read.
    if (!m_item)
        return {};
    // A temporary lookup, filled with just the name and the statuses, lends its statusLabels() to
    // the stored item.
    DomainLookup registry;
    registry.domain = m_item->domain();
    registry.statuses = m_item->statuses();
    return registry.statusLabels();
}

QString OwnedDetailModel::registrarText() const
{
    if (!m_item || m_item->registrar().isEmpty())
        return QStringLiteral("Registrar unknown");
    return m_item->registrar();
}

QStringList OwnedDetailModel::issues() const { return m_item ? m_item->issues() : QStringList(); }

bool OwnedDetailModel::hasRenewalDate() const { return m_item && m_item->daysUntilRenewal().has_value(); }

QString OwnedDetailModel::renewalFigure() const
{
    return PortfolioPresentation::renewalFigure(m_item ? m_item->daysUntilRenewal() : std::nullopt);
}

bool OwnedDetailModel::renewalUrgent() const
{
    return PortfolioPresentation::renewalUrgent(m_item ? m_item->daysUntilRenewal() : std::nullopt, window());
}

QString OwnedDetailModel::renewalCaption() const
{
    // This also covers a missing item, so m_item can be dereferenced below.
    if (!hasRenewalDate())
        return QStringLiteral("Renewal date unknown");
    return QStringLiteral("until renewal · ") + abbreviatedDate(m_item->renewalDate());
}

double OwnedDetailModel::renewalFraction() const
{
    return PortfolioPresentation::renewalFraction(m_item ? m_item->daysUntilRenewal() : std::nullopt);
}

QVariantList OwnedDetailModel::tiles() const
{
    QVariantList list;
    for (const HealthTile &tile : healthTiles(m_snapshot))
        list.append(QVariant::fromValue(OwnedHealthTile{tile.title, tile.icon, healthToneName(tile.state), tile.detail,
                                                        tile.state == HealthState::bad}));
    return list;
}

QString OwnedDetailModel::checkedAt() const
{
    if (!m_snapshot)
        return {};
    // Relative to the moment of reading; a binding gets a newer text only with the next changed().
    return QStringLiteral("Checked ") + TimeText::relativeWide(m_snapshot->checkedAt, Clock::now());
}

QStringList OwnedDetailModel::nameservers() const
{
    return PortfolioPresentation::nameservers(m_item ? m_item->nameservers() : QStringList(), m_snapshot);
}

QString OwnedDetailModel::websiteText() const
{
    return m_snapshot ? PortfolioPresentation::websiteText(m_snapshot->http) : QString();
}

QString OwnedDetailModel::finalURL() const
{
    return m_snapshot ? m_snapshot->http.finalURL.value_or(QString()) : QString();
}

QVariantList OwnedDetailModel::records() const
{
    QVariantList list;
    // Both are needed: the snapshot holds the DNS data, the item the name the rows are built for.
    if (m_snapshot && m_item) {
        for (const DNSRecordRow &row : DNSSnapshot::recordRows(m_snapshot->dns, m_item->domain()))
            list.append(QVariant::fromValue(OwnedRecordRow{row.type, row.name, row.value}));
    }
    return list;
}

QString OwnedDetailModel::costText() const
{
    return m_item ? PortfolioPresentation::costText(m_item->renewalCost()) : QString();
}

bool OwnedDetailModel::commitCost(const QString &text)
{
    const std::optional<double> cost = parseCost(text);
    // The test is whether a value was parsed, not whether it is above zero: a parsed 0 is stored.
    if (m_item && cost)
        m_item->setRenewalCost(*cost);
    // The field shows the stored amount again, also when the text was refused.
    emit changed();
    return m_item && cost;
}

void OwnedDetailModel::setRegisteredNow()
{
    // Nothing is emitted here; the derived values follow when the store reports the change and
    // rederive() runs.
    if (m_item)
        m_item->setRegisteredAt(Clock::now());
}

void OwnedDetailModel::setRenewalNow()
{
    if (m_item)
        m_item->setRenewalDate(Clock::now());
}
