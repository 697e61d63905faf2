#pragma once

#include "common/LiveListModel.h"
#include "common/SidebarSection.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class EntryOperations;
class Monitor;
class Navigation;
class UrlOpener;

// One figure of the tray window's row of four tiles.
struct MenuBarTile
{
    Q_GADGET
    QML_VALUE_TYPE(menuBarTile)
    Q_PROPERTY(QString label MEMBER label FINAL)
    Q_PROPERTY(int figure MEMBER figure FINAL)
    // The figure in the locale's digits and grouping: "1,000".
    Q_PROPERTY(QString figureText READ figureText FINAL)
    Q_PROPERTY(QString icon MEMBER icon FINAL)
    // The kit Theme colour of the icon and of the tile's wash.
    Q_PROPERTY(QString colorName MEMBER colorName FINAL)

public:
    QString label;
    int figure = 0;
    QString icon;
    QString colorName;

    QString figureText() const { return QLocale().toString(figure); }

    friend bool operator==(const MenuBarTile &, const MenuBarTile &) = default;
};

// An owned renewal or a watched domain's registry expiry inside the warning window.
struct MenuBarExpiration
{
    QString domain;
    int days = 0; // calendar days from today; negative once passed
    bool owned = false;

    friend bool operator==(const MenuBarExpiration &, const MenuBarExpiration &) = default;
};

// The digest of what needs the user, as the tray window shows it: the monitor's status line,
// four tiles and the rows of up to four sections ("Available domains", "Becoming available",
// "Upcoming expirations", "Requires attention"). The rows are this model's rows, in section
// order; with none, the window is quiet.
//
// Everything is derived afresh from the store whenever watched or owned domains or ideas change,
// when a setting changes (the warning window, and the domains an idea counts) and when the day
// turns; nothing is written. Days are calendar days from an injectable today in the user's time
// zone.
//
// A row's click sets the section first, then the navigation path or the selection, then fronts
// the main window (opening it when it is closed), so the main window opens on exactly that
// domain.
//
// Main thread only.
class MenuBarDigest : public LiveListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the tray window over the application's state")
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY tilesChanged)
    // The title of the first section shown; empty when quiet.
    Q_PROPERTY(QString firstSection READ firstSection NOTIFY firstSectionChanged)

public:
    // Rows of a section beyond the first: the rest are counted by the tiles only.
    static constexpr int sectionRowLimit = 5;
    // Watched domains expected to become available within this many days.
    static constexpr int becomingAvailableDays = 30;
    static const QString quietText; // "All quiet. Nothing needs you right now."
    // The product's web page as the tray window's footer opens it: with "?ref=menubar".
    static const QUrl productPageUrl;

    enum class Target { watchlist, ideas, portfolio };

    struct Environment
    {
        ModelContext *context = nullptr;
        Navigation *navigation = nullptr;   // null: rows lead nowhere
        EntryOperations *operations = nullptr; // null: captures save nothing
        Monitor *monitor = nullptr;         // null: the status reads "Monitoring"
        UrlOpener *urlOpener = nullptr;     // null: the product page does not open
        // Today in the user's time zone. None: from Clock.
        std::function<QDate()> today{};
        // "renewalWarningDays". None: read from the settings on every derivation.
        std::function<int()> warningDays{};
    };

    enum Roles {
        SectionRole = Qt::UserRole + 1, // the section's title, "Available domains", ...
        IconRole,      // an icon key of the kit
        ColorNameRole, // the kit Theme colour of the icon
        TitleRole,
        TrailingRole,
        DomainRole,    // empty for the idea row
    };
    Q_ENUM(Roles)

    struct Row
    {
        QString key;
        QString section;
        QString icon;
        QString colorName;
        QString title;
        QString trailing;
        QString domain;
        Target target = Target::watchlist;

        friend bool operator==(const Row &, const Row &) = default;
    };

    explicit MenuBarDigest(const Environment &environment, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString status() const;
    QVariantList tiles() const;
    QList<MenuBarTile> tileList() const { return m_tiles; }
    QString firstSection() const { return m_rows.isEmpty() ? QString() : m_rows.first().section; }
    Row row(int index) const { return m_rows.value(index); }

    // The five derived values, as of the last derivation.
    QStringList availableWatched() const { return m_availableWatched; }
    QStringList becomingAvailable() const { return m_becomingAvailable; }
    QList<MenuBarExpiration> upcomingExpirations() const { return m_upcomingExpirations; }
    QStringList needsAttention() const { return m_needsAttention; }
    int availableIdeaCount() const { return m_availableIdeaCount; }

    // A row's click: the main window on that row's place.
    Q_INVOKABLE void open(int row);
    // The capture field's Return and "Save": saves `text` (untrimmed) as an idea, quietly. True
    // when the field should empty: an idea was saved or found. Text that is only spaces saves
    // nothing; text the save refuses stays for the user to mend, and the reason is the toast.
    Q_INVOKABLE bool submitCapture(const QString &text);
    // "Check everything now": a forced sweep; returns at once.
    Q_INVOKABLE void checkEverything();
    // The footer's "Open Quillomere": the product's page in the browser.
    Q_INVOKABLE void openProductPage();

    // The rules on their own, for tests.
    // "Checking…" while anything is checked, "Monitoring" until a sweep has ended, else
    // "Updated " and the time since it ended.
    static QString statusText(bool checking, const QDateTime &lastSweep, const QDateTime &now);
    // "Expired" below 0, else "12d".
    static QString expirationTrailing(int days);
    // "Any day" without a day count or below 1, else "~12d".
    static QString becomingTrailing(std::optional<int> days);
    // "1 idea domain", "3 idea domains"
    static QString ideaRowTitle(int count);
    // Spaces and tabs trimmed, line breaks kept.
    static QString trimmedCapture(const QString &text);

signals:
    void statusChanged();
    void tilesChanged();
    void firstSectionChanged();

protected:
    void reload() override;

private:
    QDate today() const;
    int daysFrom(const QDate &today, const QDateTime &date) const;

    Environment m_env;
    QPointer<Monitor> m_monitor;
    QDate m_derivedOn;
    QList<Row> m_rows;
    QList<MenuBarTile> m_tiles;
    QStringList m_availableWatched;
    QStringList m_becomingAvailable;
    QList<MenuBarExpiration> m_upcomingExpirations;
    QStringList m_needsAttention;
    int m_availableIdeaCount = 0;
};
