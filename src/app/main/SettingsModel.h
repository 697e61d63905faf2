#pragma once

#include "Autostart.h"
#include "Notifier.h"
#include "Updater.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class AppState;
class GlobalHotKey;
class QJSEngine;
class QQmlEngine;

// One day count of the settings window: its key, label, icon, range and default.
struct DaySetting
{
    Q_GADGET
    QML_VALUE_TYPE(daySetting)
    Q_PROPERTY(QString key MEMBER key FINAL)
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(QString icon MEMBER icon FINAL)
    Q_PROPERTY(int minimum MEMBER minimum FINAL)
    Q_PROPERTY(int maximum MEMBER maximum FINAL)
    Q_PROPERTY(int defaultValue MEMBER defaultValue FINAL)
public:
    QString key;
    QString title;
    QString icon; // an icon key of the interface kit
    int minimum = 0;
    int maximum = 0;
    int defaultValue = 0;
    friend bool operator==(const DaySetting &, const DaySetting &) = default;
};

// One event kind's switch of "Notify me when".
struct NotifyKindSetting
{
    Q_GADGET
    QML_VALUE_TYPE(notifyKindSetting)
    Q_PROPERTY(QString kindRaw MEMBER kindRaw FINAL)
    Q_PROPERTY(QString key MEMBER key FINAL)
    Q_PROPERTY(QString title MEMBER title FINAL)
public:
    QString kindRaw;
    QString key; // "notify." + kindRaw
    QString title;
    friend bool operator==(const NotifyKindSetting &, const NotifyKindSetting &) = default;
};

// The settings window and the tour's setup page: every setting they show, read from the
// settings store with its registered default behind it, and written straight back. A stored
// value out of range or of the wrong type reads as the nearest value in range, or the
// default, and stays as it is until the user changes it. Next to the settings: the login
// item, the monitor's "Check Now", the test notification, the notification status and the
// updater's rows.
//
// For QML it is the singleton `SettingsModel`: the instance the application made, or, where
// none was made, one over no state (settings only).
//
// Main thread only.
class SettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // Moves on every settings write, wherever it came from: bindings that read it follow.
    Q_PROPERTY(int revision READ revision NOTIFY changed)

    Q_PROPERTY(QStringList appearanceOptions READ appearanceOptions CONSTANT)
    Q_PROPERTY(int appearanceIndex READ appearanceIndex WRITE setAppearanceIndex NOTIFY changed)
    Q_PROPERTY(bool showInMenuBar READ showInMenuBar WRITE setShowInMenuBar NOTIFY changed)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(bool quickCaptureHotKey READ quickCaptureHotKey WRITE setQuickCaptureHotKey NOTIFY changed)
    Q_PROPERTY(QString hotKeyTitle READ hotKeyTitle CONSTANT)
    // Why the shortcut does nothing although it is on; empty while it works or is off.
    Q_PROPERTY(QString hotKeyNote READ hotKeyNote NOTIFY hotKeyNoteChanged)

    Q_PROPERTY(QStringList intervalOptions READ intervalOptions CONSTANT)
    Q_PROPERTY(int intervalIndex READ intervalIndex WRITE setIntervalIndex NOTIFY changed)
    Q_PROPERTY(int checkIntervalHours READ checkIntervalHours NOTIFY changed)
    Q_PROPERTY(QVariantList monitoringDays READ monitoringDays CONSTANT)
    Q_PROPERTY(QVariantList lifecycleDays READ lifecycleDays CONSTANT)
    Q_PROPERTY(int approachingDays READ approachingDays WRITE setApproachingDays NOTIFY changed)
    Q_PROPERTY(int renewalWarningDays READ renewalWarningDays WRITE setRenewalWarningDays NOTIFY changed)
    Q_PROPERTY(int sslWarningDays READ sslWarningDays WRITE setSslWarningDays NOTIFY changed)
    Q_PROPERTY(int graceDays READ graceDays WRITE setGraceDays NOTIFY changed)
    Q_PROPERTY(int redemptionDays READ redemptionDays WRITE setRedemptionDays NOTIFY changed)
    Q_PROPERTY(int pendingDeleteDays READ pendingDeleteDays WRITE setPendingDeleteDays NOTIFY changed)

    // The monitor is checking something: "Check Now" reads "Checking…" and cannot be pressed.
    Q_PROPERTY(bool checking READ checking NOTIFY checkingChanged)
    Q_PROPERTY(QString checkButtonText READ checkButtonText NOTIFY checkingChanged)
    // "Waiting for the first check", or "Last full check " and how long ago, as of now.
    Q_PROPERTY(QString lastSweepText READ lastSweepText NOTIFY lastSweepChanged)

    Q_PROPERTY(bool notifyDesktop READ notifyDesktop WRITE setNotifyDesktop NOTIFY changed)
    Q_PROPERTY(bool notifyInApp READ notifyInApp WRITE setNotifyInApp NOTIFY changed)
    Q_PROPERTY(QVariantList notifyKinds READ notifyKinds CONSTANT)
    Q_PROPERTY(bool hasTestResult READ hasTestResult NOTIFY testResultChanged)
    Q_PROPERTY(bool testSucceeded READ testSucceeded NOTIFY testResultChanged)
    Q_PROPERTY(QString testMessage READ testMessage NOTIFY testResultChanged)
    // After a failed test, when the desktop has a notification settings tool to open.
    Q_PROPERTY(bool offersNotificationSettings READ offersNotificationSettings NOTIFY testResultChanged)
    Q_PROPERTY(bool canOpenNotificationSettings READ canOpenNotificationSettings CONSTANT)
    Q_PROPERTY(NotificationStatus notificationStatus READ notificationStatus NOTIFY notificationStatusChanged)

    Q_PROPERTY(Updater *updater READ updater CONSTANT)
    // "Not checked yet", or "Last checked " and how long ago.
    Q_PROPERTY(QString updateCheckText READ updateCheckText NOTIFY updateCheckTextChanged)
    // "Automatic updates are off in development builds." without an update key; else empty.
    Q_PROPERTY(QString updatesFooter READ updatesFooter CONSTANT)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)

public:
    enum class NotificationStatus { Unknown, On, Unavailable };
    Q_ENUM(NotificationStatus)

    static const QString loginItemFailurePrefix; // "Couldn't update the login item: "
    static const QList<int> intervalHours;       // 1, 3, 6, 12, 24

    struct Environment
    {
        AppState *state = nullptr; // the monitor, the operations and the toasts; none: those rows are inert
        Notifier *notifier = nullptr;
        Updater *updater = nullptr;
        // The login item. None: the user's autostart folder and this program.
        std::shared_ptr<Autostart> autostart{};
        // The hot key the application holds now, if any.
        std::function<GlobalHotKey *()> hotKey{};
    };

    explicit SettingsModel(Environment environment, QObject *parent = nullptr);
    ~SettingsModel() override;

    // The instance made last, while it exists.
    static SettingsModel *shared();
    static SettingsModel *create(QQmlEngine *, QJSEngine *engine);

    int revision() const { return m_revision; }

    static QStringList appearanceOptions();
    int appearanceIndex() const;
    void setAppearanceIndex(int index);
    bool showInMenuBar() const;
    void setShowInMenuBar(bool on);
    bool quickCaptureHotKey() const;
    void setQuickCaptureHotKey(bool on);
    static QString hotKeyTitle();
    QString hotKeyNote() const;

    // Read from the login item when the model is made, when the settings open, and after a failed change.
    bool launchAtLogin() const { return m_launchAtLogin; }
    // Reads the login item again: the user may have changed it outside the application.
    Q_INVOKABLE void refreshLaunchAtLogin();
    // Writes or removes the login item. A refusal shows "Couldn't update the login item: "
    // and the reason as a toast and the switch takes the item's real state; nothing more is
    // asked of the login item.
    void setLaunchAtLogin(bool enabled);

    static QStringList intervalOptions();
    int intervalIndex() const;
    void setIntervalIndex(int index);
    int checkIntervalHours() const;

    static QList<DaySetting> daySettings();
    static QVariantList monitoringDays();
    static QVariantList lifecycleDays();
    // The stored count of days, clamped to its range; the default when none is readable.
    Q_INVOKABLE int days(const QString &key) const;
    // Stores the count clamped to its range.
    Q_INVOKABLE void setDays(const QString &key, int value);
    int approachingDays() const { return days(QStringLiteral("approachingDays")); }
    void setApproachingDays(int v) { setDays(QStringLiteral("approachingDays"), v); }
    int renewalWarningDays() const { return days(QStringLiteral("renewalWarningDays")); }
    void setRenewalWarningDays(int v) { setDays(QStringLiteral("renewalWarningDays"), v); }
    int sslWarningDays() const { return days(QStringLiteral("sslWarningDays")); }
    void setSslWarningDays(int v) { setDays(QStringLiteral("sslWarningDays"), v); }
    int graceDays() const { return days(QStringLiteral("graceDays")); }
    void setGraceDays(int v) { setDays(QStringLiteral("graceDays"), v); }
    int redemptionDays() const { return days(QStringLiteral("redemptionDays")); }
    void setRedemptionDays(int v) { setDays(QStringLiteral("redemptionDays"), v); }
    int pendingDeleteDays() const { return days(QStringLiteral("pendingDeleteDays")); }
    void setPendingDeleteDays(int v) { setDays(QStringLiteral("pendingDeleteDays"), v); }
    // " days" after the count.
    Q_INVOKABLE static QString daysText(int days);

    bool checking() const;
    QString checkButtonText() const;
    QString lastSweepText() const;
    // A forced sweep of everything; returns at once. Nothing while a check is under way.
    Q_INVOKABLE void checkNow();

    bool notifyDesktop() const;
    void setNotifyDesktop(bool on);
    bool notifyInApp() const;
    void setNotifyInApp(bool on);
    static QVariantList notifyKinds();
    Q_INVOKABLE bool notifies(const QString &kindRaw) const;
    Q_INVOKABLE void setNotifies(const QString &kindRaw, bool on);

    // Sends a test notification; its result replaces the one shown when it arrives.
    Q_INVOKABLE void sendTestNotification();
    bool hasTestResult() const { return m_testResult.has_value(); }
    bool testSucceeded() const { return m_testResult && m_testResult->succeeded; }
    QString testMessage() const { return m_testResult ? m_testResult->message : QString(); }
    bool offersNotificationSettings() const;
    bool canOpenNotificationSettings() const;
    Q_INVOKABLE void openNotificationSettings();
    NotificationStatus notificationStatus() const { return m_notificationStatus; }
    // Asks the notification service whether it answers; the status follows.
    Q_INVOKABLE void refreshNotificationStatus();

    Updater *updater() const { return m_environment.updater; }
    QString updateCheckText() const;
    QString updatesFooter() const;
    static QString versionText();

signals:
    void changed();
    void launchAtLoginChanged();
    void hotKeyNoteChanged();
    void checkingChanged();
    void lastSweepChanged();
    void testResultChanged();
    void notificationStatusChanged();
    void updateCheckTextChanged();

private:
    bool boolean(const QString &key) const;
    void setBoolean(const QString &key, bool on);
    void followHotKey();
    Autostart &autostart();

    Environment m_environment;
    int m_revision = 0;
    bool m_launchAtLogin = false;
    std::optional<Notifier::TestResult> m_testResult;
    NotificationStatus m_notificationStatus = NotificationStatus::Unknown;
    QPointer<GlobalHotKey> m_hotKey;
    QMetaObject::Connection m_hotKeyConnection;
};
