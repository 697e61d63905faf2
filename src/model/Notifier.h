#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

#include "EventKind.h"

// The one place the application talks to the desktop's notification service.
// The monitor posts through it, the settings window and the first-run tour test
// and open the desktop's settings through it; tests substitute a recording fake.
class Notifier : public QObject
{
    Q_OBJECT
public:
    struct TestResult
    {
        bool succeeded = false;
        QString message;
        // The user has to act in the desktop's notification settings; the caller
        // then offers openSettings(). True on every path where succeeded is false.
        bool needsSystemSettings = false;
    };

    using QObject::QObject;

    // Hands a notification to the desktop and returns at once; a refused or
    // failed delivery is not reported.
    virtual void post(const QString &title, const QString &body, const QString &domain,
                      EventSource source) = 0;

    // Checks that notifications can be shown and sends a test notification.
    // Every outcome is a result; it never fails.
    virtual QCoro::Task<TestResult> sendTest() = 0;

    // Opens the desktop's notification settings when a known settings tool is
    // installed; otherwise does nothing.
    virtual void openSettings() = 0;

    // Whether notifications reach the user now. Desktops ask for no permission: they are on
    // while a notification service answers. Without a service of its own, a notifier has
    // none to ask.
    virtual QCoro::Task<bool> isAvailable() { co_return false; }

    // Whether openSettings() has a settings tool to open.
    virtual bool canOpenSettings() const { return false; }

Q_SIGNALS:
    // The user clicked a notification posted by this object.
    void notificationClicked(const QString &domain, EventSource source);
};
