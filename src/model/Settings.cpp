#include "Settings.h"

#include "EnumText.h"

#include "DomainName.h"

#include <QCoreApplication>
#include <QReadLocker>
#include <QSettings>
#include <QWriteLocker>

#include <memory>

namespace {
const QString organisation = QStringLiteral("Quillomere");
const QString application = QStringLiteral("Quillomere");
} // namespace

Settings::Settings() = default;

Settings *Settings::instance()
{
    static Settings *const settings = [] {
        auto *s = new Settings;
        if (auto *app = QCoreApplication::instance())
            s->moveToThread(app->thread());
        return s;
    }();
    return settings;
}

namespace {
// A fresh QSettings for every access: QSettings re-reads its file when it changed on disk,
// so no value is served from a copy of our own.
std::unique_ptr<QSettings> openStore(const QString &filePath)
{
    if (!filePath.isEmpty())
        return std::make_unique<QSettings>(filePath, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       organisation, application);
}
} // namespace

void Settings::registerDefaults(const QVariantMap &defaults)
{
    QWriteLocker locker(&m_lock);
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        m_defaults.insert(it.key(), it.value());
}

QVariantMap Settings::registeredDefaults() const
{
    QReadLocker locker(&m_lock);
    return m_defaults;
}

void Settings::replaceDefaults(const QVariantMap &defaults)
{
    QWriteLocker locker(&m_lock);
    m_defaults = defaults;
}

QVariant Settings::value(const QString &key) const
{
    QString path;
    QVariant fallback;
    {
        QReadLocker locker(&m_lock);
        path = m_filePath;
        fallback = m_defaults.value(key);
    }
    const auto store = openStore(path);
    if (store->contains(key))
        return store->value(key);
    return fallback;
}

bool Settings::contains(const QString &key) const
{
    QString path;
    {
        QReadLocker locker(&m_lock);
        if (m_defaults.contains(key))
            return true;
        path = m_filePath;
    }
    return openStore(path)->contains(key);
}

QString Settings::string(const QString &key) const
{
    const QVariant v = value(key);
    return v.canConvert<QString>() ? v.toString() : QString();
}

int Settings::integer(const QString &key) const
{
    bool ok = false;
    const int n = value(key).toInt(&ok);
    return ok ? n : 0;
}

bool Settings::boolean(const QString &key) const
{
    return value(key).toBool();
}

QStringList Settings::stringList(const QString &key) const
{
    const QVariant v = value(key);
    // The INI format gives back a one-element list as a plain string.
    if (v.typeId() == QMetaType::QString)
        return {v.toString()};
    return v.toStringList();
}

void Settings::setValue(const QString &key, const QVariant &value)
{
    QString path;
    {
        QReadLocker locker(&m_lock);
        path = m_filePath;
    }
    {
        const auto store = openStore(path);
        store->setValue(key, value);
        store->sync();
    }
    emit changed(key);
}

void Settings::remove(const QString &key)
{
    QString path;
    {
        QReadLocker locker(&m_lock);
        path = m_filePath;
    }
    {
        const auto store = openStore(path);
        store->remove(key);
        store->sync();
    }
    emit changed(key);
}

void Settings::useFile(const QString &path)
{
    QWriteLocker locker(&m_lock);
    m_filePath = path;
}

void Settings::resetToSystem()
{
    QWriteLocker locker(&m_lock);
    m_filePath.clear();
}

QString Settings::filePath() const
{
    QReadLocker locker(&m_lock);
    return m_filePath;
}

QString SettingsKey::notify(EventKind kind)
{
    return QStringLiteral("notify.") + toText(kind);
}

QVariantMap defaultSettings()
{
    QVariantMap defaults{
        {SettingsKey::defaultExtensions, QString::fromLatin1(defaultExtensionsText)},
        {SettingsKey::checkIntervalHours, 6},
        {SettingsKey::showInMenuBar, true},
        {SettingsKey::quickCaptureHotKey, true},
        {SettingsKey::notifyMacOS, true},
        {SettingsKey::notifyInApp, true},
        {SettingsKey::approachingDays, 14},
        {SettingsKey::renewalWarningDays, 30},
        {SettingsKey::sslWarningDays, 14},
        {SettingsKey::graceDays, 45},
        {SettingsKey::redemptionDays, 30},
        {SettingsKey::pendingDeleteDays, 5},
        {SettingsKey::appearance, toText(AppAppearance::system)},
    };
    for (EventKind kind : allEventKinds())
        defaults.insert(SettingsKey::notify(kind), kind != EventKind::info);
    return defaults;
}

void registerDefaultSettings()
{
    Settings::instance()->registerDefaults(defaultSettings());
}

QStringList defaultExtensions()
{
    const Settings *settings = Settings::instance();
    const QString text = settings->contains(SettingsKey::defaultExtensions)
        ? settings->string(SettingsKey::defaultExtensions)
        : QString::fromLatin1(defaultExtensionsText);
    const QStringList parsed = DomainName::parseExtensionList(text);
    if (parsed.isEmpty())
        return {QStringLiteral("com")};
    return parsed;
}

namespace {
const QList<std::pair<AppAppearance, QString>> &appearanceTexts()
{
    static const QList<std::pair<AppAppearance, QString>> texts = {
        {AppAppearance::system, QStringLiteral("system")},
        {AppAppearance::light, QStringLiteral("light")},
        {AppAppearance::dark, QStringLiteral("dark")},
    };
    return texts;
}
} // namespace

QList<AppAppearance> allAppearances()
{
    return enumValues(appearanceTexts());
}

QString toText(AppAppearance appearance)
{
    return enumText(appearanceTexts(), appearance);
}

std::optional<AppAppearance> appAppearanceFromText(const QString &text)
{
    return enumFromText(appearanceTexts(), text);
}
