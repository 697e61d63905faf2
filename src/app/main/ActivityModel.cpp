/*
 * Feeds a list view with stored alerts and keeps an unread flag beside them. Rows are snapshots:
 * reload() queries the store, copies each event's fields into m_rows and signals the two flags
 * when they change, while data() answers from those copies. Marking and clearing edit the events
 * and save, and leave m_rows alone, so reload() is the one place where the rows change. Texts and
 * colours that depend on the clock or the theme are worked out on reading, and the constructor's
 * two connections tell views when to read them again.
 */
#include "main/ActivityModel.h"

#include "Clock.h"
#include "DomainEvent.h"
#include "common/Navigation.h"
#include "common/Presentation.h"
#include "Theme.h"
#include "common/TimeText.h"
#include "common/Toasts.h"

#include <QTimer>

ActivityModel::ActivityModel(ModelContext *context, Navigation *navigation, Toasts *toasts, QObject *parent)
    : LiveListModel(context, ModelEntity::DomainEvent, parent)
    , m_navigation(navigation)
    , m_toasts(toasts)
{
    // Checked in debug builds only; later code uses both pointers without a null test, so they
    // must outlive the model's use of them.
    Q_ASSERT(navigation && toasts);
    connect(Theme::instance(), &Theme::darkChanged, this, [this] {
        if (!m_rows.isEmpty())
            emit dataChanged(index(0), index(int(m_rows.size()) - 1), {KindColorRole});
    });
    // "5 minutes ago" moves on while the feed is open.
    auto *clock = new QTimer(this);
    clock->setInterval(std::chrono::seconds(30));
    // No row changes when time passes, so views must be told to ask again. Naming DateTextRole
    // alone spares the other roles a new read.
    connect(clock, &QTimer::timeout, this, [this] {
        if (!m_rows.isEmpty())
            emit dataChanged(index(0), index(int(m_rows.size()) - 1), {DateTextRole});
    });
    clock->start();
    // Runs last, with the members set. In this body virtual calls already reach this class's
    // overrides, which they would not from the base constructor.
    refresh();
}

int ActivityModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ActivityModel::data(const QModelIndex &index, int role) const
{
    // Turns away invalid indexes, rows out of range and children of a row, so the at() below stays
    // within m_rows.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case EventRole:
        // Null once the event object is destroyed; the other roles still answer from the copied
        // fields.
        return QVariant::fromValue(row.event.data());
    case DomainRole:
        return row.domain;
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case DetailRole:
        return row.detail;
    case DateRole:
        return row.date;
    case DateTextRole:
        return TimeText::relativeWide(row.date, Clock::now());
    case KindRole:
        return toText(eventKindFromRaw(row.kindRaw));
    case KindIconRole:
        return Presentation::eventKindIcon(row.kindRaw);
    case KindColorRole:
        return Presentation::eventKindColor(row.kindRaw, Theme::instance()->isDark());
    case SourceRole:
        return toText(eventSourceFromRaw(row.sourceRaw));
    case IsReadRole:
        return row.isRead;
    default:
        return {};
    }
}

QHash<int, QByteArray> ActivityModel::roleNames() const
{
    return {
        {EventRole, "event"},       {DomainRole, "domain"},       {TitleRole, "title"},
        {DetailRole, "detail"},     {DateRole, "date"},           {DateTextRole, "dateText"},
        {KindRole, "kind"},         {KindIconRole, "kindIcon"},   {KindColorRole, "kindColor"},
        {SourceRole, "source"},     {IsReadRole, "isRead"},
    };
}

void ActivityModel::reload()
{
    FetchDescriptor listed;
    listed.predicate = Predicate::equal("isAlert", true);
    listed.sortBy = {SortDescriptor{"date", Qt::DescendingOrder}};
    listed.limit = listLimit;
    QList<Row> next;
    for (DomainEvent *event : context()->fetch<DomainEvent>(listed)) {
        next.append(Row{event, event->id(), event->domain(), event->title(), event->detail(), event->date(),
                        event->kindRaw(), event->sourceRaw(), event->isRead()});
    }

    // Only whether one exists: the dot is no count.
    FetchDescriptor unread;
    // Asks the whole store, not the listed rows: with the 100 newest alerts read and the 101st
    // unread, the flag is still true.
    unread.predicate = Predicate::equal("isAlert", true) && Predicate::equal("isRead", false);
    unread.limit = 1;
    const bool hasUnread = !context()->fetch<DomainEvent>(unread).isEmpty();

    // hasAny() looks at m_rows, so the old answer has to be taken before applyRows() gets the
    // list.
    const bool hadAny = hasAny();
    applyRows(m_rows, next, [](const Row &a, const Row &b) { return a.id == b.id; });
    if (hadAny != hasAny())
        emit hasAnyChanged();
    if (hasUnread != m_hasUnread) {
        m_hasUnread = hasUnread;
        emit hasUnreadChanged();
    }
}

DomainEvent *ActivityModel::eventAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).event.data() : nullptr;
}

// Unlike reload(), sets no limit, so alerts beyond the listed 100 are included.
QList<DomainEvent *> ActivityModel::allAlerts()
{
    FetchDescriptor alerts;
    alerts.predicate = Predicate::equal("isAlert", true);
    alerts.sortBy = {SortDescriptor{"date", Qt::DescendingOrder}};
    return context()->fetch<DomainEvent>(alerts);
}

void ActivityModel::markAllRead()
{
    for (DomainEvent *event : allAlerts())
        event->setIsRead(true);
    m_toasts->saveReporting(*context());
}

void ActivityModel::clearAll()
{
    // The loop walks a list fetched beforehand, so events that stop matching the query as isAlert
    // goes off don't disturb it.
    for (DomainEvent *event : allAlerts()) {
        event->setIsAlert(false);
        event->setIsRead(true);
    }
    m_toasts->saveReporting(*context());
}

void ActivityModel::open(int row)
{
    if (DomainEvent *event = eventAt(row))
        m_navigation->openEvent(event);
}
