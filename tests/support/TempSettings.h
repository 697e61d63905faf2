#pragma once

#include "Settings.h"

#include <QTemporaryDir>
#include <QVariantMap>

// Points Settings at a private INI file in a temporary directory for the lifetime of the
// object, so a test starts from a fresh user account and never touches the real settings.
// The registered defaults are registered anew (unless asked not to); the previous file and
// defaults come back on destruction.
class TempSettings
{
public:
    enum DefaultsMode { RegisterDefaults, NoDefaults };

    explicit TempSettings(DefaultsMode mode = RegisterDefaults);
    ~TempSettings();
    TempSettings(const TempSettings &) = delete;
    TempSettings &operator=(const TempSettings &) = delete;

    Settings *settings() const { return Settings::instance(); }
    QString filePath() const { return m_filePath; }

private:
    QTemporaryDir m_dir;
    QString m_filePath;
    QString m_previousFile;
    QVariantMap m_previousDefaults;
};
