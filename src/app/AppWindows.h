#pragma once

#include "Desktop.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickWindow;

// The application's real windows and the one QML engine they live in: the main window
// ("main"), the welcome window ("welcome") and the settings window ("settings"), each made
// from its QML component in the Quillomere.Main module when it is opened and destroyed when
// the user closes it, so a reopened window starts afresh.
//
// It is the WindowController of the application state: fronting a window finds it among the
// open ones, and the state's open-window action opens one here.
//
// The main window opens where the user last left it (WindowPlacement). When the user closes
// the last window, the process stays only while something else can bring a window back (the
// tray icon, the global hot key); otherwise it quits, so no invisible process is left behind.
//
// Main thread only; one per process.
class AppWindows : public QObject, public WindowController
{
    Q_OBJECT
public:
    static const QString mainId;     // "main"
    static const QString welcomeId;  // "welcome"
    static const QString settingsId; // "settings"
    static const QString geometryKey; // "mainWindowGeometry"

    struct Environment
    {
        // Whether a window can still be brought back with none open. None: never.
        std::function<bool()> canComeBack{};
        // Ends the application. None: QCoreApplication::quit.
        std::function<void()> quit{};
    };

    explicit AppWindows(Environment environment, QObject *parent = nullptr);
    ~AppWindows() override;

    // The engine every window is made in; the QML modules of the application are importable.
    QQmlEngine *engine() const;
    // The window made by this object while it exists, by this process's instance.
    static AppWindows *instance();

    // Opens the window with this identifier, or fronts it when it is open; null for an unknown
    // identifier or a component that does not load (its errors go to the log).
    QQuickWindow *openWindow(const QString &id);
    QQuickWindow *window(const QString &id) const;
    // At launch: the main window once onboarding is complete, the welcome window before.
    void openLaunchWindows();
    // The user closed a window: what is left decides whether the application goes on.
    void applyQuitRule();

    bool frontWindow(const QString &prefix) override;
    void activateApplication() override;

signals:
    void windowOpened(const QString &id, QQuickWindow *window);
    void windowClosed(const QString &id);

private:
    void placeMainWindow(QQuickWindow *window);
    void saveMainWindowPlace(QQuickWindow *window);
    void closed(const QString &id);

    Environment m_environment;
    std::unique_ptr<QQmlEngine> m_engine;
    QHash<QString, QPointer<QQuickWindow>> m_windows;
};
