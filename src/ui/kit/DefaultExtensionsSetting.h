#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The stored text after toggling one extension (no dot) in or out of it: the parsed list with
// the extension removed (when present) or appended, joined with ", ". Nothing when the toggle
// would remove the last extension.
std::optional<QString> toggledExtensionText(const QString &storedText, const QString &extension);

// The user's default extensions as the editor shows them: the parse of the "defaultExtensions"
// setting, followed as it changes anywhere (another window showing the same setting sees each
// change at once). The stored text keeps its form until the first toggle rewrites it.
class DefaultExtensionsSetting : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList extensions READ extensions NOTIFY extensionsChanged FINAL)
    // The last extension cannot be removed.
    Q_PROPERTY(bool canRemove READ canRemove NOTIFY extensionsChanged FINAL)

public:
    explicit DefaultExtensionsSetting(QObject *parent = nullptr);

    QStringList extensions() const { return m_extensions; }
    bool canRemove() const { return m_extensions.size() >= 2; }

    // The one change: the extension out when listed (unless it is the last), else in at the end.
    Q_INVOKABLE void toggle(const QString &extension);

signals:
    void extensionsChanged();

private:
    void reload();

    QStringList m_extensions;
};
