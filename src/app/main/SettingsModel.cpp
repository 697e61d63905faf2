/*
 * Gives the settings window values to bind to and writes the user's choices straight to the
 * settings store. A write to the store does not touch the model's own state: the store's changed
 * signal comes back to the handler set up in the constructor, which moves the revision and tells
 * the bindings to read again. The login item, the test result and the notification status are not
 * in that store, so the model keeps them in members with signals of their own. The monitor,
 * notifier, updater and hot key may each be absent, and the methods that use them check for that
 * first. Answers from the notifier arrive later, through coroutines.
 */
#include "main/SettingsModel.h"

#include "AppState.h"
#include "Clock.h"
#include "EventKind.h"
#include "GlobalHotKey.h"
#include "Monitor.h"
#include "Settings.h"
#include "common/TimeText.h"
#include "common/Toasts.h"

#include <QCoroTask>
#include <QJSEngine>
#include <QQmlEngine>

#include <algorithm>

namespace {
// Owns nothing: the constructor sets it, the destructor clears it, and create() hands it to QML.
SettingsModel *sharedModel = nullptr;

// Only joins the text and checks nothing, so callers must first make sure that the text names a
// known kind.
QString notifyKey(const QString &kindRaw)
{
    return QStringLiteral("notify.") + kindRaw;
}
} // namespace

const QString SettingsModel::loginItemFailurePrefix = QStringLiteral("Couldn't update the login item: ");
// Runs parallel to intervalOptions(): the hours at an index belong to the label at the same index,
// so the two change together. The ascending order also matters, because intervalIndex() settles
// ties in favour of the later entry.
const QList<int> SettingsModel::intervalHours{1, 3, 6, 12, 24};

SettingsModel::SettingsModel(Environment environment, QObject *parent)
    : QObject(parent)
    , m_environment(std::move(environment))
{
    sharedModel = this;
    // The first reading is stored without a signal; later ones go through refreshLaunchAtLogin()
    // or setLaunchAtLogin().
    m_launchAtLogin = autostart().isEnabled();

    // The revision moves before the signal goes out, so a binding that reads it in response
    // already sees the new number.
    connect(Settings::instance(), &Settings::changed, this, [this](const QString &key) {
        ++m_revision;
        emit changed();
        if (key == SettingsKey::quickCaptureHotKey)
            followHotKey();
    });
    // No settings signal has come yet, so a hot key that already exists is picked up here.
    followHotKey();

    // Both the state and its monitor may be null. Then nothing is connected, and checking() keeps
    // answering false.
    if (Monitor *monitor = m_environment.state ? m_environment.state->monitor() : nullptr) {
        connect(monitor, &Monitor::inFlightChanged, this, &SettingsModel::checkingChanged);
        connect(monitor, &Monitor::lastSweepChanged, this, &SettingsModel::lastSweepChanged);
    }
    if (Updater *updater = m_environment.updater)
        connect(updater, &Updater::lastUpdateCheckChanged, this, &SettingsModel::updateCheckTextChanged);
}

SettingsModel::~SettingsModel()
{
    // A model made later may have taken the pointer over, and it must stay shared when this one
    // goes.
    if (sharedModel == this)
        sharedModel = nullptr;
}

SettingsModel *SettingsModel::shared()
{
    return sharedModel;
}

SettingsModel *SettingsModel::create(QQmlEngine *qmlEngine, QJSEngine *engine)
{
    if (sharedModel) {
        // Without this the JavaScript engine could take ownership of the returned object and
        // delete it while the application still uses it.
        engine->setObjectOwnership(sharedModel, QJSEngine::CppOwnership);
        return sharedModel;
    }
    // A program that made none still gets the settings, over no state: the monitor's rows stay
    // empty and "Check Now" does nothing. The engine owns it.
    auto *model = new SettingsModel(Environment{}, qmlEngine);
    // The engine deletes the model as its QObject parent; this mark only keeps the garbage
    // collector away from it. The constructor has also made it the shared model.
    engine->setObjectOwnership(model, QJSEngine::CppOwnership);
    return model;
}

// Makes the default login item on first use and keeps it in the environment, so later calls reach
// the same object. The constructor is already a caller, so m_environment has to be initialised
// before its body runs.
Autostart &SettingsModel::autostart()
{
    if (!m_environment.autostart)
        m_environment.autostart = std::make_shared<Autostart>();
    return *m_environment.autostart;
}

// Tries a real Boolean first, then text, then the registered default. Text is trimmed and
// lowercased, so " True " and "1" read as on, while "yes" falls through to the default.
bool SettingsModel::boolean(const QString &key) const
{
    // A value that is no Boolean reads as the default.
    const QVariant value = Settings::instance()->value(key);
    // The type is tested first because QVariant::toBool() turns nearly any non-empty text into
    // true, "yes" and "off" included.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return defaultSettings().value(key).toBool();
}

void SettingsModel::setBoolean(const QString &key, bool on)
{
    Settings::instance()->setValue(key, on);
}

// ------------------------------------------------------------------------- general

QStringList SettingsModel::appearanceOptions()
{
    return {QStringLiteral("System"), QStringLiteral("Light"), QStringLiteral("Dark")};
}

// Gives the position in allAppearances(), so appearanceOptions() has to list its labels in that
// same order. Stored text that names no appearance counts as system.
int SettingsModel::appearanceIndex() const
{
    const auto appearance = appAppearanceFromText(Settings::instance()->string(SettingsKey::appearance));
    return int(allAppearances().indexOf(appearance.value_or(AppAppearance::system)));
}

void SettingsModel::setAppearanceIndex(int index)
{
    const QList<AppAppearance> all = allAppearances();
    // An index outside the list, such as the -1 of a combo box with nothing chosen, leaves the
    // stored setting alone.
    if (index < 0 || index >= all.size())
        return;
    Settings::instance()->setValue(SettingsKey::appearance, toText(all.at(index)));
}

bool SettingsModel::showInMenuBar() const
{
    return boolean(SettingsKey::showInMenuBar);
}

void SettingsModel::setShowInMenuBar(bool on)
{
    setBoolean(SettingsKey::showInMenuBar, on);
}

bool SettingsModel::quickCaptureHotKey() const
{
    return boolean(SettingsKey::quickCaptureHotKey);
}

void SettingsModel::setQuickCaptureHotKey(bool on)
{
    setBoolean(SettingsKey::quickCaptureHotKey, on);
}

QString SettingsModel::hotKeyTitle()
{
    return QStringLiteral("Quick Capture shortcut Ctrl+Alt+D");
}

// Moves the registeredChanged connection from the hot key watched so far to the one the
// application holds now, which may be none.
void SettingsModel::followHotKey()
{
    // The application makes a new hot key object whenever the setting is turned on.
    GlobalHotKey *current = m_environment.hotKey ? m_environment.hotKey() : nullptr;
    // m_hotKey turns null when its object is destroyed, so a new hot key counts as different even
    // if it was created at the old address.
    if (current != m_hotKey.data()) {
        disconnect(m_hotKeyConnection);
        m_hotKey = current;
        if (current)
            m_hotKeyConnection =
                connect(current, &GlobalHotKey::registeredChanged, this, &SettingsModel::hotKeyNoteChanged);
    }
    // Sent even when the object is the same, because the note also depends on whether the setting
    // is on.
    emit hotKeyNoteChanged();
}

QString SettingsModel::hotKeyNote() const
{
    if (!m_hotKey || !quickCaptureHotKey() || m_hotKey->isRegistered())
        return {};
    return m_hotKey->unavailableReason();
}

void SettingsModel::refreshLaunchAtLogin()
{
    const bool enabled = autostart().isEnabled();
    if (enabled == m_launchAtLogin)
        return;
    m_launchAtLogin = enabled;
    emit launchAtLoginChanged();
}

void SettingsModel::setLaunchAtLogin(bool enabled)
{
    QString error;
    if (autostart().setEnabled(enabled, &error)) {
        // Success is taken at its word; only a refusal reads the login item back.
        m_launchAtLogin = enabled;
    } else {
        // The switch shows what the login item really is; it is not asked to change again.
        m_launchAtLogin = autostart().isEnabled();
        // The toast needs the application state. Without it, a failure shows only in the switch
        // going back.
        if (m_environment.state)
            m_environment.state->toasts()->showToast(loginItemFailurePrefix + error, QStringLiteral("error"),
                                                     ToastTint::systemOrange);
    }
    // Always: the switch the user moved follows the outcome.
    emit launchAtLoginChanged();
}

// ------------------------------------------------------------------------- monitoring

QStringList SettingsModel::intervalOptions()
{
    return {QStringLiteral("Every hour"), QStringLiteral("Every 3 hours"), QStringLiteral("Every 6 hours"),
            QStringLiteral("Every 12 hours"), QStringLiteral("Once a day")};
}

// Text that is no number, zero and negative numbers all give the default. A positive number
// outside the offered options, such as 5, is returned unchanged.
int SettingsModel::checkIntervalHours() const
{
    bool ok = false;
    const int hours = Settings::instance()->value(SettingsKey::checkIntervalHours).toInt(&ok);
    return ok && hours > 0 ? hours : defaultSettings().value(SettingsKey::checkIntervalHours).toInt();
}

int SettingsModel::intervalIndex() const
{
    // A value of no option shows as the nearest one, the longer of two as near.
    const int hours = checkIntervalHours();
    int best = 0;
    // For 9 hours, both 6 and 12 are 3 away; "<=" lets the later one win, so index 3 is returned.
    // For 48 hours the nearest is 24, index 4.
    for (int i = 1; i < intervalHours.size(); ++i) {
        if (std::abs(intervalHours.at(i) - hours) <= std::abs(intervalHours.at(best) - hours))
            best = i;
    }
    return best;
}

void SettingsModel::setIntervalIndex(int index)
{
    if (index < 0 || index >= intervalHours.size())
        return;
    Settings::instance()->setValue(SettingsKey::checkIntervalHours, intervalHours.at(index));
}

// The one table of day counts: days() and setDays() take their ranges from it. Its order counts
// too, since monitoringDays() shows the first three rows and lifecycleDays() the rest; a row added
// at the wrong place changes group.
QList<DaySetting> SettingsModel::daySettings()
{
    const QVariantMap defaults = defaultSettings();
    auto make = [&defaults](const QString &key, const char *title, const char *icon, int minimum, int maximum) {
        return DaySetting{key, QString::fromUtf8(title), QString::fromLatin1(icon), minimum, maximum,
                          defaults.value(key).toInt()};
    };
    return {
        make(SettingsKey::approachingDays, "Approaching availability", "hourglass", 1, 90),
        make(SettingsKey::renewalWarningDays, "Renewal warning", "calendar", 1, 180),
        make(SettingsKey::sslWarningDays, "SSL warning", "lock", 1, 90),
        make(SettingsKey::graceDays, "Grace period", "clock", 0, 90),
        make(SettingsKey::redemptionDays, "Redemption period", "timer", 0, 60),
        make(SettingsKey::pendingDeleteDays, "Pending delete", "trash", 0, 30),
    };
}

QVariantList SettingsModel::monitoringDays()
{
    QVariantList list;
    for (const DaySetting &setting : daySettings().mid(0, 3))
        list.append(QVariant::fromValue(setting));
    return list;
}

QVariantList SettingsModel::lifecycleDays()
{
    QVariantList list;
    for (const DaySetting &setting : daySettings().mid(3))
        list.append(QVariant::fromValue(setting));
    return list;
}

// A key outside the table has no range and reads as 0. For approachingDays, whose range is 1 to
// 90, a stored 200 reads as 90 while the store keeps 200.
int SettingsModel::days(const QString &key) const
{
    const QList<DaySetting> all = daySettings();
    const auto it = std::find_if(all.begin(), all.end(), [&key](const DaySetting &s) { return s.key == key; });
    if (it == all.end())
        return 0;
    bool ok = false;
    const int value = Settings::instance()->value(key).toInt(&ok);
    return ok ? std::clamp(value, it->minimum, it->maximum) : it->defaultValue;
}

void SettingsModel::setDays(const QString &key, int value)
{
    const QList<DaySetting> all = daySettings();
    const auto it = std::find_if(all.begin(), all.end(), [&key](const DaySetting &s) { return s.key == key; });
    // Only keys in the table are written, so this cannot reach other settings. For
    // renewalWarningDays, a value of 500 is stored as 180.
    if (it == all.end())
        return;
    Settings::instance()->setValue(key, std::clamp(value, it->minimum, it->maximum));
}

QString SettingsModel::daysText(int days)
{
    return QString::number(days) + QStringLiteral(" days");
}

bool SettingsModel::checking() const
{
    const Monitor *monitor = m_environment.state ? m_environment.state->monitor() : nullptr;
    return monitor && !monitor->inFlight().isEmpty();
}

QString SettingsModel::checkButtonText() const
{
    return checking() ? QStringLiteral("Checking\u2026") : QStringLiteral("Check Now");
}

QString SettingsModel::lastSweepText() const
{
    const Monitor *monitor = m_environment.state ? m_environment.state->monitor() : nullptr;
    // No state, no monitor and no finished sweep all share this text.
    if (!monitor || !monitor->lastSweep().isValid())
        return QStringLiteral("Waiting for the first check");
    return QStringLiteral("Last full check ") + TimeText::relativeWide(monitor->lastSweep(), Clock::now());
}

void SettingsModel::checkNow()
{
    // The button can be pressed again before its binding has followed, so the running check is
    // tested here as well.
    if (checking() || !m_environment.state)
        return;
    m_environment.state->operations()->refreshEverything();
}

// ------------------------------------------------------------------------- notifications

bool SettingsModel::notifyDesktop() const
{
    // The desktop switch is stored under the notifyMacOS key; the setter has to use the same one.
    return boolean(SettingsKey::notifyMacOS);
}

void SettingsModel::setNotifyDesktop(bool on)
{
    setBoolean(SettingsKey::notifyMacOS, on);
}

bool SettingsModel::notifyInApp() const
{
    return boolean(SettingsKey::notifyInApp);
}

void SettingsModel::setNotifyInApp(bool on)
{
    setBoolean(SettingsKey::notifyInApp, on);
}

QVariantList SettingsModel::notifyKinds()
{
    QVariantList list;
    for (EventKind kind : notificationKinds())
        list.append(QVariant::fromValue(NotifyKindSetting{toText(kind), SettingsKey::notify(kind), eventKindTitle(kind)}));
    return list;
}

// Text that names no event kind reads as off, without looking in the store.
bool SettingsModel::notifies(const QString &kindRaw) const
{
    if (!eventKindFromText(kindRaw))
        return false;
    return boolean(notifyKey(kindRaw));
}

void SettingsModel::setNotifies(const QString &kindRaw, bool on)
{
    // Unknown text is dropped here, so no stray "notify." key gets into the store.
    if (!eventKindFromText(kindRaw))
        return;
    setBoolean(notifyKey(kindRaw), on);
}

// The answer arrives through a coroutine tied to this object, so the callback does not run once
// the model is destroyed. Until then the previous result stays visible.
void SettingsModel::sendTestNotification()
{
    if (!m_environment.notifier) {
        // The result is filled in on the spot, so a press without a notifier still gives the user
        // a message.
        m_testResult = Notifier::TestResult{false, QStringLiteral("No notification service is connected."), false};
        emit testResultChanged();
        return;
    }
    // Each press runs on its own; whichever answers last is what stays shown.
    QCoro::connect(m_environment.notifier->sendTest(), this, [this](const Notifier::TestResult &result) {
        m_testResult = result;
        emit testResultChanged();
    });
}

bool SettingsModel::canOpenNotificationSettings() const
{
    return m_environment.notifier && m_environment.notifier->canOpenSettings();
}

bool SettingsModel::offersNotificationSettings() const
{
    // No test yet, a result that does not point to the system settings, or a desktop without such
    // a tool each keep the offer hidden.
    return m_testResult && m_testResult->needsSystemSettings && canOpenNotificationSettings();
}

void SettingsModel::openNotificationSettings()
{
    if (m_environment.notifier)
        m_environment.notifier->openSettings();
}

void SettingsModel::refreshNotificationStatus()
{
    if (!m_environment.notifier) {
        m_notificationStatus = NotificationStatus::Unavailable;
        emit notificationStatusChanged();
        return;
    }
    QCoro::connect(m_environment.notifier->isAvailable(), this, [this](bool available) {
        const NotificationStatus status = available ? NotificationStatus::On : NotificationStatus::Unavailable;
        // The status starts as Unknown, which neither answer equals, so the first answer is
        // announced; later ones are only when they differ.
        if (status == m_notificationStatus)
            return;
        m_notificationStatus = status;
        emit notificationStatusChanged();
    });
}

// ------------------------------------------------------------------------- updates

QString SettingsModel::updateCheckText() const
{
    // A default QDateTime is invalid, so having no updater and never having checked lead to the
    // same text.
    const QDateTime last = m_environment.updater ? m_environment.updater->lastUpdateCheck() : QDateTime();
    if (!last.isValid())
        return QStringLiteral("Not checked yet");
    return QStringLiteral("Last checked ") + TimeText::relativeWide(last, Clock::now());
}

QString SettingsModel::updatesFooter() const
{
    if (m_environment.updater)
        return m_environment.updater->statusText();
    return QStringLiteral("Automatic updates are off in development builds.");
}

QString SettingsModel::versionText()
{
    return Updater::versionText();
}
