#pragma once

#include "Notifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QStringList>

#include <chrono>
#include <optional>

// Notifier over the freedesktop notification service (org.freedesktop.Notifications)
// on the session bus.
//
// The service has no permission model: notifications count as allowed when a
// service answers on the bus. It does not hand user data back on a click either,
// so the domain and source of every posted notification are kept here, by the id
// the service returned, until the service reports the notification closed.
// Clicks are therefore only routed for notifications posted by this process.
class DBusNotifier : public Notifier
{
    Q_OBJECT
public:
    explicit DBusNotifier(QObject *parent = nullptr);
    explicit DBusNotifier(const QDBusConnection &bus, QObject *parent = nullptr);

    void post(const QString &title, const QString &body, const QString &domain,
              EventSource source) override;
    QCoro::Task<TestResult> sendTest() override;
    void openSettings() override;

    // How long a call to the service may take before it counts as unanswered.
    void setCallTimeout(std::chrono::milliseconds timeout);

    struct Command
    {
        QString program; // absolute path of an installed executable
        QStringList arguments;
    };
    // The desktop's notification settings tool, chosen from a fixed list by what is
    // installed on PATH and by the running desktop; none when no known tool exists.
    static std::optional<Command> notificationSettingsCommand();

    // Bodies go to servers that may read a subset of HTML, and they carry texts
    // from registries and websites.
    static QString escapeMarkup(const QString &text);

    // How many posted notifications are remembered for routing clicks. Servers that never
    // report a notification closed would otherwise grow the map for the life of the process;
    // past the limit the oldest is forgotten (its click then does nothing).
    static constexpr qsizetype maxRemembered = 256;
    qsizetype rememberedCount() const { return m_posted.size(); }

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &actionKey);
    void onNotificationClosed(uint id, uint reason);

private:
    struct Posted
    {
        QString domain;
        EventSource source;
    };

    QDBusConnection m_bus;
    int m_callTimeoutMs = 10000;
    void remember(uint id, const Posted &posted);

    QHash<uint, Posted> m_posted;
    QList<uint> m_postedOrder; // oldest first
};
