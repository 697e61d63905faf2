#pragma once

#include "DomainEvent.h"
#include "common/LiveListModel.h"

#include <QDateTime>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class Navigation;
class Toasts;

// The activity feed: the 100 newest alerts (events whose isAlert is set), newest first, and the
// unread dot. Mark All Read and Clear act on every alert, not only the rows listed; Clear takes
// events out of the feed and keeps them in the store. Both save at once, and a refused save
// shows "Couldn't save: " and the reason.
//
// Main thread only.
class ActivityModel : public LiveListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by AppState")
    // The red dot on the bell: at least one alert is unread. Not a count.
    Q_PROPERTY(bool hasUnread READ hasUnread NOTIFY hasUnreadChanged)
    // At least one alert is in the feed ("Clear" is enabled).
    Q_PROPERTY(bool hasAny READ hasAny NOTIFY hasAnyChanged)

public:
    static constexpr int listLimit = 100;

    enum Roles {
        EventRole = Qt::UserRole + 1, // the DomainEvent
        DomainRole,
        TitleRole,
        DetailRole,
        DateRole,
        DateTextRole, // the date relative to now, wide: "yesterday", "5 minutes ago"
        KindRole,     // the kind's text; one that names no kind reads "info"
        KindIconRole, // an icon key of the kit
        KindColorRole, // the kind's colour for the kit's current appearance
        SourceRole,   // "watch", "portfolio", "idea" or "system" (anything else)
        IsReadRole,
    };
    Q_ENUM(Roles)

    ActivityModel(ModelContext *context, Navigation *navigation, Toasts *toasts, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    bool hasUnread() const { return m_hasUnread; }
    bool hasAny() const { return !m_rows.isEmpty(); }

    Q_INVOKABLE DomainEvent *eventAt(int row) const;
    Q_INVOKABLE void markAllRead();
    Q_INVOKABLE void clearAll();
    // A row: marks it read, closes the popover and opens its domain.
    Q_INVOKABLE void open(int row);

signals:
    void hasUnreadChanged();
    void hasAnyChanged();

protected:
    void reload() override;

private:
    struct Row
    {
        QPointer<DomainEvent> event;
        qint64 id = 0;
        QString domain;
        QString title;
        QString detail;
        QDateTime date;
        QString kindRaw;
        QString sourceRaw;
        bool isRead = false;

        friend bool operator==(const Row &a, const Row &b)
        {
            return a.id == b.id && a.domain == b.domain && a.title == b.title && a.detail == b.detail
                && a.date == b.date && a.kindRaw == b.kindRaw && a.sourceRaw == b.sourceRaw && a.isRead == b.isRead;
        }
    };

    QList<DomainEvent *> allAlerts();

    Navigation *m_navigation;
    Toasts *m_toasts;
    QList<Row> m_rows;
    bool m_hasUnread = false;
};
