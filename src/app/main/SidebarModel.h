#pragma once

#include "common/LiveListModel.h"
#include "common/ProjectListModel.h"
#include "Project.h"
#include "common/SidebarSection.h"

#include <QAbstractListModel>
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class Navigation;
class EntryOperations;

// What a section row of the sidebar shows beside its title: a count, or none.
struct SidebarCount
{
    QString text;                          // empty: no count
    QString tone = QStringLiteral("secondary"); // "secondary", "green" (" free") or "orange" (" !")

    friend bool operator==(const SidebarCount &, const SidebarCount &) = default;
};

// The counts and the banner of the sidebar, from the live store:
// - ideas: the non-archived ideas;
// - watchlist: N released domains as N + " free" in green, else the number of watched domains;
// - portfolio: N owned domains with at least one issue as N + " !" in orange, else the number
//   of owned domains;
// a count of 0 shows none. The banner names the one released domain (" is available") or
// counts them (" watched domains are available").
struct SidebarFigures
{
    SidebarCount ideas;
    SidebarCount watchlist;
    SidebarCount portfolio;
    QString banner;

    friend bool operator==(const SidebarFigures &, const SidebarFigures &) = default;
};

// The four section rows, in sidebar order, with their counts and selection.
class SidebarSectionListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by SidebarModel")

public:
    enum Roles {
        SectionRole = Qt::UserRole + 1, // SidebarSections.SidebarSection
        TitleRole,
        IconRole,       // an icon key of the kit
        TintNameRole,   // the kit Theme colour of the section
        CountTextRole,  // "" for no count
        CountToneRole,  // "secondary", "green" or "orange"
        CountColorRole, // resolved for the kit's current appearance, opacity included
        SelectedRole,
    };
    Q_ENUM(Roles)

    explicit SidebarSectionListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setFigures(const SidebarFigures &figures);
    void setSelection(SidebarSection section, bool collectionSelected);
    void appearanceChanged();

private:
    static SidebarCount countOf(const SidebarFigures &figures, SidebarSection section);

    SidebarFigures m_figures;
    SidebarSection m_section = SidebarSection::capture;
    bool m_collectionSelected = false;
};

// The collection rows: every collection, oldest first, with its active idea count (always
// shown, also 0) and its dot colour.
class CollectionListModel : public ProjectListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by SidebarModel")

public:
    enum Roles {
        CountTextRole = FirstOwnRole,
        DotColorRole, // the bottom colour of the collection's gradient, for the current appearance
        SelectedRole,
    };
    Q_ENUM(Roles)

    CollectionListModel(ModelContext *context, Navigation *navigation, QObject *parent = nullptr);

protected:
    QVariant ownData(const Row &row, int role) const override;
    QHash<int, QByteArray> ownRoleNames() const override;

private:
    Navigation *m_navigation;
};

// The sidebar's view model: the section rows, the collection rows, the availability banner and
// the actions of the rows. Counts are derived again only when a saved change touches the model
// classes they come from (or a setting the portfolio's issues read), never while painting.
//
// Main thread only.
class SidebarModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by AppState")
    Q_PROPERTY(SidebarSectionListModel *sections READ sections CONSTANT)
    Q_PROPERTY(CollectionListModel *collections READ collections CONSTANT)
    // "" while no watched domain is released.
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY figuresChanged)
    Q_PROPERTY(bool hasBanner READ hasBanner NOTIFY figuresChanged)

public:
    SidebarModel(ModelContext *context, Navigation *navigation, EntryOperations *operations,
                 QObject *parent = nullptr);

    SidebarSectionListModel *sections() const { return m_sections; }
    CollectionListModel *collections() const { return m_collections; }
    SidebarFigures figures() const { return m_figures; }
    QString bannerText() const { return m_figures.banner; }
    bool hasBanner() const { return !m_figures.banner.isEmpty(); }

    // Derives the figures again from the store.
    Q_INVOKABLE void refresh();
    // The attention count reads the day (a renewal comes into the window, a registration
    // lapses): once the clock has moved into another day, the portfolio's count is derived
    // again. Runs on a timer of its own every 30 seconds.
    Q_INVOKABLE void followClock();

    // A section row: that section, never a collection.
    Q_INVOKABLE void selectSection(SidebarSections::SidebarSection section);
    // A collection row: the ideas section narrowed to it.
    Q_INVOKABLE void selectCollection(Project *project);
    // The banner: the watchlist, no collection, the main window in front.
    Q_INVOKABLE void openBanner();
    // The "+" button and "Edit Collection…": a fresh sheet request each time.
    Q_INVOKABLE void newCollection();
    Q_INVOKABLE void editCollection(Project *project);
    // "Delete Collection": at once, without confirmation; a selected one leaves Ideas selected.
    Q_INVOKABLE void deleteCollection(Project *project);

signals:
    void figuresChanged();

private:
    void rederive(ModelEntities entities);

    ModelContext *m_context;
    Navigation *m_navigation;
    EntryOperations *m_operations;
    SidebarSectionListModel *m_sections;
    CollectionListModel *m_collections;
    SidebarFigures m_figures;
    QDate m_derivedOn; // the user's day the portfolio's count was derived on
};
