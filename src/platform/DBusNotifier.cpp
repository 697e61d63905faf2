#include "DBusNotifier.h"

#include <QCoroDBusPendingCall>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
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
const QString kOpenAction = QStringLiteral("open");
constexpr int kFallbackIconSize = 64;
constexpr qsizetype kMaxEarlySignals = 32;

// The protocol's raw image: width, height, row stride, alpha, bits per sample, channels, bytes.
struct RawImage
{
    int width = 0;
    int height = 0;
    int rowStride = 0;
    bool hasAlpha = true;
    int bitsPerSample = 8;
    int channels = 4;
    QByteArray data;
};

QDBusArgument &operator<<(QDBusArgument &argument, const RawImage &image)
{
    argument.beginStructure();
    argument << image.width << image.height << image.rowStride << image.hasAlpha << image.bitsPerSample
             << image.channels << image.data;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, RawImage &image)
{
    argument.beginStructure();
    argument >> image.width >> image.height >> image.rowStride >> image.hasAlpha >> image.bitsPerSample
        >> image.channels >> image.data;
    argument.endStructure();
    return argument;
}

RawImage rawImage(const QImage &source)
{
    // Non-premultiplied RGBA bytes, row after row, as the protocol wants them.
    const QImage image = source.convertToFormat(QImage::Format_RGBA8888);
    RawImage raw;
    raw.width = image.width();
    raw.height = image.height();
    raw.rowStride = int(image.bytesPerLine());
    raw.data = QByteArray(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes()));
    return raw;
}

} // namespace

Q_DECLARE_METATYPE(RawImage)

namespace {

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
    qDBusRegisterMetaType<RawImage>();
    // Naming the service makes the bus deliver only signals sent by the current owner
    // of the well-known name, so another client cannot fake a click.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
}

const QString DBusNotifier::iconName = QStringLiteral("quillomere");

bool DBusNotifier::iconIsInstalled()
{
    const QString scalable = QStringLiteral("icons/hicolor/scalable/apps/%1.svg").arg(iconName);
    if (!QStandardPaths::locate(QStandardPaths::GenericDataLocation, scalable).isEmpty())
        return true;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const QString png = QStringLiteral("icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(iconName);
        if (!QStandardPaths::locate(QStandardPaths::GenericDataLocation, png).isEmpty())
            return true;
    }
    return false;
}

QDBusMessage DBusNotifier::notifyCall(const QString &title, const QString &body, const QStringList &actions) const
{
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), kDesktopEntry);
    // The sound theme's name for an arriving message: the closest the protocol has
    // to "the default notification sound".
    hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));

    // Servers draw the icon the theme gives for the name; a build run from its tree has none
    // installed, so it sends its icon's pixels instead.
    QString icon;
    if (iconIsInstalled()) {
        icon = iconName;
    } else {
        QImage image = m_fallbackIcon;
        if (image.isNull() && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            image = QGuiApplication::windowIcon().pixmap(kFallbackIconSize, kFallbackIconSize).toImage();
        if (!image.isNull())
            hints.insert(QStringLiteral("image-data"), QVariant::fromValue(rawImage(image)));
    }

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call << kAppName << uint(0) << icon << title << DBusNotifier::escapeMarkup(body) << actions << hints
         << int(-1);
    return call;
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
    // Servers differ in how a notification is acted on: some invoke the default action on a
    // click of the bubble, some only from a button, some (dunst) close the bubble on a click
    // and invoke from a menu or a shortcut. The default action and an "Open" button both lead
    // to the domain, so every server offers a way in.
    const QStringList actions{kDefaultAction, QStringLiteral("Open"), kOpenAction, QStringLiteral("Open")};
    const QDBusPendingCall call = m_bus.asyncCall(notifyCall(title, body, actions), m_callTimeoutMs);
    auto *watcher = new QDBusPendingCallWatcher(call, this);
    ++m_unansweredPosts;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, domain, source](QDBusPendingCallWatcher *finished) {
                const QDBusPendingReply<uint> reply = *finished;
                finished->deleteLater();
                --m_unansweredPosts;
                if (reply.isValid())
                    onPosted(reply.value(), Posted{domain, source});
                if (m_unansweredPosts == 0)
                    m_early.clear();
            });
}

void DBusNotifier::onPosted(uint id, const Posted &posted)
{
    // Qt may hand over the server's signals about a notification before the reply that told
    // its id, although the server sent them after: what came early is settled here, in order.
    bool closed = false;
    for (auto it = m_early.begin(); it != m_early.end();) {
        if (it->id != id) {
            ++it;
            continue;
        }
        if (it->clicked && !closed)
            Q_EMIT notificationClicked(posted.domain, posted.source);
        closed = closed || !it->clicked;
        it = m_early.erase(it);
    }
    if (!closed)
        remember(id, posted);
}

void DBusNotifier::noteEarly(uint id, bool clicked)
{
    // Only while a post waits for its id; signals about other programs' notifications pass by
    // too, so the list is kept short.
    if (m_unansweredPosts == 0)
        return;
    if (m_early.size() >= kMaxEarlySignals)
        m_early.removeFirst();
    m_early.append(Early{id, clicked});
}

QCoro::Task<Notifier::TestResult> DBusNotifier::sendTest()
{
    // Only locals after the first suspension: the notifier may be gone when the
    // bus answers.
    const QDBusConnection bus = m_bus;
    const int timeout = m_callTimeoutMs;
    const QDBusMessage testCall = notifyCall(QStringLiteral("Quillomere notifications are on"),
                                             QStringLiteral("You'll hear from us when something changes."),
                                             QStringList());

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
    const QDBusPendingCall notify = bus.asyncCall(testCall, timeout);
    const QDBusMessage sent = co_await notify;
    if (sent.type() != QDBusMessage::ReplyMessage) {
        co_return TestResult{false, QStringLiteral("The desktop refused the notification: ") + errorText(sent),
                             true};
    }
    co_return TestResult{true, QStringLiteral("Sent. If nothing appeared, check Do Not Disturb."), false};
}

QCoro::Task<bool> DBusNotifier::isAvailable()
{
    const QDBusConnection bus = m_bus;
    const QDBusPendingCall infoCall = bus.asyncCall(
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetServerInformation")),
        m_callTimeoutMs);
    const QDBusMessage info = co_await infoCall;
    co_return info.type() == QDBusMessage::ReplyMessage;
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
    if (actionKey != kDefaultAction && actionKey != kOpenAction)
        return;
    const auto it = m_posted.constFind(id);
    if (it == m_posted.constEnd()) {
        noteEarly(id, true);
        return;
    }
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
    else
        noteEarly(id, false);
}
