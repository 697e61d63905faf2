/*
 * Fakes for the window, clipboard and link interfaces that append each request to a public list,
 * in call order, and leave the real desktop alone.
 */
#pragma once

#include "Desktop.h"

#include <QList>
#include <QStringList>
#include <QUrl>

// Records what the application asks of the desktop.
class FakeWindows : public WindowController
{
public:
    bool hasMainWindow = false;
    QStringList calls; // "front:<prefix>" and "activate", in order

    bool frontWindow(const QString &prefix) override
    {
        calls.append(QStringLiteral("front:") + prefix);
        // The prefix is tested against "main": "ma" matches, "main-2" does not, and nothing does
        // until hasMainWindow is set.
        return hasMainWindow && QStringLiteral("main").startsWith(prefix);
    }
    void activateApplication() override { calls.append(QStringLiteral("activate")); }
};

class FakeClipboard : public Clipboard
{
public:
    QStringList texts;
    void setText(const QString &text) override { texts.append(text); }
};

class FakeUrlOpener : public UrlOpener
{
public:
    QList<QUrl> opened;
    void open(const QUrl &url) override { opened.append(url); }
};
