/*
 * Keeps stored settings in an in-memory hash layered over a map of defaults, both behind one
 * read-write lock. The typed getters go through value(), which needs the write lock only while
 * nothing is loaded. Writes change the hash and the QSettings object together, raise the
 * generation and emit changed() once the lock is released. The free functions at the end supply
 * the defaults, an extension list cached against the generation, and the appearance texts.
 */
#include "Settings.h"

#include "EnumText.h"

#include "DomainName.h"

#include <QCoreApplication>
#include <QMutex>
#include <QReadLocker>
#include <QSettings>
#include <QWriteLocker>

#include <memory>

namespace {
// These two names decide where QSettings looks; changing either would leave the user's existing
// values behind.
const QString organisation = QStringLiteral("Quillomere");
const QString application = QStringLiteral("Quillomere");
} // namespace

Settings::Settings() = default;
Settings::~Settings() = default;

Settings *Settings::instance()
{
    // Built once even when threads race here, and never deleted, so it stays usable during static
    // destruction.
    static Settings *const settings = [] {
        auto *s = new Settings;
        // The first caller may be a worker thread; without an application object the instance
        // stays in the thread that created it.
        if (auto *app = QCoreApplication::instance())
            s->moveToThread(app->thread());
        return s;
    }();
    return settings;
}

void Settings::loadLocked() const
{
    // Callers test m_loaded under the read lock, then let go of it, so another thread may have
    // finished the load meanwhile.
    if (m_loaded)
        return;
    if (!m_filePath.isEmpty())
        m_store = std::make_unique<QSettings>(m_filePath, QSettings::IniFormat);
    else
        m_store = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, organisation, application);
    // The first read may come from a worker thread; the store object belongs with us all the same.
    m_store->moveToThread(thread());
    m_values.clear();
    const QStringList keys = m_store->allKeys();
    for (const QString &key : keys)
        m_values.insert(key, m_store->value(key));
    m_loaded = true;
}

// Needs the write lock. An empty path selects the user's settings. Nothing is opened here: the
// next access loads the new source. Registered defaults stay, and changed() is not emitted, so
// only the generation reveals the switch.
void Settings::switchFileLocked(const QString &path)
{
    m_filePath = path;
    m_store.reset();
    m_values.clear();
    m_loaded = false;
    m_generation.fetch_add(1, std::memory_order_release);
}

void Settings::registerDefaults(const QVariantMap &defaults)
{
    QWriteLocker locker(&m_lock);
    // A key registered earlier takes the new default; keys absent from the argument keep theirs.
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        m_defaults.insert(it.key(), it.value());
    m_generation.fetch_add(1, std::memory_order_release);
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
    m_generation.fetch_add(1, std::memory_order_release);
}

QVariant Settings::value(const QString &key) const
{
    {
        // The inner scope ends the read lock before the write lock is requested; QReadWriteLock
        // cannot upgrade, so holding both would deadlock.
        QReadLocker locker(&m_lock);
        if (m_loaded) {
            const auto it = m_values.constFind(key);
            return it != m_values.cend() ? *it : m_defaults.value(key);
        }
    }
    QWriteLocker locker(&m_lock);
    loadLocked();
    const auto it = m_values.constFind(key);
    return it != m_values.cend() ? *it : m_defaults.value(key);
}

bool Settings::contains(const QString &key) const
{
    {
        QReadLocker locker(&m_lock);
        if (m_loaded)
            return m_values.contains(key) || m_defaults.contains(key);
    }
    QWriteLocker locker(&m_lock);
    loadLocked();
    return m_values.contains(key) || m_defaults.contains(key);
}

QString Settings::string(const QString &key) const
{
    const QVariant v = value(key);
    return v.canConvert<QString>() ? v.toString() : QString();
}

// A stored value that is not a number gives 0, not the registered default: "abc" under graceDays
// reads as 0 rather than 45.
int Settings::integer(const QString &key) const
{
    bool ok = false;
    const int n = value(key).toInt(&ok);
    return ok ? n : 0;
}

bool Settings::boolean(const QString &key) const
{
    // INI values come back as text; QVariant takes "false", "0" and the empty string as false and
    // other text as true.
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
    {
        QWriteLocker locker(&m_lock);
        // Also creates m_store, which is null until the first load and after a change of file.
        loadLocked();
        m_values.insert(key, value);
        m_store->setValue(key, value);
        m_store->sync();
        m_generation.fetch_add(1, std::memory_order_release);
    }
    // Emitted outside the lock, because a directly connected slot may read a setting and would
    // otherwise deadlock.
    emit changed(key);
}

void Settings::remove(const QString &key)
{
    {
        QWriteLocker locker(&m_lock);
        loadLocked();
        // From here reads of the key fall back to its registered default, if it has one.
        m_values.remove(key);
        m_store->remove(key);
        m_store->sync();
        m_generation.fetch_add(1, std::memory_order_release);
    }
    emit changed(key);
}

quint64 Settings::generation() const
{
    return m_generation.load(std::memory_order_acquire);
}

void Settings::useFile(const QString &path)
{
    QWriteLocker locker(&m_lock);
    switchFileLocked(path);
}

void Settings::resetToSystem()
{
    QWriteLocker locker(&m_lock);
    switchFileLocked(QString());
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
    // Every event kind gets a switch, on for all but info.
    for (EventKind kind : allEventKinds())
        defaults.insert(SettingsKey::notify(kind), kind != EventKind::info);
    return defaults;
}

void registerDefaultSettings()
{
    Settings::instance()->registerDefaults(defaultSettings());
}

namespace {
QStringList parsedDefaultExtensions(const Settings *settings)
{
    // If the key is neither stored nor registered, string() would give an empty text, so the
    // built-in list stands in.
    const QString text = settings->contains(SettingsKey::defaultExtensions)
        ? settings->string(SettingsKey::defaultExtensions)
        : QString::fromLatin1(defaultExtensionsText);
    const QStringList parsed = DomainName::parseExtensionList(text);
    if (parsed.isEmpty())
        return {QStringLiteral("com")};
    return parsed;
}
} // namespace

QStringList defaultExtensions()
{
    // Every idea row asks for the list, often several times; it is parsed again only after a
    // settings change.
    static QMutex mutex;
    static std::optional<quint64> parsedAt;
    static QStringList parsed;
    const Settings *settings = Settings::instance();
    // Taken before parsing. If a write lands in between, the newer list is kept under the older
    // number and the next call parses again; read afterwards, the number could mark a stale list
    // as current.
    const quint64 generation = settings->generation();
    QMutexLocker locker(&mutex);
    // An empty parsedAt differs from every number, so the first call parses even at generation 0.
    if (parsedAt != generation) {
        parsed = parsedDefaultExtensions(settings);
        parsedAt = generation;
    }
    return parsed;
}

namespace {
// The single table behind the three functions below. The texts are what gets stored, so altering
// one would orphan saved choices, and a new case needs its row here.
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
