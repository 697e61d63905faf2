#include "TempSettings.h"

TempSettings::TempSettings(DefaultsMode mode)
    : m_filePath(m_dir.filePath(QStringLiteral("settings.ini")))
{
    Settings *s = Settings::instance();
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
