/*
 * Condenses the watched domains, owned domains and ideas into the short sectioned list, the four
 * count tiles and the status line of the menu bar window. A saved change, a settings change or a
 * new day leads to refresh() and so to reload(), which derives everything anew from the store and
 * hands the rows to applyRows(). The status line is computed on demand instead, and a timer
 * announces it so that its relative time moves on. Actions go out through the environment's
 * navigation, operations and URL opener, and do nothing where one is absent.
 */
#include "MenuBarDigest.h"

#include "Clock.h"
#include "Desktop.h"
#include "common/EntryOperations.h"
#include "Idea.h"
#include "Monitor.h"
#include "common/Navigation.h"
#include "OwnedDomain.h"
#include "portfolio/PortfolioPresentation.h"
#include "common/Presentation.h"
#include "Settings.h"
#include "common/TimeText.h"
#include "WatchedDomain.h"

#include <QTimer>

#include <algorithm>

const QString MenuBarDigest::quietText = QStringLiteral("All quiet. Nothing needs you right now.");
const QUrl MenuBarDigest::productPageUrl(QStringLiteral("https://quillomere.app/?ref=menubar"));

namespace {
const QString availableSection = QStringLiteral("Available domains");
const QString becomingSection = QStringLiteral("Becoming available");
const QString expirationsSection = QStringLiteral("Upcoming expirations");
const QString attentionSection = QStringLiteral("Requires attention");

// The prefix keeps apart rows of different sections or model classes that share an id, such as
// "available:7" and "attention:7".
QString idKey(const QString &prefix, qint64 id)
{
    return prefix + QString::number(id);
}
} // namespace

MenuBarDigest::MenuBarDigest(const Environment &environment, QObject *parent)
    : LiveListModel(environment.context, ModelEntity::WatchedDomain | ModelEntity::OwnedDomain | ModelEntity::Idea,
                    parent)
    , m_env(environment)
    , m_monitor(environment.monitor)
{
    // The monitor is optional; without one, status() still gives a text.
    if (m_monitor) {
        connect(m_monitor, &Monitor::inFlightChanged, this, &MenuBarDigest::statusChanged);
        connect(m_monitor, &Monitor::lastSweepChanged, this, &MenuBarDigest::statusChanged);
    }
    // The warning window, and the domains an idea counts, are settings.
    connect(Settings::instance(), &Settings::changed, this, [this] { refresh(); });
    // "Updated 5 minutes ago" moves on while the window is open, and the day counts with the day.
    auto *clock = new QTimer(this);
    clock->setInterval(std::chrono::seconds(30));
    connect(clock, &QTimer::timeout, this, [this] {
        // Each tick announces the status, as its text depends on the clock, but the rows are
        // fetched again only when the date differs from the one they were derived on.
        if (today() != m_derivedOn)
            refresh();
        emit statusChanged();
    });
    clock->start();
    // Must stay in this constructor: reload() is virtual and reads m_env, so the base constructor
    // could not call it.
    refresh();
}

int MenuBarDigest::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, meaning a row, has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MenuBarDigest::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case SectionRole:
        return row.section;
    case IconRole:
        return row.icon;
    case ColorNameRole:
        return row.colorName;
    // The display role gives the title too, for views that ask for no custom role.
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case TrailingRole:
        return row.trailing;
    case DomainRole:
        return row.domain;
    default:
        return {};
    }
}

QHash<int, QByteArray> MenuBarDigest::roleNames() const
{
    // A row's key and target have no role: delegates pass the row index to open(), which looks the
    // target up.
    return {
        {SectionRole, "section"},
        {IconRole, "iconKey"},
        {ColorNameRole, "colorName"},
        {TitleRole, "title"},
        {TrailingRole, "trailing"},
        {DomainRole, "domain"},
    };
}

QString MenuBarDigest::status() const
{
    if (!m_monitor)
        return statusText(false, {}, Clock::now());
    // Checking is true while anything is in flight.
    return statusText(!m_monitor->inFlight().isEmpty(), m_monitor->lastSweep(), Clock::now());
}

QVariantList MenuBarDigest::tiles() const
{
    // Each tile is boxed in a QVariant, so that QML receives the tiles as a plain list.
    QVariantList list;
    for (const MenuBarTile &tile : m_tiles)
        list.append(QVariant::fromValue(tile));
    return list;
}

QDate MenuBarDigest::today() const
{
    // A supplied `today` replaces the clock for all day counts, while status() still reads the
    // clock.
    if (m_env.today)
        return m_env.today();
    return Clock::now().toTimeZone(Clock::timeZone()).date();
}

int MenuBarDigest::daysFrom(const QDate &today, const QDateTime &date) const
{
    // Counts calendar days, not spans of 24 hours: from today to a time at 01:00 tomorrow is 1,
    // even late in the evening. A past date gives a negative number. The time zone must be the one
    // today() uses, or counts near midnight would be off by one.
    return int(today.daysTo(date.toTimeZone(Clock::timeZone()).date()));
}

// Works in three stages: sort the fetched objects into groups, build the rows and full name lists
// from the groups, then store the results and signal what changed. The rows hold copied values, so
// painting needs no store object.
void MenuBarDigest::reload()
{
    const QDate day = today();
    // Keeps the day used for this whole pass; the timer compares against it to notice midnight.
    m_derivedOn = day;
    const int window = m_env.warningDays ? m_env.warningDays()
                                         : Settings::instance()->integer(SettingsKey::renewalWarningDays);
    const QList<WatchedDomain *> watched = context()->fetch<WatchedDomain>();
    const QList<OwnedDomain *> owned = context()->fetch<OwnedDomain>();
    const QList<Idea *> ideas = context()->fetch<Idea>();

    QList<WatchedDomain *> available;
    QList<WatchedDomain *> becoming;
    for (WatchedDomain *item : watched) {
        // Only the exact text: a stage this version does not know is neither released nor active.
        if (item->stageRaw() == QLatin1String("released")) {
            // A released domain is listed as available and skips the estimate below, so it cannot
            // also appear as becoming available.
            available.append(item);
            continue;
        }
        if (!item->estimatedAvailableAt().isValid())
            continue;
        // No lower bound: an estimate already passed stays, as "Any day".
        if (daysFrom(day, item->estimatedAvailableAt()) <= becomingAvailableDays)
            becoming.append(item);
    }
    // Sorts by the full time, not the day count, so two domains dropping on the same day still
    // stand in order. Equal times keep the fetch order.
    std::stable_sort(becoming.begin(), becoming.end(), [](const WatchedDomain *a, const WatchedDomain *b) {
        return a->estimatedAvailableAt() < b->estimatedAvailableAt();
    });

    // The id travels beside each entry because the row key needs it after sorting has mixed owned
    // and watched domains.
    QList<std::pair<MenuBarExpiration, qint64>> expirations;
    for (OwnedDomain *item : owned) {
        if (!item->renewalDate().isValid())
            continue;
        const int days = daysFrom(day, item->renewalDate());
        // The same window test serves owned renewals here and watched expiries below, so both
        // kinds enter the section under one rule.
        if (PortfolioPresentation::isRenewing(days, window))
            expirations.append({MenuBarExpiration{item->domain(), days, true}, item->id()});
    }
    for (WatchedDomain *item : watched) {
        if (item->stageRaw() != QLatin1String("active"))
            continue;
        // A missing or unreadable stored lookup leaves the domain out; nothing to report.
        const std::optional<DomainLookup> lookup = item->lookup();
        if (!lookup || !lookup->expiresAt || !lookup->expiresAt->isValid())
            continue;
        const int days = daysFrom(day, *lookup->expiresAt);
        if (PortfolioPresentation::isRenewing(days, window))
            expirations.append({MenuBarExpiration{item->domain(), days, false}, item->id()});
    }
    // Stable: on equal days the owned part, joined first, stays ahead.
    std::stable_sort(expirations.begin(), expirations.end(),
                     [](const auto &a, const auto &b) { return a.first.days < b.first.days; });

    // Two parallel lists: attentionIssues[i] belongs to attention[i]. They are appended together
    // and must not be sorted or filtered separately.
    QList<OwnedDomain *> attention;
    QList<QStringList> attentionIssues;
    for (OwnedDomain *item : owned) {
        const QStringList issues = item->issues();
        if (!issues.isEmpty()) {
            attention.append(item);
            attentionIssues.append(issues);
        }
    }

    int ideaCount = 0;
    for (Idea *idea : ideas) {
        // Archived ideas add nothing to the count, so they affect neither the ideas row nor the
        // Available tile.
        if (!idea->isArchived())
            ideaCount += idea->availableCount();
    }

    // The order of the blocks below is the order of the sections on screen. Rows of one section
    // must stay together, since the section is only a text on each row.
    QList<Row> next;
    QStringList availableDomains;
    // This section has no row limit, unlike the three after it.
    for (WatchedDomain *item : std::as_const(available)) {
        availableDomains.append(item->domain());
        next.append(Row{idKey(QStringLiteral("available:"), item->id()), availableSection, QStringLiteral("available"),
                        QStringLiteral("systemGreen"), item->domain(), QStringLiteral("Available now"), item->domain(),
                        Target::watchlist});
    }
    if (ideaCount > 0) {
        // One row stands for all ideas. Its key is constant, so a changed count alters the title
        // of the same row instead of replacing it. It has no domain, as it leads to the ideas
        // section as a whole.
        next.append(Row{QStringLiteral("ideas"), availableSection, QStringLiteral("idea"), QStringLiteral("appGold"),
                        ideaRowTitle(ideaCount), QStringLiteral("Available"), QString(), Target::ideas});
    }
    QStringList becomingDomains;
    for (WatchedDomain *item : std::as_const(becoming)) {
        // The name is added before the limit is tested, so the list and the tile count every
        // domain while the rows stop at the limit. With a limit of 5 and 7 domains, 5 rows appear
        // and the tile says 7.
        becomingDomains.append(item->domain());
        if (becomingDomains.size() > sectionRowLimit)
            continue;
        const std::optional<int> days = daysFrom(day, item->estimatedAvailableAt());
        // The row takes the stage's tile look; only the names are kept, so the appearance does not matter.
        const StagePresentation look = Presentation::stage(item->stageRaw(), false);
        next.append(Row{idKey(QStringLiteral("becoming:"), item->id()), becomingSection, look.tileIcon,
                        look.tileColorName, item->domain(), becomingTrailing(days), item->domain(),
                        Target::watchlist});
    }
    QList<MenuBarExpiration> expirationEntries;
    for (const auto &[entry, id] : std::as_const(expirations)) {
        expirationEntries.append(entry);
        if (expirationEntries.size() > sectionRowLimit)
            continue;
        // Owned and watched ids come from different model classes and may be equal, hence the two
        // prefixes. The same flag picks the icon and where a click leads.
        next.append(Row{idKey(entry.owned ? QStringLiteral("expiry:owned:") : QStringLiteral("expiry:watched:"), id),
                        expirationsSection, entry.owned ? QStringLiteral("portfolio") : QStringLiteral("watch"),
                        QStringLiteral("systemOrange"), entry.domain, expirationTrailing(entry.days), entry.domain,
                        entry.owned ? Target::portfolio : Target::watchlist});
    }
    QStringList attentionDomains;
    for (qsizetype i = 0; i < attention.size(); ++i) {
        OwnedDomain *item = attention.at(i);
        attentionDomains.append(item->domain());
        if (attentionDomains.size() > sectionRowLimit)
            continue;
        // Shows only the first issue; there is one, because domains without issues were left out
        // above.
        next.append(Row{idKey(QStringLiteral("attention:"), item->id()), attentionSection, QStringLiteral("warning"),
                        QStringLiteral("systemRed"), item->domain(), attentionIssues.at(i).first(), item->domain(),
                        Target::portfolio});
    }

    // The totals are stored before any signal goes out, so a handler that reads them gets the new
    // values.
    m_availableWatched = availableDomains;
    m_becomingAvailable = becomingDomains;
    m_upcomingExpirations = expirationEntries;
    m_needsAttention = attentionDomains;
    m_availableIdeaCount = ideaCount;

    // The counts come from the full lists, not from the rows shown: 2 released domains and 3 idea
    // domains give 5 under "Available". The Attention tile turns red only when it counts
    // something.
    const QList<MenuBarTile> tiles = {
        // What the "Available domains" section lists: the released watched domains and the
        // available domains of the ideas.
        {QStringLiteral("Available"), int(availableDomains.size()) + ideaCount, QStringLiteral("available"),
         QStringLiteral("systemGreen")},
        {QStringLiteral("Dropping"), int(becomingDomains.size()), QStringLiteral("hourglass"),
         QStringLiteral("systemTeal")},
        {QStringLiteral("Expiring"), int(expirationEntries.size()), QStringLiteral("calendar"),
         QStringLiteral("systemOrange")},
        {QStringLiteral("Attention"), int(attentionDomains.size()), QStringLiteral("warning"),
         attentionDomains.isEmpty() ? QStringLiteral("secondaryText") : QStringLiteral("systemRed")},
    };
    // Unchanged tiles send no signal, so a refresh that alters nothing in them leaves their
    // bindings alone.
    if (tiles != m_tiles) {
        m_tiles = tiles;
        emit tilesChanged();
    }
    // Taken before applyRows() replaces the rows, to be compared with the value afterwards.
    const QString firstBefore = firstSection();
    // Rows are matched by key, not by content: one whose trailing text goes from "~3d" to "~2d"
    // keeps its place in the view.
    applyRows(m_rows, next, [](const Row &a, const Row &b) { return a.key == b.key; });
    if (firstSection() != firstBefore)
        emit firstSectionChanged();
}

void MenuBarDigest::open(int index)
{
    // The index comes from the view and may be out of date after a refresh, so one out of range is
    // ignored.
    if (index < 0 || index >= m_rows.size() || !m_env.navigation)
        return;
    // A copy, not a reference: it keeps the domain and target whatever the navigation calls below
    // do to m_rows.
    const Row row = m_rows.at(index);
    Navigation *navigation = m_env.navigation;
    switch (row.target) {
    case Target::watchlist:
        navigation->setSection(SidebarSection::watchlist);
        navigation->setWatchPath({row.domain});
        break;
    case Target::ideas:
        navigation->setSection(SidebarSection::ideas);
        // Clears the project selection, since the row stands for the ideas of all projects.
        navigation->setSelectedProject(nullptr);
        break;
    case Target::portfolio:
        navigation->setSection(SidebarSection::portfolio);
        navigation->setPortfolioPath({row.domain});
        break;
    }
    // Comes last, so the window is brought up once its destination is set.
    navigation->showMainWindow();
}

// Returns true only when saveIdea() gave back an idea. Text of nothing but spaces and tabs stops
// here; other text is passed on as typed.
bool MenuBarDigest::submitCapture(const QString &text)
{
    if (trimmedCapture(text).isEmpty() || !m_env.operations)
        return false;
    return m_env.operations->saveIdea(text, QString(), QStringList(), QList<Project *>(), {}, true) != nullptr;
}

void MenuBarDigest::checkEverything()
{
    if (m_env.operations)
        m_env.operations->refreshEverything();
}

void MenuBarDigest::openProductPage()
{
    if (m_env.urlOpener)
        m_env.urlOpener->open(productPageUrl);
}

QString MenuBarDigest::statusText(bool checking, const QDateTime &lastSweep, const QDateTime &now)
{
    // A running check hides the time of the last sweep, and without a valid sweep there is no time
    // to show. Otherwise the text reads like "Updated 5 minutes ago".
    if (checking)
        return QStringLiteral("Checking\u2026");
    if (!lastSweep.isValid())
        return QStringLiteral("Monitoring");
    return QStringLiteral("Updated ") + TimeText::relativeWide(lastSweep, now);
}

QString MenuBarDigest::expirationTrailing(int days)
{
    // The expiry day itself is not yet expired: -1 gives "Expired", 0 gives "0d" and 12 gives
    // "12d".
    if (days < 0)
        return QStringLiteral("Expired");
    return QLocale().toString(days) + QLatin1Char('d');
}

QString MenuBarDigest::becomingTrailing(std::optional<int> days)
{
    // Missing, zero and negative counts all read "Any day", so the lowest number shown is "~1d".
    // The tilde marks the date as an estimate.
    if (!days || *days < 1)
        return QStringLiteral("Any day");
    return QLatin1Char('~') + QLocale().toString(*days) + QLatin1Char('d');
}

QString MenuBarDigest::ideaRowTitle(int count)
{
    // Only exactly 1 takes the singular: "1 idea domain", "2 idea domains". The number follows the
    // user's locale.
    return QLocale().toString(count) + (count == 1 ? QStringLiteral(" idea domain") : QStringLiteral(" idea domains"));
}

QString MenuBarDigest::trimmedCapture(const QString &text)
{
    // Spaces of every kind and tabs, but not line breaks.
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    // Closes in from both ends and leaves the inside alone: two spaces, "a b" and a tab give "a
    // b". If all of it is blank, `first` meets `last` and the result is empty.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && blank(text.at(first)))
        ++first;
    while (last > first && blank(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}
