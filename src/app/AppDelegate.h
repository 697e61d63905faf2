#pragma once

#include "EventKind.h"
#include "Updater.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <functional>
#include <memory>

class AppState;
class EditingEndFilter;
class GlobalHotKey;
class Notifier;

// Completes start-up once the windows exist, and afterwards keeps the global hot key and the
// appearance in step with the settings and routes clicked notifications.
//
// Main thread only; one per process, living as long as the application.
class AppDelegate : public QObject
{
    Q_OBJECT
    // What the windows should look like: following the desktop, or explicitly light or dark.
    Q_PROPERTY(Appearance appearance READ appearance NOTIFY appearanceChanged)
    Q_PROPERTY(Updater *updater READ updater NOTIFY updaterChanged)

public:
    enum class Appearance { followSystem, light, dark };
    Q_ENUM(Appearance)

    struct Environment
    {
        // Posts the monitor's notifications; its clicks are routed. May be null.
        Notifier *notifier = nullptr;
        // Makes the global hot key while "quickCaptureHotKey" is on. None: a GlobalHotKey.
        std::function<std::unique_ptr<GlobalHotKey>()> makeHotKey{};
        // Makes the updater. None: an Updater without an update engine.
        std::function<std::unique_ptr<Updater>()> makeUpdater{};
        // Whether a click outside the text being edited ends the editing.
        bool endEditingOnClickOutside = true;
    };

    AppDelegate(AppState *state, Environment environment, QObject *parent = nullptr);
    ~AppDelegate() override;

    // The launch sequence, in this order: clicked notifications routed, the monitor started,
    // the updater made, the hot-key and appearance settings applied, the click-outside filter
    // installed, and the settings watched so that both settings are applied again on change.
    void finishLaunching();

    // Present exactly while "quickCaptureHotKey" is on; an unrelated change keeps the same one.
    void applyHotKeySetting();
    // "light" and "dark" are explicit; any other text follows the desktop. The interface kit's
    // Theme takes the result.
    void applyAppearance();
    // A clicked notification's user data: "domain" (a text, or the click is ignored) and
    // "source" ("watch", "portfolio", "idea"; anything else counts as system).
    void routeNotificationResponse(const QVariantMap &userInfo);

    GlobalHotKey *hotKey() const { return m_hotKey.get(); }
    Updater *updater() const { return m_updater.get(); }
    Appearance appearance() const { return m_appearance; }
    EditingEndFilter *editingEndFilter() const { return m_editingEndFilter; }

signals:
    // The hot key was pressed: the Quick Capture panel shows or hides.
    void quickCaptureToggleRequested();
    void appearanceChanged();
    void updaterChanged();

private:
    QPointer<AppState> m_state;
    Environment m_environment;
    std::unique_ptr<GlobalHotKey> m_hotKey;
    std::unique_ptr<Updater> m_updater;
    Appearance m_appearance = Appearance::followSystem;
    EditingEndFilter *m_editingEndFilter = nullptr;
    QMetaObject::Connection m_settingsConnection;
};
