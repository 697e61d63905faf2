#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <chrono>
#include <functional>
#include <memory>

class AppState;
class QAction;
class QMenu;
class QSystemTrayIcon;
class QTimer;

// The tray icon: the application's place on the desktop's panel while no window is open. It is
// there exactly while the setting "showInMenuBar" is on and the desktop has a tray (a
// StatusNotifierItem host, or an XEmbed system tray); turning the setting off removes it at
// once, turning it on brings it back. A desktop without a tray leaves the application running
// without one; a tray that appears later (a panel that starts after the application at login)
// is noticed by asking again every few seconds while the icon is wanted (Qt settles whether
// a StatusNotifierItem host is there once per process; an XEmbed tray is looked for afresh).
//
// Clicking the icon asks for the tray window (windowRequested, with the icon's place on screen
// when the desktop tells it). Its context menu offers the same commands as that window, for
// desktops that only show menus: "Open Quillomere" (the main window), "Quick Capture", "Check
// everything now" and "Quit".
//
// The picture is drawn here rather than loaded: two rounded bars leaning right, in black for a
// light desktop and in white for a dark one, at every device pixel ratio of the screens.
//
// Main thread only; needs a QApplication (the tray lives in Qt Widgets).
class TrayController : public QObject
{
    Q_OBJECT
public:
    struct Environment
    {
        // Whether the desktop shows tray icons now. None: QSystemTrayIcon::isSystemTrayAvailable.
        std::function<bool()> trayAvailable{};
        // Ends the application. None: QCoreApplication::quit.
        std::function<void()> quit{};
        // How often a wanted icon asks again for a tray that was not there.
        std::chrono::milliseconds retryInterval{10000};
    };

    // The picture's size in device-independent pixels.
    static constexpr int iconSize = 18;

    // `state` must outlive the controller.
    TrayController(AppState *state, Environment environment, QObject *parent = nullptr);
    ~TrayController() override;

    // Whether the icon is on the desktop's tray.
    bool isPresent() const;
    // Picture and menu: made on first presence.
    QSystemTrayIcon *trayIcon() const { return m_icon.get(); }
    QMenu *menu() const { return m_menu.get(); }

    bool isDesktopDark() const { return m_dark; }
    // The desktop's colour scheme: the picture is drawn for it.
    void setDesktopDark(bool dark);

    // The icon's picture at `devicePixelRatio`: 18 by 18 device-independent pixels, transparent
    // around two opaque bars.
    static QImage iconImage(qreal devicePixelRatio, bool dark);

public slots:
    // Adds or removes the icon as the setting and the tray say now.
    void update();

signals:
    void presentChanged(bool present);
    // The icon was clicked: the tray window is wanted. `iconGeometry` is the icon's place on
    // screen, empty when the desktop does not tell.
    void windowRequested(const QRect &iconGeometry);

private:
    void ensureIcon();
    void paintIcon();
    bool trayAvailable() const;

    AppState *m_state;
    Environment m_environment;
    bool m_dark = false;
    bool m_present = false;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    QTimer *m_retry = nullptr;
};
