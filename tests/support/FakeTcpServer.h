#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QTcpServer;
class FakeTcpConnection;

// How the fake TCP server treats one query. Build one with a factory and refine it with the
// with...() calls, e.g. FakeTcpReply::text("Domain Name: A.EXAMPLE\r\n").withTrickle(16, 20).
struct FakeTcpReply
{
    enum class Behaviour {
        Answer,            // send `bytes`, then close (unless keepsOpen)
        Silent,            // say nothing and keep the connection open until the client leaves
        CloseWithoutReply, // close as soon as the query has arrived
    };

    Behaviour behaviour = Behaviour::Answer;
    QByteArray bytes;
    int delayMs = 0;           // wait this long after the query before answering (or closing)
    int trickleBytes = 0;      // > 0: send the reply in pieces of this size...
    int trickleIntervalMs = 0; // ...with this pause before each piece
    bool keepsOpen = false;    // after the reply, keep the connection open instead of closing it

    static FakeTcpReply text(const QByteArray &bytes);
    static FakeTcpReply silent();
    static FakeTcpReply closeWithoutReply();

    FakeTcpReply &withDelay(int ms);
    FakeTcpReply &withTrickle(int bytesPerPiece, int intervalMs);
    FakeTcpReply &withKeepOpen();
};

Q_DECLARE_METATYPE(FakeTcpReply)

// A line-query TCP server on 127.0.0.1 (ephemeral port) speaking the WHOIS exchange: the client
// connects, sends one query line ending in CR LF, and reads until the server closes.
//
// The query is the received line without its line end. A reply set for that exact query text
// wins over the handler, which wins over the reply for every query (default: close at once
// with an empty reply). With setCloseOnAccept(true) every connection is closed as soon as it is
// accepted, before anything is read.
class FakeTcpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<FakeTcpReply(const QString &query)>;

    explicit FakeTcpServer(QObject *parent = nullptr);
    ~FakeTcpServer() override;

    bool listen(quint16 port = 0);
    void close(); // stops listening and drops every connection
    bool isListening() const;
    quint16 port() const;
    QString host() const { return QStringLiteral("127.0.0.1"); }
    // A loopback port nothing listens on at the moment, for connection-refused tests.
    static quint16 closedPort();

    void setReply(const FakeTcpReply &reply); // for every query without its own
    void setReply(const QString &query, const FakeTcpReply &reply);
    void setHandler(Handler handler);
    void setCloseOnAccept(bool close) { m_closeOnAccept = close; }

    QStringList queries() const { return m_queries; }      // decoded as UTF-8, without the line end
    QList<QByteArray> rawQueries() const { return m_raw; }  // exactly as received, line end included
    int queryCount() const { return int(m_queries.size()); }
    int queryCount(const QString &query) const { return int(m_queries.count(query)); }
    int connectionCount() const { return m_connectionCount; } // accepted so far
    int openConnections() const { return int(m_connections.size()); }
    int peakOpenConnections() const { return m_peakOpen; }
    void resetCounters(); // forgets the log and resets the counters (open connections stay)

signals:
    void queryReceived(const QString &query);
    void connectionClosed();

private:
    friend class FakeTcpConnection;
    FakeTcpReply replyFor(const QString &query) const;
    void acceptPending();
    void logQuery(const QByteArray &raw);
    void connectionGone(FakeTcpConnection *connection);

    QTcpServer *m_server = nullptr;
    FakeTcpReply m_defaultReply = FakeTcpReply::closeWithoutReply();
    QHash<QString, FakeTcpReply> m_replies;
    Handler m_handler;
    bool m_closeOnAccept = false;
    QStringList m_queries;
    QList<QByteArray> m_raw;
    QList<FakeTcpConnection *> m_connections;
    int m_connectionCount = 0;
    int m_peakOpen = 0;
};
