/*
 * Keeps a parsed copy of one stored setting and writes toggles back as text. toggle() changes only
 * the store; the member list follows when Settings::changed leads to reload(), so a change made
 * here and one made elsewhere take the same path.
 */
#include "DefaultExtensionsSetting.h"

#include "DomainName.h"
#include "Settings.h"

std::optional<QString> toggledExtensionText(const QString &storedText, const QString &extension)
{
    QStringList list = DomainName::parseExtensionList(storedText);
    if (list.contains(extension)) {
        // With "com" alone stored, toggling "com" returns nothing and toggle() leaves the setting
        // untouched.
        if (list.size() < 2)
            return std::nullopt;
        list.removeAll(extension);
    } else {
        list.append(extension);
    }
    return list.join(QStringLiteral(", "));
}

DefaultExtensionsSetting::DefaultExtensionsSetting(QObject *parent)
    : QObject(parent)
{
    connect(Settings::instance(), &Settings::changed, this, [this](const QString &key) {
        if (key == SettingsKey::defaultExtensions)
            reload();
    });
    reload();
}

void DefaultExtensionsSetting::toggle(const QString &extension)
{
    const auto text = toggledExtensionText(Settings::instance()->string(SettingsKey::defaultExtensions), extension);
    if (text)
        Settings::instance()->setValue(SettingsKey::defaultExtensions, *text);
}

void DefaultExtensionsSetting::reload()
{
    const QStringList parsed = DomainName::parseExtensionList(Settings::instance()->string(SettingsKey::defaultExtensions));
    // A new text that parses to the same list emits nothing.
    if (parsed == m_extensions)
        return;
    m_extensions = parsed;
    emit extensionsChanged();
}
