#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// Stands in for the desktop's notification daemon, on its own bus connection so
// that every call really travels through dbus-daemon.
class FakeNotificationServer : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call
    {
        QString appName;
        uint replacesId;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout;
        uint id;
    };
    QList<Call> calls;
    QString refusal;    // when set, Notify answers with this error message
    // When set ("click" or "close"), the notification is clicked or closed before Notify
    // answers with its id: the signal goes out on the bus ahead of the reply.
    QString beforeReply;
    bool silent = false; // when set, nothing is ever answered

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        if (silent) {
            setDelayedReply(true);
            return 0;
        }
        if (!refusal.isEmpty()) {
            sendErrorReply(QDBusError::AccessDenied, refusal);
            return 0;
        }
        const uint id = m_nextId++;
        calls.append(Call{appName, replacesId, appIcon, summary, body, actions, hints, timeout, id});
        if (!beforeReply.isEmpty()) {
            setDelayedReply(true);
            const QDBusMessage reply = message().createReply(id);
            if (beforeReply == QLatin1String("click"))
                Q_EMIT ActionInvoked(id, QStringLiteral("default"));
            else
                Q_EMIT NotificationClosed(id, 2);
            connection().send(reply);
        }
        return id;
    }

    QString GetServerInformation(QString &vendor, QString &version, QString &specVersion)
    {
        if (silent) {
            setDelayedReply(true);
            return {};
        }
        vendor = QStringLiteral("Test");
        version = QStringLiteral("1.0");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("fake-notifications");
    }

    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("body-markup"), QStringLiteral("actions")}; }

    void CloseNotification(uint id) { Q_EMIT NotificationClosed(id, 3); }

Q_SIGNALS:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    uint m_nextId = 41;
};
