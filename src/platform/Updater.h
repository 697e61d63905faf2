#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

// Looks for, downloads and installs new versions of the application. Builds carry
// none: a build that ships with an update feed and a signing key plugs one into
// the Updater.
class UpdateEngine : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Called at most once, and only when a signing key is configured.
    virtual void start(const QString &publicKey) = 0;
    // Whether a check can start now; false before start().
    virtual bool canCheckForUpdates() const = 0;
    // Invalid before the first check.
    virtual QDateTime lastUpdateCheck() const = 0;
    // Carries out and presents a check.
    virtual void checkForUpdates() = 0;

Q_SIGNALS:
    // Either of the two values above may have changed.
    void stateChanged();
};

// The application's single connection to updating: whether a check can start now,
// when the last one happened, the automatic-check and automatic-download switches,
// and the check-now action, for the menu command and the settings window.
//
// It starts its engine only when the settings hold a non-empty update-signing public
// key; without one (the default) it stays inert: no check can start and none runs.
class Updater : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(QDateTime lastUpdateCheck READ lastUpdateCheck NOTIFY lastUpdateCheckChanged)
    Q_PROPERTY(bool automaticChecks READ automaticChecks WRITE setAutomaticChecks NOTIFY automaticChecksChanged)
    Q_PROPERTY(bool automaticDownloads READ automaticDownloads WRITE setAutomaticDownloads NOTIFY automaticDownloadsChanged)
    Q_PROPERTY(bool isConfigured READ isConfigured CONSTANT)
    Q_PROPERTY(QString statusText READ statusText CONSTANT)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
public:
    // The settings key that holds the update-signing public key.
    static const QString publicKeySetting;
    // Where the two switches are kept; no defaults are registered for them.
    static const QString automaticChecksSetting;
    static const QString automaticDownloadsSetting;

    // Takes ownership of the engine, which may be null.
    explicit Updater(UpdateEngine *engine = nullptr, QObject *parent = nullptr);

    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    QDateTime lastUpdateCheck() const { return m_lastUpdateCheck; }

    bool automaticChecks() const;
    void setAutomaticChecks(bool on);
    bool automaticDownloads() const;
    void setAutomaticDownloads(bool on);

    // Read once, at creation: a non-empty text under publicKeySetting.
    bool isConfigured() const { return m_configured; }
    // What the settings window says under its update controls; empty when configured.
    QString statusText() const;

    // "Version " + the version + " (" + the build number + ")", "?" for a missing part.
    static QString versionText();
    static QString versionText(const QString &version, const QString &build);

    // Does nothing while no check can start.
    Q_INVOKABLE void checkNow();

Q_SIGNALS:
    void canCheckForUpdatesChanged();
    void lastUpdateCheckChanged();
    void automaticChecksChanged();
    void automaticDownloadsChanged();

private:
    void mirrorEngine();
    void setSwitch(const QString &key, bool on, void (Updater::*changed)());

    UpdateEngine *m_engine = nullptr;
    bool m_configured = false;
    bool m_canCheckForUpdates = false;
    QDateTime m_lastUpdateCheck;
};
