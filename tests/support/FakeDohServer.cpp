/*
 * Runs a Python DoH server under hypercorn as a child process and reports what it was asked.
 * Answers set beforehand are written with the certificate and key into a temporary directory, and
 * start() returns once the child has printed its port. From then on the child's output is the only
 * channel back: collect() turns its lines into requests, which the counting methods summarise.
 */
#include "FakeDohServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {
// Debian's interpreter, where python3-hypercorn lives; a python3 earlier on PATH may lack it.
const QString python = QStringLiteral("/usr/bin/python3");

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

FakeDohServer::~FakeDohServer()
{
    stop();
}

bool FakeDohServer::isAvailable()
{
    // The static local runs the probe once per process, so later calls reuse the result, even a
    // failed one.
    static const bool available = [] {
        QProcess probe;
        probe.start(python, {QStringLiteral("-c"), QStringLiteral("import hypercorn, h2")});
        return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    }();
    return available;
}

void FakeDohServer::setAnswer(const QString &name, const QString &type, const QJsonObject &reply)
{
    // Name and type form one key, so a second reply for the same pair replaces the first. The map
    // is written out in start(), so a running server does not see later changes.
    m_answers.insert(name + QLatin1Char('|') + type, reply);
}

bool FakeDohServer::start(const TestIdentity &identity, int timeoutMs)
{
    if (!m_dir.isValid() || identity.isNull())
        return false;
    QByteArray chain;
    for (const QSslCertificate &certificate : identity.fullChain())
        chain.append(certificate.toPem());
    QJsonObject answers;
    for (auto it = m_answers.cbegin(); it != m_answers.cend(); ++it)
        answers.insert(it.key(), it.value());
    const QString certFile = m_dir.filePath(QStringLiteral("server.pem"));
    const QString keyFile = m_dir.filePath(QStringLiteral("server.key"));
    const QString answersFile = m_dir.filePath(QStringLiteral("answers.json"));
    if (!writeFile(certFile, chain) || !writeFile(keyFile, identity.key.toPem())
        || !writeFile(answersFile, QJsonDocument(answers).toJson(QJsonDocument::Compact)))
        return false;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PYTHONPATH"), QStringLiteral(FAKE_DOH_SCRIPT_DIR));
    environment.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("FAKE_DOH_ANSWERS"), answersFile);
    environment.insert(QStringLiteral("FAKE_DOH_LATENCY_MS"), QString::number(m_latencyMs));
    m_process.setProcessEnvironment(environment);
    // Port 0 lets the system choose a free port, so servers running side by side do not collide;
    // the number is known only from the child's output.
    m_process.start(python, {QStringLiteral("-m"), QStringLiteral("hypercorn"), QStringLiteral("--certfile"), certFile,
                             QStringLiteral("--keyfile"), keyFile, QStringLiteral("--bind"),
                             QStringLiteral("127.0.0.1:0"), QStringLiteral("fake_doh:app")});
    if (!m_process.waitForStarted(timeoutMs))
        return false;

    // hypercorn reports its address once it listens: "Running on https://127.0.0.1:PORT".
    static const QRegularExpression running(QStringLiteral("Running on https://127\\.0\\.0\\.1:(\\d+)"));
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        // This waits on standard output alone, the default read channel. The short limit makes the
        // loop come round to collect(), which reads standard error too, and notice a child that
        // has exited.
        m_process.waitForReadyRead(50);
        collect();
        const QRegularExpressionMatch match = running.match(QString::fromUtf8(m_stderr + m_stdout));
        if (match.hasMatch()) {
            m_port = quint16(match.captured(1).toUInt());
            return true;
        }
    }
    // Reached on timeout or when the child exits early; stop() returns at once in the second case.
    stop();
    return false;
}

void FakeDohServer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // The child gets three seconds to end by itself before it is killed. Waiting again after
    // kill() lets QProcess see the exit before it is destroyed.
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QUrl FakeDohServer::url() const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1/dns-query").arg(m_port));
}

void FakeDohServer::collect()
{
    m_stderr.append(m_process.readAllStandardError());
    m_stdout.append(m_process.readAllStandardOutput());
    qsizetype end;
    // Only complete lines are taken; a partial one stays in m_stdout until a later call brings its
    // newline.
    while ((end = m_stdout.indexOf('\n')) >= 0) {
        const QByteArray line = m_stdout.left(end);
        m_stdout.remove(0, end + 1);
        const QList<QByteArray> fields = line.split(' ');
        // For example, "REQUEST 40112 a b c 3" records client port 40112 and 3 in flight. Lines of
        // another shape are dropped.
        if (fields.size() == 6 && fields[0] == "REQUEST")
            m_requests.append(Request{quint16(fields[1].toUInt()), QString::fromUtf8(fields[2]),
                                      QString::fromUtf8(fields[3]), QString::fromUtf8(fields[4]),
                                      fields[5].toInt()});
    }
}

QList<FakeDohServer::Request> FakeDohServer::requests()
{
    // A request is reported before its answer leaves, so every answered one is in the pipe.
    while (m_process.state() == QProcess::Running && m_process.waitForReadyRead(0)) { }
    // The loop above only moves output into QProcess's buffers. This parses it, including what a
    // child that has already stopped left behind.
    collect();
    return m_requests;
}

int FakeDohServer::connectionCount()
{
    // Requests sharing a client port count as one connection: ports 40112, 40112 and 40120 give 2.
    QSet<quint16> ports;
    for (const Request &request : requests())
        ports.insert(request.clientPort);
    return int(ports.size());
}

int FakeDohServer::peakInFlight()
{
    int peak = 0;
    for (const Request &request : requests())
        peak = std::max(peak, request.inFlight);
    return peak;
}

QString FakeDohServer::errorOutput()
{
    collect();
    return QString::fromUtf8(m_stderr);
}
