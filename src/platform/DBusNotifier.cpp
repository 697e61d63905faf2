#include "DBusNotifier.h"

#include <QCoroDBusPendingCall>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QProcess>
#include <QStandardPaths>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

const QString kAppName = QStringLiteral("Quillomere");
// Lets the server find the application's name and icon and group its notifications.
const QString kDesktopEntry = QStringLiteral("quillomere");
const QString kDefaultAction = QStringLiteral("default");

QDBusMessage notifyCall(const QString &title, const QString &body, const QStringList &actions)
{
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), kDesktopEntry);
    // The sound theme's name for an arriving message: the closest the protocol has
    // to "the default notification sound".
    hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call << kAppName << uint(0) << QString() << title << DBusNotifier::escapeMarkup(body) << actions
         << hints << int(-1);
    return call;
}

QString errorText(const QDBusMessage &reply)
{
    const QString message = reply.errorMessage();
    return message.isEmpty() ? reply.errorName() : message;
}

} // namespace

DBusNotifier::DBusNotifier(QObject *parent)
    : DBusNotifier(QDBusConnection::sessionBus(), parent)
{
}

DBusNotifier::DBusNotifier(const QDBusConnection &bus, QObject *parent)
    : Notifier(parent)
    , m_bus(bus)
{
    // Naming the service makes the bus deliver only signals sent by the current owner
    // of the well-known name, so another client cannot fake a click.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

void DBusNotifier::setCallTimeout(std::chrono::milliseconds timeout)
{
    m_callTimeoutMs = int(timeout.count());
}

QString DBusNotifier::escapeMarkup(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    escaped.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    escaped.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return escaped;
}

void DBusNotifier::post(const QString &title, const QString &body, const QString &domain,
                        EventSource source)
{
    // The label is shown by servers that draw actions as buttons.
    const QStringList actions{kDefaultAction, QStringLiteral("Open")};
    const QDBusPendingCall call = m_bus.asyncCall(notifyCall(title, body, actions), m_callTimeoutMs);
    auto *watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, domain, source](QDBusPendingCallWatcher *finished) {
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isValid())
                    remember(reply.value(), Posted{domain, source});
                finished->deleteLater();
            });
}

QCoro::Task<Notifier::TestResult> DBusNotifier::sendTest()
{
    // Only locals after the first suspension: the notifier may be gone when the
    // bus answers.
    const QDBusConnection bus = m_bus;
    const int timeout = m_callTimeoutMs;

    const QDBusPendingCall infoCall = bus.asyncCall(
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetServerInformation")),
        timeout);
    const QDBusMessage info = co_await infoCall;
    if (info.type() != QDBusMessage::ReplyMessage) {
        co_return TestResult{
            false,
            QStringLiteral("Notifications are turned off for Quillomere in your desktop's notification settings."),
            true};
    }

    // The test notification carries no action: nothing is routed when it is clicked.
    const QDBusPendingCall notify = bus.asyncCall(
        notifyCall(QStringLiteral("Quillomere notifications are on"),
                   QStringLiteral("You'll hear from us when something changes."), QStringList()),
        timeout);
    const QDBusMessage sent = co_await notify;
    if (sent.type() != QDBusMessage::ReplyMessage) {
        co_return TestResult{false, QStringLiteral("The desktop refused the notification: ") + errorText(sent),
                             true};
    }
    co_return TestResult{true, QStringLiteral("Sent. If nothing appeared, check Do Not Disturb."), false};
}

std::optional<DBusNotifier::Command> DBusNotifier::notificationSettingsCommand()
{
    struct Candidate
    {
        const char *program;
        const char *argument;
    };
    const Candidate gnome{"gnome-control-center", "notifications"};
    const Candidate kde{"systemsettings", "kcm_notifications"};

    // With both installed, the running desktop's own tool comes first.
    const bool onKde = qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QLatin1String("KDE"), Qt::CaseInsensitive);
    const Candidate order[] = {onKde ? kde : gnome, onKde ? gnome : kde};
    for (const Candidate &candidate : order) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(candidate.program));
        if (!path.isEmpty())
            return Command{path, {QString::fromLatin1(candidate.argument)}};
    }
    return std::nullopt;
}

void DBusNotifier::openSettings()
{
    if (const auto command = notificationSettingsCommand())
        QProcess::startDetached(command->program, command->arguments);
}

void DBusNotifier::onActionInvoked(uint id, const QString &actionKey)
{
    if (actionKey != kDefaultAction)
        return;
    const auto it = m_posted.constFind(id);
    if (it == m_posted.constEnd())
        return;
    Q_EMIT notificationClicked(it->domain, it->source);
}

void DBusNotifier::remember(uint id, const Posted &posted)
{
    if (m_posted.contains(id))
        m_postedOrder.removeOne(id); // the server reused an id
    m_posted.insert(id, posted);
    m_postedOrder.append(id);
    while (m_postedOrder.size() > maxRemembered)
        m_posted.remove(m_postedOrder.takeFirst());
}

void DBusNotifier::onNotificationClosed(uint id, uint)
{
    if (m_posted.remove(id))
        m_postedOrder.removeOne(id);
}
