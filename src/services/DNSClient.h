#pragma once

#include "CancelToken.h"

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

// The record types we ask about. The value is the DNS type number, which is also how a type
// is stored or exchanged.
enum class DNSRecordType { a = 1, ns = 2, cname = 5, soa = 6, mx = 15, txt = 16, aaaa = 28 };

QList<DNSRecordType> allDNSRecordTypes();
// "A", "NS", "CNAME", "SOA", "MX", "TXT", "AAAA".
QString queryText(DNSRecordType type);
// Only the seven numbers above convert.
std::optional<DNSRecordType> dnsRecordTypeFromNumber(int number);

// The answer to one DNS question.
struct DNSAnswer
{
    enum class Status { ok, nxdomain, failure };

    struct Record
    {
        DNSRecordType type = DNSRecordType::a;
        QString value; // already cleaned (see DNSClient)
        friend bool operator==(const Record &, const Record &) = default;
    };

    Status status = Status::failure;
    QList<Record> records; // in the resolver's order; empty unless status is ok

    // The values of the records of exactly this type, in answer order.
    QStringList values(DNSRecordType type) const;

    friend bool operator==(const DNSAnswer &, const DNSAnswer &) = default;
};

// Asks a public DNS-over-HTTPS resolver (JSON form) one question at a time. Keeps no cache and
// no state beyond its configuration; any number of queries may run at once on the main thread.
// Every question goes through the one network access manager it is given, with HTTP/2
// allowed: the resolver negotiates it by ALPN and the manager then carries all the questions of
// a snapshot over one TLS connection at once, where HTTP/1.1 would queue them behind six.
// A question never fails: a network failure, a time-out or an unreadable body is an answer
// with status failure.
class DNSClient
{
public:
    struct Config
    {
        QUrl resolverURL = DNSClient::resolverURL();
        std::chrono::milliseconds timeout{8000}; // whole request
        qint64 maxBodyBytes = 8 * 1024 * 1024;
        // The authorities trusted for the resolver's certificate; empty: the system's.
        QList<QSslCertificate> caCertificates;
    };

    // The built-in resolver endpoint ("/dns-query" on a public resolver).
    static QUrl resolverURL();

    // `manager` must outlive every query.
    explicit DNSClient(QNetworkAccessManager *manager);
    DNSClient(QNetworkAccessManager *manager, Config config);

    const Config &config() const { return m_config; }

    // `name` is sent exactly as given: no lowercasing, no trailing dot.
    QCoro::Task<DNSAnswer> query(QString name, DNSRecordType type, CancelTokenPtr cancel = {}) const;

    // The answer for one reply body; failure when it does not decode.
    static DNSAnswer parseResponse(const QByteArray &body);
    // The request URL for one question: the endpoint with "?name=...&type=...".
    QUrl requestURL(const QString &name, DNSRecordType type) const;

private:
    QNetworkAccessManager *m_manager;
    Config m_config;
};
