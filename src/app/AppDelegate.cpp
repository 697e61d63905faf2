/*
 * Wires the launched application together and then keeps it in line with the settings. The hot key
 * and appearance are applied once at launch, and again on each settings change, whichever setting
 * it was, so both steps compare with the present state before acting. Notification clicks are
 * packed into a map and routed to the navigation. Factories in the environment can replace the
 * default hot key and updater.
 */
#include "AppDelegate.h"

#include "AppState.h"
#include "EditingEndFilter.h"
#include "GlobalHotKey.h"
#include "Monitor.h"
#include "Notifier.h"
#include "Settings.h"
#include "Theme.h"
#include "Updater.h"

#include <QCoreApplication>

AppDelegate::AppDelegate(AppState *state, Environment environment, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_environment(std::move(environment))
{
}

AppDelegate::~AppDelegate()
{
    // The members are destroyed before the QObject base would drop this connection, so it is cut
    // first.
    disconnect(m_settingsConnection);
    // The application object may already be gone at this point, and then there is nothing to
    // remove the filter from.
    if (m_editingEndFilter && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(m_editingEndFilter);
}

void AppDelegate::finishLaunching()
{
    // Notifications carry no permission request here: the desktop's service shows whatever it
    // is sent, and whether one runs is found out when the first notification goes out.
    if (m_environment.notifier) {
        connect(m_environment.notifier, &Notifier::notificationClicked, this,
                [this](const QString &domain, EventSource source) {
                    routeNotificationResponse({{QStringLiteral("domain"), domain},
                                               {QStringLiteral("source"), toText(source)}});
                });
    }

    if (m_state && m_state->monitor())
        m_state->monitor()->start();

    m_updater = m_environment.makeUpdater ? m_environment.makeUpdater() : std::make_unique<Updater>();
    emit updaterChanged();

    applyHotKeySetting();
    applyAppearance();

    // The last condition keeps a repeated call from installing a second filter.
    if (m_environment.endEditingOnClickOutside && QCoreApplication::instance() && !m_editingEndFilter) {
        m_editingEndFilter = new EditingEndFilter(this);
        QCoreApplication::instance()->installEventFilter(m_editingEndFilter);
    }

    // A repeated call replaces the connection; otherwise each change would be applied twice.
    disconnect(m_settingsConnection);
    m_settingsConnection = connect(Settings::instance(), &Settings::changed, this, [this] {
        applyHotKeySetting();
        applyAppearance();
    });
}

void AppDelegate::applyHotKeySetting()
{
    if (!Settings::instance()->boolean(SettingsKey::quickCaptureHotKey)) {
        // Destroying the hot key ungrabs it.
        m_hotKey.reset();
        return;
    }
    // Making a new hot key on an unrelated change would release the grab and take it again.
    if (m_hotKey)
        return;
    m_hotKey = m_environment.makeHotKey ? m_environment.makeHotKey() : std::make_unique<GlobalHotKey>();
    // A factory may return null. No hot key is held then, and the next settings change tries
    // again.
    if (m_hotKey)
        connect(m_hotKey.get(), &GlobalHotKey::activated, this, &AppDelegate::quickCaptureToggleRequested);
}

void AppDelegate::applyAppearance()
{
    const QString text = Settings::instance()->string(SettingsKey::appearance);
    Appearance target = Appearance::followSystem;
    if (text == toText(AppAppearance::light))
        target = Appearance::light;
    else if (text == toText(AppAppearance::dark))
        target = Appearance::dark;
    const AppAppearance theme = target == Appearance::light ? AppAppearance::light
        : target == Appearance::dark                       ? AppAppearance::dark
                                                           : AppAppearance::system;
    // The Theme compares too: an equal appearance changes nothing there.
    Theme::instance()->setAppearance(toText(theme));
    // The member starts as followSystem, so a first run with that setting emits nothing, although
    // the Theme has been set above.
    if (target == m_appearance)
        return;
    m_appearance = target;
    emit appearanceChanged();
}

void AppDelegate::routeNotificationResponse(const QVariantMap &userInfo)
{
    const QVariant domain = userInfo.value(QStringLiteral("domain"));
    if (domain.typeId() != QMetaType::QString || !m_state)
        return;
    const QVariant source = userInfo.value(QStringLiteral("source"));
    // A source that is not a text becomes an empty one, so the click is still routed; only a bad
    // domain stops it.
    const QString sourceText = source.typeId() == QMetaType::QString ? source.toString() : QString();
    m_state->navigation()->showMainWindow();
    m_state->navigation()->openFromNotification(domain.toString(), eventSourceFromRaw(sourceText));
}
