#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The user's settings for QML, as the singleton `Settings`: every read goes to the settings
// store afresh with the registered defaults behind it. `revision` moves on every write, so a
// binding that reads it as well as a value follows changes made anywhere in the program.
class AppSettings : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Settings)
    QML_SINGLETON
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    explicit AppSettings(QObject *parent = nullptr);
    static AppSettings *create(QQmlEngine *, QJSEngine *);

    int revision() const { return m_revision; }

    Q_INVOKABLE QVariant value(const QString &key) const;
    Q_INVOKABLE QString string(const QString &key) const;
    Q_INVOKABLE int integer(const QString &key) const;
    Q_INVOKABLE bool boolean(const QString &key) const;
    Q_INVOKABLE QStringList stringList(const QString &key) const;
    Q_INVOKABLE void setValue(const QString &key, const QVariant &value);
    // The user's default extensions in their order, never empty.
    Q_INVOKABLE QStringList defaultExtensions() const;

signals:
    void changed(const QString &key);

private:
    int m_revision = 0;
};
