/*
 * Carries out the desktop requests through Qt: windows are found by objectName among the
 * application's top-level windows, while text and addresses go straight to Qt's clipboard and
 * desktop services. No state is kept, so each call looks at the windows as they are then.
 */
#include "Desktop.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QWindow>

namespace {
QWindow *firstWindow(const QString &prefix)
{
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        // Every name starts with an empty prefix, so the first test is what keeps unnamed windows
        // out.
        if (!window->objectName().isEmpty() && window->objectName().startsWith(prefix))
            return window;
    }
    return nullptr;
}
} // namespace

bool QtWindowController::frontWindow(const QString &prefix)
{
    QWindow *window = firstWindow(prefix);
    if (!window)
        return false;
    if (window->windowState() & Qt::WindowMinimized)
        window->showNormal();
    else
        window->show();
    window->raise();
    window->requestActivate();
    return true;
}

void QtWindowController::activateApplication()
{
    // X11 and Wayland have no application-wide activation; the closest is giving the keyboard
    // to the window that was just fronted or opened.
    if (QGuiApplication::focusWindow())
        return;
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow *window : windows) {
        if (window->isVisible() && window->objectName().startsWith(QLatin1String("main"))) {
            window->requestActivate();
            return;
        }
    }
}

void QtClipboard::setText(const QString &text)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The mode is named so that the separate X11 selection, pasted with the middle button, stays
    // untouched.
    clipboard->clear(QClipboard::Clipboard);
    clipboard->setText(text, QClipboard::Clipboard);
}

void QtUrlOpener::open(const QUrl &url)
{
    QDesktopServices::openUrl(url);
}
