#pragma once

#include "EventKind.h"

#include <QHash>
#include <QObject>
#include <QReadWriteLock>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <atomic>
#include <memory>
#include <optional>

class QSettings;

// The user's settings: QSettings (organisation and application "Quillomere") with defaults
// registered in memory. The stored values are read from disk once, when the process first
// needs them, and kept in memory; every write goes to memory and through to disk at once and is
// announced by changed(). A read is a hash look-up, cheap enough for a list to ask for every row
// (a file-system walk per read made counting ten thousand ideas take seconds). A value written
// through this object takes effect at its next read anywhere; another process editing the file
// while we run is not seen. Reads fall back to the registered default and then to the type's
// empty value. Safe to read from any thread.
class Settings : public QObject
{
    Q_OBJECT
public:
    static Settings *instance();

    // Merges into the in-memory defaults. Writes nothing to storage and never changes a value
    // the user set.
    void registerDefaults(const QVariantMap &defaults);
    QVariantMap registeredDefaults() const;

    // The stored value, else the registered default, else an invalid QVariant.
    QVariant value(const QString &key) const;
    // True when a read finds a stored value or a registered default.
    bool contains(const QString &key) const;

    QString string(const QString &key) const;          // else ""
    int integer(const QString &key) const;             // else 0
    bool boolean(const QString &key) const;            // else false
    QStringList stringList(const QString &key) const;  // else []

    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);

    // Goes up by one at every write, removal, registration and change of file: a value derived
    // from settings can be kept until this moves.
    quint64 generation() const;

    // Test seams: keep the settings in a private INI file instead of the user's (loaded from
    // it at the next access), and replace the registered defaults wholesale. resetToSystem()
    // returns to the user's settings.
    void useFile(const QString &path);
    void resetToSystem();
    QString filePath() const; // empty while the user's settings are in use
    void replaceDefaults(const QVariantMap &defaults);

signals:
    void changed(const QString &key);

private:
    Settings();
    ~Settings() override;

    // Loads the stored values when they are not in memory yet. Called with the write lock held.
    void loadLocked() const;
    void switchFileLocked(const QString &path);

    mutable QReadWriteLock m_lock;
    QVariantMap m_defaults;
    QString m_filePath;
    mutable std::unique_ptr<QSettings> m_store;
    mutable QHash<QString, QVariant> m_values;
    mutable bool m_loaded = false;
    // Read without the lock: derived values ask for it at every sort comparison.
    std::atomic<quint64> m_generation{0};
};

// The registered setting keys.
namespace SettingsKey {
inline const QString defaultExtensions = QStringLiteral("defaultExtensions");
inline const QString checkIntervalHours = QStringLiteral("checkIntervalHours");
inline const QString showInMenuBar = QStringLiteral("showInMenuBar");
inline const QString quickCaptureHotKey = QStringLiteral("quickCaptureHotKey");
inline const QString notifyMacOS = QStringLiteral("notifyMacOS");
inline const QString notifyInApp = QStringLiteral("notifyInApp");
inline const QString approachingDays = QStringLiteral("approachingDays");
inline const QString renewalWarningDays = QStringLiteral("renewalWarningDays");
inline const QString sslWarningDays = QStringLiteral("sslWarningDays");
inline const QString graceDays = QStringLiteral("graceDays");
inline const QString redemptionDays = QStringLiteral("redemptionDays");
inline const QString pendingDeleteDays = QStringLiteral("pendingDeleteDays");
inline const QString appearance = QStringLiteral("appearance");
// In use but without a registered default.
inline const QString hasCompletedOnboarding = QStringLiteral("hasCompletedOnboarding");
inline const QString recentSearches = QStringLiteral("recentSearches");

// "notify." followed by the kind's text: the kind's switch.
QString notify(EventKind kind);
} // namespace SettingsKey

inline constexpr const char *defaultExtensionsText = "com, co, ai, io, dev, app, net, org";

// All registered defaults as one set: the 13 plain keys and the 12 event-kind switches.
QVariantMap defaultSettings();
// Registers defaultSettings() once at start-up.
void registerDefaultSettings();

// The extensions tried for a bare name, in the user's order; never empty.
QStringList defaultExtensions();

// The appearance choice, stored as the case name under "appearance".
enum class AppAppearance { system, light, dark };

QList<AppAppearance> allAppearances();
QString toText(AppAppearance appearance);
std::optional<AppAppearance> appAppearanceFromText(const QString &text);
