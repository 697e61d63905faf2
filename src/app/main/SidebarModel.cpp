/*
 * Derives the sidebar's counts and its banner from stored ideas and domains, and feeds the rows
 * that show them. A change in the model context names the kinds of entity it touched; only those
 * figures are worked out again, and signals go out only if the result differs. Two warning
 * settings and a change of day also recount the owned domains. Selection runs in a circle: a click
 * goes to Navigation, and its signals come back to update the selected row, so the rows follow
 * Navigation and not the click itself.
 */
#include "main/SidebarModel.h"

#include "Clock.h"
#include "ColorTokens.h"
#include "common/EntryOperations.h"
#include "Idea.h"
#include "common/Navigation.h"
#include "OwnedDomain.h"
#include "Project.h"
#include "Settings.h"
#include "Theme.h"
#include "WatchedDomain.h"

#include <QLocale>
#include <QTimer>

namespace {
const QString secondaryTone = QStringLiteral("secondary");
const QString greenTone = QStringLiteral("green");
const QString orangeTone = QStringLiteral("orange");

// Zero gives empty text rather than "0". Other counts follow the default locale, so 1234 reads
// "1,234" in US English.
SidebarCount plainCount(int count)
{
    return SidebarCount{count > 0 ? QLocale().toString(count) : QString(), secondaryTone};
}

QString sectionIcon(SidebarSection section)
{
    switch (section) {
    case SidebarSection::capture:
        return QStringLiteral("capture");
    case SidebarSection::ideas:
        return QStringLiteral("idea");
    case SidebarSection::watchlist:
        return QStringLiteral("watch");
    case SidebarSection::portfolio:
        return QStringLiteral("portfolio");
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers can warn
    // when a new section is left out.
    return {};
}

QColor countColor(const QString &tone, bool dark)
{
    if (tone == greenTone)
        return Tokens::appGreenText.resolve(dark);
    if (tone == orangeTone)
        return Tokens::appOrange.resolve(dark);
    QColor secondary = Tokens::secondaryText.resolve(dark);
    // Scales the token's own alpha instead of replacing it: 0.5 would become 0.4.
    secondary.setAlphaF(secondary.alphaF() * 0.8f);
    return secondary;
}

// Has to match the text stored in stageRaw, since rederive() finds the free domains by comparing
// with it.
const QString releasedStage = QStringLiteral("released");
} // namespace

// ------------------------------------------------------------------------- section rows

SidebarSectionListModel::SidebarSectionListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int SidebarSectionListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(allSidebarSections().size());
}

// Takes the figures as an argument so that setFigures() can compare the old set with the new one.
// Capture has no count, so it gives an empty one.
SidebarCount SidebarSectionListModel::countOf(const SidebarFigures &figures, SidebarSection section)
{
    switch (section) {
    case SidebarSection::capture:
        return {};
    case SidebarSection::ideas:
        return figures.ideas;
    case SidebarSection::watchlist:
        return figures.watchlist;
    case SidebarSection::portfolio:
        return figures.portfolio;
    }
    return {};
}

QVariant SidebarSectionListModel::data(const QModelIndex &index, int role) const
{
    // Also rejects rows past the end and indexes of another model, so the at() below stays in
    // range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SidebarSection section = allSidebarSections().at(index.row());
    switch (role) {
    case SectionRole:
        return QVariant::fromValue(section);
    case Qt::DisplayRole:
    case TitleRole:
        return sidebarSectionTitle(section);
    case IconRole:
        return sectionIcon(section);
    case TintNameRole:
        return sidebarSectionTint(section);
    case CountTextRole:
        return countOf(m_figures, section).text;
    case CountToneRole:
        return countOf(m_figures, section).tone;
    case CountColorRole:
        return countColor(countOf(m_figures, section).tone, Theme::instance()->isDark());
    case SelectedRole:
        // While a collection is selected, its section gives up the highlight to the collection's
        // row.
        return section == m_section && !m_collectionSelected;
    default:
        return {};
    }
}

QHash<int, QByteArray> SidebarSectionListModel::roleNames() const
{
    return {
        {SectionRole, "section"},     {TitleRole, "title"},         {IconRole, "icon"},
        {TintNameRole, "tintName"},   {CountTextRole, "countText"}, {CountToneRole, "countTone"},
        {CountColorRole, "countColor"}, {SelectedRole, "selected"},
    };
}

void SidebarSectionListModel::setFigures(const SidebarFigures &figures)
{
    const SidebarFigures old = m_figures;
    // Stored before the signals, because views call data() while handling them. The old copy
    // remains for the comparison, which limits the signals to rows whose count differs.
    m_figures = figures;
    const QList<SidebarSection> sections = allSidebarSections();
    for (int row = 0; row < sections.size(); ++row) {
        const SidebarSection section = sections[row];
        if (!(countOf(old, section) == countOf(m_figures, section)))
            emit dataChanged(index(row), index(row), {CountTextRole, CountToneRole, CountColorRole});
    }
}

void SidebarSectionListModel::setSelection(SidebarSection section, bool collectionSelected)
{
    if (section == m_section && collectionSelected == m_collectionSelected)
        return;
    m_section = section;
    m_collectionSelected = collectionSelected;
    // One row loses the highlight and another may gain it, so the whole range is announced instead
    // of working out which two.
    emit dataChanged(index(0), index(rowCount() - 1), {SelectedRole});
}

void SidebarSectionListModel::appearanceChanged()
{
    // The colour is resolved for light or dark on each read, so views only need to be told to read
    // again.
    emit dataChanged(index(0), index(rowCount() - 1), {CountColorRole});
}

// ------------------------------------------------------------------------- collection rows

CollectionListModel::CollectionListModel(ModelContext *context, Navigation *navigation, QObject *parent)
    : ProjectListModel(context, ModelEntity::Project | ModelEntity::Idea, "createdAt", parent)
    , m_navigation(navigation)
{
    Q_ASSERT(navigation);
    // Navigation's signals are not used to tell which row was selected before, so every row is
    // asked to read its state again.
    const auto selectionChanged = [this] { allRowsChanged(SelectedRole); };
    connect(navigation, &Navigation::sectionChanged, this, selectionChanged);
    connect(navigation, &Navigation::selectedProjectChanged, this, selectionChanged);
    connect(Theme::instance(), &Theme::darkChanged, this, [this] { allRowsChanged(DotColorRole); });
    refresh();
}

QVariant CollectionListModel::ownData(const Row &row, int role) const
{
    switch (role) {
    case CountTextRole:
        return QLocale().toString(row.activeIdeas);
    case DotColorRole:
        return Theme::instance()->projectColorFor(row.colorIndex, row.colorHex, Theme::instance()->isDark()).bottom;
    // The test for a project matters: without it, a row whose project is gone would match a
    // selection that is null too.
    case SelectedRole:
        return m_navigation->section() == SidebarSection::ideas && row.project
            && m_navigation->selectedProject() == row.project.data();
    default:
        return {};
    }
}

QHash<int, QByteArray> CollectionListModel::ownRoleNames() const
{
    return {{CountTextRole, "countText"}, {DotColorRole, "dotColor"}, {SelectedRole, "selected"}};
}

// ------------------------------------------------------------------------- sidebar

SidebarModel::SidebarModel(ModelContext *context, Navigation *navigation, EntryOperations *operations,
                           QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_navigation(navigation)
    , m_operations(operations)
    , m_sections(new SidebarSectionListModel(this))
    , m_collections(new CollectionListModel(context, navigation, this))
{
    Q_ASSERT(context && navigation && operations);
    connect(context, &ModelContext::changed, this, &SidebarModel::rederive);
    // The portfolio's issues read the renewal warning window.
    connect(Settings::instance(), &Settings::changed, this, [this](const QString &key) {
        // Other settings do not trigger a recount, which would fetch every owned domain.
        if (key == SettingsKey::renewalWarningDays || key == SettingsKey::sslWarningDays)
            rederive(ModelEntity::OwnedDomain);
    });
    const auto selection = [this] {
        m_sections->setSelection(m_navigation->section(), m_navigation->selectedProject() != nullptr);
    };
    connect(navigation, &Navigation::sectionChanged, this, selection);
    connect(navigation, &Navigation::selectedProjectChanged, this, selection);
    connect(Theme::instance(), &Theme::darkChanged, m_sections, &SidebarSectionListModel::appearanceChanged);
    // The signals report only later changes, so the selection that holds now is applied by hand.
    selection();
    // Polling for a new day, instead of waiting for midnight, also notices a changed clock or time
    // zone at the next tick. A tick on the same day only compares two dates.
    auto *clock = new QTimer(this);
    clock->setInterval(std::chrono::seconds(30));
    connect(clock, &QTimer::timeout, this, &SidebarModel::followClock);
    clock->start();
    refresh();
}

namespace {
// The day is the user's and not the UTC one: at 23:30 UTC it is already the next day in UTC+2.
QDate userToday() { return Clock::now().toTimeZone(Clock::timeZone()).date(); }
} // namespace

// Which domains need attention can change with the date alone, without any stored change to
// trigger a recount.
void SidebarModel::followClock()
{
    if (userToday() != m_derivedOn)
        rederive(ModelEntity::OwnedDomain);
}

void SidebarModel::refresh()
{
    rederive(ModelEntity::Idea | ModelEntity::WatchedDomain | ModelEntity::OwnedDomain);
}

// Works on a copy of the current figures, so a kind that is not in the set keeps its old values.
void SidebarModel::rederive(ModelEntities entities)
{
    SidebarFigures figures = m_figures;
    if (entities & ModelEntity::Idea)
        figures.ideas = plainCount(m_context->fetchCount<Idea>(Predicate::equal("isArchived", false)));
    if (entities & ModelEntity::WatchedDomain) {
        FetchDescriptor released;
        released.predicate = Predicate::equal("stageRaw", releasedStage);
        // Fetches the objects and not just their number, because the banner names the domain when
        // exactly one is free.
        const QList<WatchedDomain *> free = m_context->fetch<WatchedDomain>(released);
        const int freeCount = int(free.size());
        // Free domains take the place of the total: with 12 watched and 2 free the count is "2
        // free" in green, with none free it is "12" in the secondary tone.
        figures.watchlist = freeCount > 0 ? SidebarCount{QLocale().toString(freeCount) + QStringLiteral(" free"), greenTone}
                                          : plainCount(m_context->fetchCount<WatchedDomain>());
        // The banner has to be cleared here, since the copied figures still hold the previous
        // text.
        if (freeCount == 0)
            figures.banner.clear();
        else if (freeCount == 1)
            figures.banner = free.first()->domain() + QStringLiteral(" is available");
        else
            figures.banner = QLocale().toString(freeCount) + QStringLiteral(" watched domains are available");
    }
    if (entities & ModelEntity::OwnedDomain) {
        // Recorded even when the figures turn out the same; otherwise followClock() would recount
        // at every tick after midnight.
        m_derivedOn = userToday();
        // Every owned domain's attention rule reads its health snapshot: read and decoded for all
        // of them in one go, not one query each.
        FetchDescriptor all;
        all.prefetchEncoded = true;
        const QList<OwnedDomain *> owned = m_context->fetch<OwnedDomain>(all);
        int needingAttention = 0;
        for (const OwnedDomain *item : owned) {
            // Counts domains, not issues, so a domain with three issues adds one. With 5 owned and
            // 2 needing attention the count is "2 !", with none it is "5".
            if (!item->issues().isEmpty())
                ++needingAttention;
        }
        figures.portfolio = needingAttention > 0
            ? SidebarCount{QLocale().toString(needingAttention) + QStringLiteral(" !"), orangeTone}
            : plainCount(int(owned.size()));
    }
    // Many changes, such as an edited note, leave the figures as they were, and then no view is
    // disturbed.
    if (figures == m_figures)
        return;
    m_figures = figures;
    m_sections->setFigures(figures);
    emit figuresChanged();
}

void SidebarModel::selectSection(SidebarSection section)
{
    m_navigation->selectSection(section);
}

void SidebarModel::selectCollection(Project *project)
{
    m_navigation->selectProject(project);
}

void SidebarModel::openBanner()
{
    // The section is chosen first, so the window is already on the watchlist when it is shown.
    m_navigation->selectSection(SidebarSection::watchlist);
    m_navigation->showMainWindow();
}

void SidebarModel::newCollection()
{
    // A null project asks for the sheet without an existing collection to edit.
    m_navigation->requestProjectSheet(nullptr);
}

void SidebarModel::editCollection(Project *project)
{
    // The interface may still hold a project that was deleted meanwhile; no sheet is opened for
    // it.
    if (project && !project->isDeleted())
        m_navigation->requestProjectSheet(project);
}

void SidebarModel::deleteCollection(Project *project)
{
    m_operations->deleteProject(project);
}
