/*
 * Passes QML's reads and writes straight to the Settings singleton and keeps no values of its own.
 * The revision follows the store's changed signal rather than setValue().
 */
#include "AppSettings.h"

#include "Settings.h"

AppSettings::AppSettings(QObject *parent)
    : QObject(parent)
{
    connect(Settings::instance(), &Settings::changed, this, [this](const QString &key) {
        // The count moves before the signal goes out, so a binding woken by it already reads the
        // new revision.
        ++m_revision;
        emit changed(key);
    });
}

AppSettings *AppSettings::create(QQmlEngine *, QJSEngine *)
{
    // One per engine, owned by it.
    return new AppSettings;
}

QVariant AppSettings::value(const QString &key) const
{
    return Settings::instance()->value(key);
}

QString AppSettings::string(const QString &key) const
{
    return Settings::instance()->string(key);
}

int AppSettings::integer(const QString &key) const
{
    return Settings::instance()->integer(key);
}

bool AppSettings::boolean(const QString &key) const
{
    return Settings::instance()->boolean(key);
}

QStringList AppSettings::stringList(const QString &key) const
{
    return Settings::instance()->stringList(key);
}

void AppSettings::setValue(const QString &key, const QVariant &value)
{
    Settings::instance()->setValue(key, value);
}

QStringList AppSettings::defaultExtensions() const
{
    // Without the leading :: the method would call itself without end.
    return ::defaultExtensions();
}
