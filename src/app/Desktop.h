#pragma once

#include <QString>
#include <QUrl>

// What the application state asks of the desktop: windows, the clipboard and the browser.
// The application uses the Qt implementations below; tests hand in recording fakes, so nothing
// they do reaches a real window, clipboard or browser.

class WindowController
{
public:
    virtual ~WindowController() = default;
    // Brings the first top-level window whose identifier begins with `prefix` to the front and
    // gives it the keyboard; false when there is no such window.
    virtual bool frontWindow(const QString &prefix) = 0;
    // Makes the application the active one.
    virtual void activateApplication() = 0;
};

class Clipboard
{
public:
    virtual ~Clipboard() = default;
    // Replaces whatever the clipboard held with exactly this text.
    virtual void setText(const QString &text) = 0;
};

class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // Hands the address to the user's browser; the answer is not awaited.
    virtual void open(const QUrl &url) = 0;
};

// Windows are the top-level QWindows; a window's identifier is its objectName.
class QtWindowController final : public WindowController
{
public:
    bool frontWindow(const QString &prefix) override;
    void activateApplication() override;
};

class QtClipboard final : public Clipboard
{
public:
    void setText(const QString &text) override;
};

class QtUrlOpener final : public UrlOpener
{
public:
    void open(const QUrl &url) override;
};
