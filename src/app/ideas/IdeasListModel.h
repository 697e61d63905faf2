#pragma once

#include "Idea.h"
#include "common/EmptyKind.h"
#include "FilterMenuModel.h"
#include "common/LiveListModel.h"
#include "Project.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class AppState;
class CaptureModel;
class EntryOperations;
class Monitor;
class Navigation;

// Which optional columns of the ideas list show, for the width of the list column. Both
// breakpoints are inclusive; the panel rules follow the width of the whole screen.
struct IdeasLayout
{
    static constexpr qreal collectionsFrom = 640;
    static constexpr qreal checkedFrom = 540;
    static constexpr qreal panelBesideFrom = 900;
    static constexpr qreal defaultWidth = 1000;

    static bool showsCollections(qreal listWidth) { return listWidth >= collectionsFrom; }
    static bool showsChecked(qreal listWidth) { return listWidth >= checkedFrom; }
    static bool panelBeside(qreal width) { return width >= panelBesideFrom; }
    // The screen's width less 40, kept between 280 and 330.
    static qreal panelWidth(qreal width) { return qMin(qMax(width - 40, qreal(280)), qreal(330)); }
};

// One entry of an idea row's context menu: an action, a divider, or (kind "collections") the
// sub-menu of collection toggles in `toggles`.
struct IdeaMenuEntry
{
    Q_GADGET
    QML_VALUE_TYPE(ideaMenuEntry)
    Q_PROPERTY(QString kind MEMBER kind FINAL)
    Q_PROPERTY(QString action MEMBER action FINAL)
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(bool destructive MEMBER destructive FINAL)
    Q_PROPERTY(QVariantList toggles MEMBER toggles FINAL)

public:
    QString kind;   // "action", "divider" or "collections"
    QString action; // "favorite", "archive", "check", "openInCapture", "delete"
    QString title;
    bool destructive = false;
    QVariantList toggles; // IdeaMenuToggle values
};

// A collection of the "Collections" sub-menu: on when the idea is in it.
struct IdeaMenuToggle
{
    Q_GADGET
    QML_VALUE_TYPE(ideaMenuToggle)
    Q_PROPERTY(Project *project READ projectObject FINAL)
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(bool checked MEMBER checked FINAL)

public:
    QPointer<Project> project;
    QString title;
    bool checked = false;
    Project *projectObject() const { return project.data(); }
};

// The ideas screen's list: every stored idea, narrowed to the collection selected in the sidebar,
// then by the filter, the tag and the search text, in one of four stable orders, with what each
// row shows worked out once per change (never while painting). It also gives the page's title,
// count line, empty state, the tags of the filter menu, the column and panel rules for the
// measured widths, and the actions of the rows.
//
// The stored ideas are read again only when a save adds or removes ideas or touches collections
// (their names and colours show in the rows); an idea saved in place redoes its own entry alone.
// A change of the filter, sort, tag, search or selection re-derives the rows from what was read.
//
// Main thread only.
class IdeasListModel : public LiveListModel
{
    Q_OBJECT
    QML_ELEMENT
    // The selected collection (the list's scope) and the selected idea; none: every idea, none
    // selected, and a click selects nothing.
    Q_PROPERTY(Navigation *navigation READ navigation WRITE setNavigation NOTIFY navigationChanged)
    // Whose running checks the rows show; none: no row shows one.
    Q_PROPERTY(Monitor *monitor READ monitor WRITE setMonitor NOTIFY monitorChanged)
    // Checks and deletes ideas for the rows' actions; none: those actions do nothing.
    Q_PROPERTY(EntryOperations *operations READ operations WRITE setOperations NOTIFY operationsChanged)
    // Where "Open in Capture" puts the name; none: that action does nothing.
    Q_PROPERTY(CaptureModel *capture READ capture WRITE setCapture NOTIFY captureChanged)
    Q_PROPERTY(IdeaFilter filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(IdeaSort sort READ sort WRITE setSort NOTIFY sortChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // A tag text, or null for every tag.
    Q_PROPERTY(QVariant tag READ tagValue WRITE setTagValue NOTIFY tagChanged)
    Q_PROPERTY(QStringList filterLabels READ filterLabels CONSTANT)
    Q_PROPERTY(QStringList sortLabels READ sortLabels CONSTANT)
    Q_PROPERTY(QStringList allTags READ allTags NOTIFY derivedChanged)
    // The filter menu's rows: filters, tags, sorts and "Reset".
    Q_PROPERTY(FilterMenuModel *filterMenu READ filterMenu CONSTANT)
    // Filter, sort or tag differ from "All", "Newest" and every tag: the menu offers "Reset".
    Q_PROPERTY(bool filtersActive READ filtersActive NOTIFY filtersActiveChanged)
    Q_PROPERTY(QString title READ title NOTIFY derivedChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY derivedChanged)
    // notEmpty while rows show, else nothingYet (no idea in the scope) or noMatch.
    Q_PROPERTY(EmptyKind emptyKind READ emptyKind NOTIFY derivedChanged)
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(qreal listWidth READ listWidth WRITE setListWidth NOTIFY listWidthChanged)
    Q_PROPERTY(bool showsCollections READ showsCollections NOTIFY listWidthChanged)
    Q_PROPERTY(bool showsChecked READ showsChecked NOTIFY listWidthChanged)
    Q_PROPERTY(bool panelBeside READ panelBeside NOTIFY widthChanged)
    Q_PROPERTY(qreal panelWidth READ panelWidth NOTIFY widthChanged)

public:
    enum class IdeaFilter { active, favorites, available, archived };
    Q_ENUM(IdeaFilter)
    enum class IdeaSort { newest, oldest, name, available };
    Q_ENUM(IdeaSort)

    enum Roles {
        IdeaRole = Qt::UserRole + 1,
        IdRole,
        DomainRole,          // the primary domain
        LabelRole,           // the letter tile's text
        FirstCollectionRole, // Project, or null: the colour of the tile and of the cell's dot
        CollectionNameRole,  // "" when the idea is in no collection
        CollectionMoreRole,  // "+2", or ""
        CollectionsHelpRole, // every collection's name, joined by ", "
        AvailabilityRole,    // raw value of the primary lookup's availability
        LastCheckedRole,     // invalid until checked
        FavoriteRole,
        ArchivedRole,
        CheckingRole,    // the monitor is checking the idea
        SelectedRole,
        DividerBelowRole, // a divider shows below the row
    };
    Q_ENUM(Roles)

    // For QML: empty until its creator sets the store.
    explicit IdeasListModel(QObject *parent = nullptr);
    // On the state's store, navigation, monitor, operations and capture.
    explicit IdeasListModel(AppState *state, QObject *parent = nullptr);
    ~IdeasListModel() override;

    // Reads and works out every idea of the store now, for the next ideas list made over it.
    static void readAhead(ModelContext *store);

    Navigation *navigation() const;
    void setNavigation(Navigation *navigation);
    Monitor *monitor() const;
    void setMonitor(Monitor *monitor);
    EntryOperations *operations() const;
    void setOperations(EntryOperations *operations);
    CaptureModel *capture() const;
    void setCapture(CaptureModel *capture);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    IdeaFilter filter() const { return m_filter; }
    void setFilter(IdeaFilter filter);
    // The views sort through the property; the item-model sort stays reachable beside it.
    using QAbstractItemModel::sort;
    IdeaSort sort() const { return m_sort; }
    void setSort(IdeaSort sort);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    std::optional<QString> tag() const { return m_tag; }
    void setTag(const std::optional<QString> &tag);
    QVariant tagValue() const;
    void setTagValue(const QVariant &tag);

    static QStringList filterLabels();
    static QStringList sortLabels();
    QStringList allTags() const { return m_allTags; }
    FilterMenuModel *filterMenu() const { return m_filterMenu; }
    bool filtersActive() const;
    QString title() const;
    QString subtitle() const { return m_subtitle; }
    EmptyKind emptyKind() const { return m_emptyKind; }

    qreal width() const { return m_width; }
    void setWidth(qreal width);
    qreal listWidth() const { return m_listWidth; }
    void setListWidth(qreal width);
    bool showsCollections() const { return IdeasLayout::showsCollections(m_listWidth); }
    bool showsChecked() const { return IdeasLayout::showsChecked(m_listWidth); }
    bool panelBeside() const { return IdeasLayout::panelBeside(m_width); }
    qreal panelWidth() const { return IdeasLayout::panelWidth(m_width); }

    // The ideas shown, in order.
    QList<Idea *> ideas() const;
    Q_INVOKABLE Idea *ideaAt(int row) const;
    Q_INVOKABLE int rowOf(Idea *idea) const;

    // "Reset": the filter, sort and tag back to their first values; the search stays.
    Q_INVOKABLE void resetFilters();
    // A click on a row: closes the panel when the row is the selected one, else selects the
    // idea and asks the monitor to check it.
    Q_INVOKABLE void tap(int row);
    Q_INVOKABLE void toggleFavorite(int row);
    // The entries of a row's context menu, as IdeaMenuEntry values.
    Q_INVOKABLE QVariantList menuEntries(int row) const;
    // Runs a menu entry's action ("favorite", "archive", "check", "openInCapture", "delete").
    Q_INVOKABLE void runAction(int row, const QString &action);
    Q_INVOKABLE void toggleCollection(int row, Project *project);

    // "Not yet" before the first check, else the time since as a short relative phrase.
    Q_INVOKABLE QString checkedText(const QDateTime &lastCheckedAt) const;
    static QString checkedText(const QDateTime &lastCheckedAt, const QDateTime &now);
    // "1 name", "3 names", followed by " · " and the collection's notes when it has some.
    static QString countText(int count, const QString &notes);

signals:
    void navigationChanged();
    void monitorChanged();
    void operationsChanged();
    void captureChanged();
    void filterChanged();
    void sortChanged();
    void queryChanged();
    void tagChanged();
    void filtersActiveChanged();
    void derivedChanged();
    void widthChanged();
    void listWidthChanged();

protected:
    void reload() override;
    void forgetStore() override;
    void contextChanged(ModelEntities touched) override;

private:
    // What the pipeline and the rows read of one idea, worked out once when the idea is read or
    // saved and never changed afterwards: rows share it, and a saved idea gets a new one.
    struct Entry
    {
        QPointer<Idea> idea;
        qint64 id = 0;
        qint64 createdAt = 0; // milliseconds since the epoch, as stored
        QString domain;
        QString shownDomain; // in its own script (DomainName::displayText); searched and sorted by
        QString label;       // as shown
        QString notesLower;
        QStringList tags;
        QStringList tagsLower;
        bool archived = false;
        bool favorite = false;
        QList<const Project *> collections;
        QPointer<Project> firstCollection;
        QString collectionName;
        QString collectionMore;
        QString collectionsHelp;
        QDateTime lastCheckedAt;

        // The primary domain's status and the count of available domains come from the stored
        // lookups, which are read and decoded only when something asks: a row on screen, or the
        // filter or sort that needs every idea's (see needAvailability()). Worked out on the main
        // thread, once per entry, from the idea as it is then; a saved idea gets a new entry.
        const QString &availability() const;
        int availableCount() const;
        // Whether availability() has been worked out: a value never asked for was never shown.
        bool hasAvailability() const { return m_availableCount >= 0; }

    private:
        void workOutAvailability() const;
        mutable QString m_availability;
        mutable int m_availableCount = -1;
    };
    using EntryPointer = std::shared_ptr<const Entry>;
    // The entries a list read, kept on its store for the next list made over it.
    class EntriesCache;
    // Hands the entries to the store's cache when they are up to date with it.
    void keepEntries();
    // Takes the store's cached entries when nothing changed since they were kept.
    bool takeKeptEntries();
    struct Row
    {
        EntryPointer entry;
        bool checking = false;
        bool selected = false;
        bool dividerBelow = false;

        friend bool operator==(const Row &a, const Row &b)
        {
            if (a.checking != b.checking || a.selected != b.selected || a.dividerBelow != b.dividerBelow)
                return false;
            if (a.entry == b.entry)
                return true;
            const auto &x = *a.entry;
            const auto &y = *b.entry;
            // A status no one has read (the old row's, never on screen) cannot be out of date.
            const bool sameAvailability = !x.hasAvailability() || x.availability() == y.availability();
            return x.id == y.id && x.domain == y.domain && x.label == y.label && x.archived == y.archived
                && x.favorite == y.favorite && sameAvailability
                && x.firstCollection == y.firstCollection && x.collectionName == y.collectionName
                && x.collectionMore == y.collectionMore && x.collectionsHelp == y.collectionsHelp
                && x.lastCheckedAt == y.lastCheckedAt;
        }
    };

    static EntryPointer entryOf(Idea *idea);
    void readStore();
    // Reads and decodes the stored lookups of every idea that has not had them read yet, in a
    // few queries and on all cores, before the filter or sort that looks at every idea's status.
    void needAvailability();
    // Redoes the entries of the given ideas; false when one of them is not among the entries.
    bool updateEntries(const QList<QPointer<Idea>> &ideas);
    void deriveTags();
    void updateEntry(Idea *idea);
    void parametersMoved();
    bool checking(qint64 id) const;
    QSet<qint64> checkingIds() const;

    QPointer<Navigation> m_navigation;
    QPointer<Monitor> m_monitor;
    QPointer<EntryOperations> m_operations;
    QPointer<CaptureModel> m_capture;
    QList<EntryPointer> m_entries; // every stored idea, newest first (ties by id)
    QList<Row> m_rows;
    // Every idea is read again at the next reload.
    bool m_stale = true;
    // Ideas saved in place since the last reload: only their entries are redone.
    QList<QPointer<Idea>> m_saved;
    // The settings the entries were worked out with (the domains follow the default extensions).
    quint64 m_entriesSettings = 0;

    IdeaFilter m_filter = IdeaFilter::active;
    IdeaSort m_sort = IdeaSort::newest;
    QString m_query;
    std::optional<QString> m_tag;
    FilterMenuModel *m_filterMenu = nullptr;
    qreal m_width = IdeasLayout::defaultWidth;
    qreal m_listWidth = IdeasLayout::defaultWidth;

    QStringList m_allTags;
    QString m_subtitle;
    EmptyKind m_emptyKind = EmptyKind::notEmpty;
    QPointer<Project> m_scope;
    QString m_scopeName;
};

Q_DECLARE_METATYPE(IdeaMenuEntry)
Q_DECLARE_METATYPE(IdeaMenuToggle)
