#pragma once

#include <QString>
#include <QStringList>

// An entry keeps the keys of the alerts it has raised (a day, a stage, a certificate), so that
// each alert reaches the user once however often the entry is checked. Appends the key and
// reports true when the entry had not been alerted under it yet. For a watched or an owned domain.
template<typename Entry>
bool markNotified(Entry *entry, const QString &key)
{
    QStringList keys = entry->notifiedKeys();
    if (keys.contains(key))
        return false;
    keys.append(key);
    entry->setNotifiedKeys(keys);
    return true;
}
