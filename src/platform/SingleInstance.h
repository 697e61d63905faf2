#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

// One running application per user. Two processes over one store would both run the monitor,
// record every event twice and fight over the store's write lock, so a second launch hands over
// to the first one (which fronts its main window) and ends.
//
// The first process holds a lock file in the user's runtime directory for as long as it runs
// and listens on a local socket beside it. The lock, not the socket, decides who is first: the
// system releases it when a process dies, however it dies, and a lock left by a process that no
// longer runs is taken over, so a crash never locks the user out.
//
// Use: claim() once at start-up, before the store is opened. True: this is the one instance;
// showRequested() then fires whenever a later launch asks. False: another instance runs;
// call askToShow() and end the process.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // `directory` holds the lock and the socket; empty: the user's runtime directory
    // (XDG_RUNTIME_DIR).
    explicit SingleInstance(const QString &directory = QString(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is (now) the one instance; false when another one holds the lock.
    // Also false when the lock file cannot be written at all; errorText() then says why.
    bool claim();
    bool isPrimary() const { return m_server != nullptr; }
    QString errorText() const { return m_errorText; }

    // From a second launch: asks the running instance to show itself. True once the running
    // instance has acknowledged; false when none answered within `timeoutMs` (it may still be
    // starting: the request is retried until then).
    bool askToShow(int timeoutMs = 5000);

    QString socketPath() const;
    QString lockPath() const;

Q_SIGNALS:
    // Another launch asked for the running application to be shown.
    void showRequested();

private:
    void onNewConnection();

    QString m_directory;
    QString m_errorText;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
