#pragma once

#include "Notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QImage>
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
    // A service answers its information call within the call time-out.
    QCoro::Task<bool> isAvailable() override;
    bool canOpenSettings() const override { return notificationSettingsCommand().has_value(); }

    // How long a call to the service may take before it counts as unanswered.
    void setCallTimeout(std::chrono::milliseconds timeout);

    // The application's icon name in the icon theme, as the install step puts it there.
    static const QString iconName;
    // True when the hicolor theme under the XDG data folders holds the application's icon.
    static bool iconIsInstalled();
    // The pixels sent instead of the icon name when the theme lacks it (a build run from its
    // tree). Unset: the application's window icon, when there is a GUI application.
    void setFallbackIcon(const QImage &image) { m_fallbackIcon = image; }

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

    // A click or a close the server reported for an id before its post learnt that id.
    struct Early
    {
        uint id;
        bool clicked; // false: closed
    };

    QDBusMessage notifyCall(const QString &title, const QString &body, const QStringList &actions) const;
    void onPosted(uint id, const Posted &posted);
    void noteEarly(uint id, bool clicked);
    void remember(uint id, const Posted &posted);

    QDBusConnection m_bus;
    QImage m_fallbackIcon;
    int m_callTimeoutMs = 10000;
    QHash<uint, Posted> m_posted;
    QList<uint> m_postedOrder; // oldest first
    int m_unansweredPosts = 0;
    QList<Early> m_early;
};
