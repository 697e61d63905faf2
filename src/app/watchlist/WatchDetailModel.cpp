/*
 * Gathers what one watched domain's page shows into ready-made texts and row lists. Changing the
 * store or the domain, or a store change that touches watched domains or domain events, leads to
 * refresh(), which fetches the record and its watch events, rebuilds the derived members and then
 * emits changed() once. The in-flight state takes a separate path: it is asked of the monitor at
 * each read, and only the signal is passed on. The static helpers turn a stage, an estimate or
 * check entries into text without touching the model's state.
 */
#include "watchlist/WatchDetailModel.h"

#include "common/FollowedSource.h"

#include "DayHelpers.h"
#include "DomainLookupService.h"
#include "FetchDescriptor.h"
#include "ModelContext.h"
#include "Monitor.h"
#include "common/Presentation.h"
#include "common/TimeText.h"

#include <QLocale>

namespace {
const QString dash = QStringLiteral("\u2014");

QString dayOrDash(const std::optional<QDateTime> &date)
{
    return date && date->isValid() ? TimeText::day(*date) : dash;
}

QString linesOrNone(const QStringList &values)
{
    return values.isEmpty() ? QStringLiteral("None") : values.join(u'\n');
}
} // namespace

WatchDetailModel::WatchDetailModel(QObject *parent) : QObject(parent)
{
    // With no store yet, this fills the texts with their placeholders (dashes, "Unknown", "None"),
    // so that a view has something to show before a store is set.
    refresh();
}

WatchDetailModel::WatchDetailModel(ModelContext *context, Monitor *monitor, QObject *parent)
    : WatchDetailModel(parent)
{
    Q_ASSERT(context);
    setStore(context);
    setMonitor(monitor);
}

void WatchDetailModel::setStore(ModelContext *context)
{
    const bool changed = followSource(m_context, context, this, [this](ModelContext *next) {
        connect(next, &ModelContext::changed, this, [this](ModelEntities touched) {
            // The domain isn't compared: a change to another watched domain also refreshes this
            // page.
            if (touched & (ModelEntity::WatchedDomain | ModelEntity::DomainEvent))
                refresh();
        });
    });
    if (!changed)
        return;
    emit storeChanged();
    refresh();
}

void WatchDetailModel::setMonitor(Monitor *monitor)
{
    const bool changed = followSource(m_monitor, monitor, this, [this](Monitor *next) {
        connect(next, &Monitor::inFlightChanged, this, &WatchDetailModel::inFlightChanged);
    });
    if (!changed)
        return;
    emit monitorChanged();
    // inFlight() reads the new monitor from here on, so its value may differ although no check has
    // started or ended.
    emit inFlightChanged();
}

void WatchDetailModel::setDomain(const QString &domain)
{
    if (domain == m_domain)
        return;
    m_domain = domain;
    emit domainChanged();
    // inFlight() looks up m_domain, so it can change with the name alone. The other facts are
    // still those of the former domain until refresh() has run.
    emit inFlightChanged();
    refresh();
}

bool WatchDetailModel::inFlight() const
{
    return m_monitor && m_monitor->inFlight().contains(m_domain);
}

QString WatchDetailModel::stageExplanation(LifecycleStage stage)
{
    return lifecycleStageExplanation(stage);
}

WatchDetailModel::StatusPanel WatchDetailModel::statusPanel(LifecycleStage stage, const QDateTime &estimatedAvailableAt)
{
    // Released comes first, so an estimate still on record is ignored.
    if (stage == LifecycleStage::released)
        return {QStringLiteral("Available now"), QStringLiteral("green"),
                QStringLiteral("Register it before someone else does"), QString()};
    if (!estimatedAvailableAt.isValid())
        return {dash, QStringLiteral("tertiary"), QStringLiteral("Waiting for registry data"), QString()};
    const int days = Date::daysFromToday(estimatedAvailableAt);
    // An estimate of today or already past counts as below 1: 0 and -3 both give "Any day now", 1
    // gives "~1 day" and 12 gives "~12 days".
    const QString figure = days < 1 ? QStringLiteral("Any day now")
        : days == 1               ? QStringLiteral("~1 day")
                                  : QStringLiteral("~%1 days").arg(QLocale().toString(days));
    return {figure, QStringLiteral("primary"),
            QStringLiteral("Possible drop \u00B7 ") + TimeText::day(estimatedAvailableAt),
            stage == LifecycleStage::active ? QStringLiteral("if the owner doesn't renew") : QString()};
}

QString WatchDetailModel::failedCheckText(const std::optional<QString> &note)
{
    if (!note)
        return QStringLiteral("Check failed");
    // An empty optional means the note is no offline message and is shown as it is; an empty
    // string means offline without a reason.
    if (const std::optional<QString> reason = LookupText::offlineReason(*note))
        return reason->isEmpty() ? QStringLiteral("Offline") : QStringLiteral("Offline \u00B7 ") + *reason;
    return *note;
}

QList<CheckHistoryRow> WatchDetailModel::historyRows(const QList<CheckEntry> &history)
{
    QList<CheckHistoryRow> rows;
    // Entries are read from the end, which holds the newest. With 25 entries the rows come from
    // index 24 down to 5; with none, i starts at -1 and the loop doesn't run.
    for (qsizetype i = history.size() - 1; i >= 0 && rows.size() < historyLimit; --i) {
        const CheckEntry &entry = history.at(i);
        QString outcome;
        if (entry.availability == Availability::error)
            outcome = failedCheckText(entry.note);
        else
            outcome = Presentation::stage(entry.stage, false).shortLabel;
        rows.append({toText(entry.stage), TimeText::dayAndTime(entry.date), outcome});
    }
    return rows;
}

void WatchDetailModel::refresh()
{
    WatchedDomain *item = nullptr;
    QList<DomainEvent *> events;
    if (m_context && !m_domain.isEmpty()) {
        FetchDescriptor items;
        items.predicate = Predicate::equal("domain", m_domain);
        items.limit = 1;
        const QList<WatchedDomain *> found = m_context->fetch<WatchedDomain>(items);
        item = found.isEmpty() ? nullptr : found.first();
        if (item) {
            FetchDescriptor watchEvents;
            watchEvents.predicate =
                Predicate::equal("domain", m_domain) && Predicate::equal("sourceRaw", QStringLiteral("watch"));
            watchEvents.sortBy = {SortDescriptor{"date", Qt::DescendingOrder}};
            watchEvents.limit = timelineLimit;
            events = m_context->fetch<DomainEvent>(watchEvents);
        }
    }
    // Null when there is no store, no domain or no record; found() then turns false and the facts
    // below fall to their placeholders.
    m_item = item;

    const std::optional<DomainLookup> lookup = item ? item->lookup() : std::nullopt;
    m_stage = item ? item->stage() : LifecycleStage::unknown;
    const QDateTime estimate = item ? item->estimatedAvailableAt() : QDateTime();
    const StatusPanel panel = statusPanel(m_stage, estimate);
    m_statusHeadline = panel.headline;
    m_statusHeadlineColor = panel.headlineColor;
    m_statusCaption = panel.caption;
    m_statusNote = panel.note;

    m_registrar = lookup && lookup->registrar ? *lookup->registrar : dash;
    m_registered = dayOrDash(lookup ? lookup->createdAt : std::nullopt);
    m_expires = dayOrDash(lookup ? lookup->expiresAt : std::nullopt);
    // Same test as in dayOrDash, so that the bracketed distance is added to a date and not to the
    // dash.
    if (lookup && lookup->expiresAt && lookup->expiresAt->isValid())
        m_expires += QStringLiteral(" (") + relativeDayText(Date::daysFromToday(*lookup->expiresAt)) + QStringLiteral(")");
    m_lastChanged = dayOrDash(lookup ? lookup->updatedAt : std::nullopt);
    m_statusLabels = lookup ? lookup->statusLabels() : QStringList();

    const std::optional<bool> resolves = item ? item->dnsResolves() : std::nullopt;
    m_dnsStatus = !resolves ? QStringLiteral("Unknown") : *resolves ? QStringLiteral("Resolving") : QStringLiteral("Not resolving");
    m_dnsStatusTone = !resolves ? QStringLiteral("neutral") : *resolves ? QStringLiteral("green") : QStringLiteral("orange");
    m_addresses = linesOrNone(item ? item->dnsAddresses() : QStringList());
    m_nameservers = linesOrNone(item ? item->dnsNameservers() : QStringList());
    m_lastChecked = item && item->lastCheckedAt().isValid() ? TimeText::dayAndTime(item->lastCheckedAt()) : dash;

    m_timeline.clear();
    for (DomainEvent *event : std::as_const(events))
        m_timeline.append({event->id(), event->kindRaw(), event->title(), event->detail(), TimeText::dayAndTime(event->date())});
    m_history = item ? historyRows(item->history()) : QList<CheckHistoryRow>();

    // Read once, so that milestones and footer rest on the same settings.
    const LifecycleTrack::Periods periods = LifecycleTrack::periodsFromSettings();
    m_milestones = LifecycleTrack::milestones(estimate, lookup, periods);
    m_trackFooter = LifecycleTrack::footer(periods);
    // Last, so that a handler sees all members from the same read.
    emit changed();
}
