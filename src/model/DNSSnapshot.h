#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// One displayable DNS record.
struct DNSRecordRow
{
    QString type{};
    QString name{};
    QString value{};

    // "type|name|value"; two identical records share it.
    QString id() const;

    QJsonObject toJson() const;
    static std::optional<DNSRecordRow> fromJson(const QJsonValue &value);

    friend bool operator==(const DNSRecordRow &, const DNSRecordRow &) = default;
};

size_t qHash(const DNSRecordRow &row, size_t seed = 0);

// The DNS picture of one domain at one moment. Lists hold the cleaned answer values.
struct DNSSnapshot
{
    enum class Status { ok, nxdomain, error };

    // The questions a snapshot asks. A question whose answer failed is recorded in `failed`,
    // so a reader can tell "no records" from "could not ask". Stored names of questions this
    // build does not know are skipped on reading.
    enum class Question { ns, a, aaaa, mx, txt, wwwCname, dmarc, dkim };

    Status status = Status::ok;
    QStringList nameservers{};   // ascending
    QStringList addresses{};     // IPv4, ascending
    QStringList ipv6{};          // ascending
    QStringList mx{};            // "preference host", ascending
    QStringList txt{};           // answer order
    QStringList wwwCNAME{};      // answer order
    std::optional<QString> spf{};
    std::optional<QString> dmarc{};
    QStringList dkimSelectors{}; // ascending
    QSet<Question> failed{};
    // Failed questions whose list is not this check's answer but the last one known from an
    // earlier check, kept so that an outage never wipes it. Always a subset of `failed`.
    QSet<Question> carried{};

    bool answered(Question question) const { return !failed.contains(question); }
    // The list holds an answer, this check's or an earlier one's.
    bool known(Question question) const { return answered(question) || carried.contains(question); }

    static std::optional<Status> statusFromText(const QString &text);
    static std::optional<Question> questionFromText(const QString &text);
    static QList<Question> allQuestions();

    QJsonObject toJson() const;
    static std::optional<DNSSnapshot> fromJson(const QJsonValue &value);

    // The rows the owned-domain detail shows: NS, A, AAAA, www CNAME, MX, TXT, then DMARC.
    static QList<DNSRecordRow> recordRows(const DNSSnapshot &snapshot, const QString &domain);

    friend bool operator==(const DNSSnapshot &, const DNSSnapshot &) = default;
};

QString toText(DNSSnapshot::Status status);
QString toText(DNSSnapshot::Question question);
size_t qHash(DNSSnapshot::Question question, size_t seed = 0);
size_t qHash(const DNSSnapshot &snapshot, size_t seed = 0);

// The DKIM selectors probed, in probing order.
const QStringList &dkimProbeSelectors();

Q_DECLARE_METATYPE(DNSSnapshot)
Q_DECLARE_METATYPE(DNSRecordRow)
