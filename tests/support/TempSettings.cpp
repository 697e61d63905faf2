/*
 * Swaps the file and defaults of the one shared Settings instance on construction and puts both
 * back on destruction, so nested objects must end in reverse order.
 */
#include "TempSettings.h"

TempSettings::TempSettings(DefaultsMode mode)
    : m_filePath(m_dir.filePath(QStringLiteral("settings.ini")))
{
    // Without a private file the test would write into the user's real settings.
    if (!m_dir.isValid())
        qFatal("TempSettings: cannot create a temporary directory: %s", qPrintable(m_dir.errorString()));
    Settings *s = Settings::instance();
    // Read before useFile() and replaceDefaults() overwrite what the destructor has to restore.
    m_previousFile = s->filePath();
    m_previousDefaults = s->registeredDefaults();
    s->useFile(m_filePath);
    s->replaceDefaults({});
    if (mode == RegisterDefaults)
        registerDefaultSettings();
}

TempSettings::~TempSettings()
{
    Settings *s = Settings::instance();
    s->replaceDefaults(m_previousDefaults);
    if (m_previousFile.isEmpty())
        s->resetToSystem();
    else
        s->useFile(m_previousFile);
}
