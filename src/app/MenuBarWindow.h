#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QQuickWindow>
#include <QRect>
#include <QSize>

#include <memory>

class AppState;
class MenuBarDigest;
class QQmlEngine;

// The tray window: the digest of what needs the user, opened by a click on the tray icon. A
// frameless window that stays above the others, made from MenuBarWindow.qml (Quillomere.Main)
// on its first showing and kept from then on, so a half-typed capture survives a click
// elsewhere. It opens at the tray icon when the desktop tells where that is, else at the
// top-right corner of the screen under the pointer, and takes the keyboard. Escape or the loss
// of focus hides it. What it shows is a digest of the state it is given, made with the window.
//
// Main thread only.
class MenuBarWindow : public QObject
{
    Q_OBJECT
public:
    static constexpr int width = 380;
    // Between the window and the icon or the screen's edge.
    static constexpr int gap = 6;

    // `engine` and `state` must outlive the window.
    MenuBarWindow(QQmlEngine *engine, AppState *state, QObject *parent = nullptr);
    ~MenuBarWindow() override;

    // Null until the first showing, or when the window's file did not load.
    QQuickWindow *window() const { return m_window; }
    bool isShown() const;

    // Where a window of `size` opens: below an icon in the top half of `screen`, above one in the
    // bottom half, centred on it and kept on the screen; with no icon (an empty rectangle), in
    // the top-right corner.
    static QPoint placement(const QRect &iconGeometry, const QSize &size, const QRect &screen);

public slots:
    void show(const QRect &iconGeometry = {});
    void hide();
    // A click on the icon: hides a shown window, else shows it.
    void toggle(const QRect &iconGeometry = {});

private:
    bool ensureWindow();
    void place();

    QQmlEngine *m_engine = nullptr;
    AppState *m_state = nullptr;
    // Made with the window and gone after it, as the window's bindings read it to the end.
    std::unique_ptr<MenuBarDigest> m_digest;
    QPointer<QQuickWindow> m_window;
    QRect m_iconGeometry;
    // Hidden on the loss of focus only once it has had it: a window manager slow to hand it
    // over must not close it at once.
    bool m_hadFocus = false;
    // A click on the icon of a shown window first takes its focus away, which hides it; the
    // click that follows must not show it again.
    QElapsedTimer m_hiddenByFocusLoss;
};
