#include "SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>

namespace {

const QByteArray kShowRequest = QByteArrayLiteral("show\n");
const QByteArray kAcknowledgement = QByteArrayLiteral("ok\n");
// A request line is a few bytes; anything longer is not one of ours.
constexpr qint64 kMaxRequest = 64;

} // namespace

SingleInstance::SingleInstance(const QString &directory, QObject *parent)
    : QObject(parent)
    , m_directory(directory.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) : directory)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath() const
{
    return QDir(m_directory).filePath(QStringLiteral("quillomere.socket"));
}

QString SingleInstance::lockPath() const
{
    return QDir(m_directory).filePath(QStringLiteral("quillomere.lock"));
}

bool SingleInstance::claim()
{
    if (m_server)
        return true;
    m_errorText.clear();
    if (m_directory.isEmpty() || !QDir().mkpath(m_directory)) {
        m_errorText = QStringLiteral("No runtime directory to keep the instance lock in.");
        return false;
    }
    auto lock = std::make_unique<QLockFile>(lockPath());
    // Stale only when its process is gone: a busy first instance is never taken over.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        if (lock->error() != QLockFile::LockFailedError)
            m_errorText = QStringLiteral("The instance lock %1 cannot be written.").arg(lockPath());
        return false;
    }
    m_lock = std::move(lock);

    // Holding the lock, any socket file left here is a dead instance's.
    QLocalServer::removeServer(socketPath());
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath())) {
        // Still the one instance; later launches find nobody to ask and end all the same.
        qWarning("Quillomere could not listen on %s: %s", qPrintable(socketPath()),
                 qPrintable(server->errorString()));
    }
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
    m_server = server;
    return true;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QPointer<SingleInstance> self(this);
        connect(socket, &QLocalSocket::readyRead, socket, [self, socket] {
            if (socket->bytesAvailable() > kMaxRequest) {
                socket->abort();
                return;
            }
            if (!socket->canReadLine())
                return;
            const QByteArray request = socket->readLine(kMaxRequest);
            if (request == kShowRequest) {
                socket->write(kAcknowledgement);
                socket->flush();
                if (self)
                    Q_EMIT self->showRequested();
            }
            socket->disconnectFromServer();
        });
    }
}

bool SingleInstance::askToShow(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // The first instance may hold the lock but not listen yet: it is still starting.
    while (true) {
        QLocalSocket socket;
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(int(qMax<qint64>(deadline.remainingTime(), 0)))) {
            socket.write(kShowRequest);
            if (socket.waitForBytesWritten(int(qMax<qint64>(deadline.remainingTime(), 0)))) {
                while (!socket.canReadLine() && socket.waitForReadyRead(int(qMax<qint64>(deadline.remainingTime(), 0))))
                    ;
                if (socket.canReadLine() && socket.readLine(kMaxRequest) == kAcknowledgement)
                    return true;
            }
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}
