/*
 * Keeps one dark flag from two inputs, the portal's colour scheme and the application palette. The
 * constructor decides from the palette alone, then start() subscribes to setting changes and sends
 * an asynchronous read. The read's reply, later setting signals and palette changes all end in
 * update(), which resolves the flag again and signals only when it flips.
 */
#include "SystemAppearance.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>

SystemAppearance::SystemAppearance(QObject *parent)
    : SystemAppearance(QDBusConnection::sessionBus(), QString::fromLatin1(portalService), parent)
{
}

SystemAppearance::SystemAppearance(const QDBusConnection &bus, const QString &service, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_service(service)
{
    m_dark = resolveDark(std::nullopt, QGuiApplication::palette());
    if (qApp)
        qApp->installEventFilter(this);
    start();
}

std::optional<SystemAppearance::ColorScheme> SystemAppearance::parseColorScheme(const QVariant &value)
{
    QVariant current = value;
    // Read() wraps the setting's variant in another variant; unwrap however deep it goes.
    for (int depth = 0; depth < 4; ++depth) {
        // Two nested variants around 1 take two passes, and the third breaks out with the number.
        // A value still wrapped after four passes fails the conversion below and gives nothing.
        if (current.metaType() == QMetaType::fromType<QDBusVariant>()) {
            current = current.value<QDBusVariant>().variant();
            continue;
        }
        if (current.metaType() == QMetaType::fromType<QDBusArgument>()) {
            const QDBusArgument argument = current.value<QDBusArgument>();
            if (argument.currentType() != QDBusArgument::VariantType)
                return std::nullopt;
            QDBusVariant inner;
            argument >> inner;
            current = inner.variant();
            continue;
        }
        break;
    }
    bool ok = false;
    const uint number = current.toUInt(&ok);
    // toUInt() would also accept the text "1", so strings are turned away by their type.
    if (!ok || current.metaType().id() == QMetaType::QString)
        return std::nullopt;
    switch (number) {
    case 0:
        return ColorScheme::NoPreference;
    case 1:
        return ColorScheme::PreferDark;
    case 2:
        return ColorScheme::PreferLight;
    default:
        return std::nullopt;
    }
}

bool SystemAppearance::isDarkPalette(const QPalette &palette)
{
    return palette.color(QPalette::Active, QPalette::Window).lightnessF() < 0.5;
}

bool SystemAppearance::resolveDark(std::optional<ColorScheme> scheme, const QPalette &palette)
{
    // An empty optional equals neither value, so a missing scheme and NoPreference both fall
    // through to the palette.
    if (scheme == ColorScheme::PreferDark)
        return true;
    if (scheme == ColorScheme::PreferLight)
        return false;
    return isDarkPalette(palette);
}

void SystemAppearance::start()
{
    if (!m_bus.isConnected())
        return;
    // Subscribed before the read is sent, so a change made while the reply is pending is not
    // missed.
    m_bus.connect(m_service, QString::fromLatin1(portalPath), QString::fromLatin1(settingsInterface),
                  QStringLiteral("SettingChanged"), this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(m_service, QString::fromLatin1(portalPath),
                                                       QString::fromLatin1(settingsInterface), QStringLiteral("Read"));
    read << QString::fromLatin1(appearanceNamespace) << QString::fromLatin1(colorSchemeKey);
    // The call gives up after 2000 ms and arrives as an error. Being a child of this object, the
    // watcher cannot outlive it.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(read, 2000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *call) {
        call->deleteLater();
        const QDBusPendingReply<QVariant> reply = *call;
        // No portal, or one without the setting: the palette keeps deciding.
        if (reply.isError())
            return;
        m_scheme = parseColorScheme(reply.value());
        update();
    });
}

void SystemAppearance::onSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value)
{
    if (nameSpace != QLatin1String(appearanceNamespace) || key != QLatin1String(colorSchemeKey))
        return;
    // An unknown value clears the stored scheme, which hands the decision back to the palette.
    m_scheme = parseColorScheme(value.variant());
    update();
}

bool SystemAppearance::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qApp && event->type() == QEvent::ApplicationPaletteChange)
        update();
    // The palette event is only observed here, not consumed, so the application still handles it.
    return QObject::eventFilter(watched, event);
}

void SystemAppearance::update()
{
    const bool dark = resolveDark(m_scheme, QGuiApplication::palette());
    if (dark == m_dark)
        return;
    m_dark = dark;
    emit darkChanged();
}
