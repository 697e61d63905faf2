/*
 * Converts a domain's DNS picture to and from JSON, hashes it and lays it out as display rows. Two
 * tables pair the enum values with their stored texts, and the conversions in both directions read
 * them, as does the list of all questions. Writing leaves out what is absent or empty, and reading
 * accepts that again. The failed and carried sets travel with the answer lists, because they tell
 * whether an empty list means no records or no answer.
 */
#include "DNSSnapshot.h"

#include "EnumText.h"

#include "JsonDate.h"

#include <QJsonArray>

QString DNSRecordRow::id() const
{
    // Meant for comparing, not for splitting apart again: a TXT value may contain the bar itself.
    return type + u'|' + name + u'|' + value;
}

QJsonObject DNSRecordRow::toJson() const
{
    return QJsonObject{
        {QStringLiteral("type"), type},
        {QStringLiteral("name"), name},
        {QStringLiteral("value"), value},
    };
}

std::optional<DNSRecordRow> DNSRecordRow::fromJson(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    JsonReader r(json.toObject());
    DNSRecordRow row;
    row.type = r.string(QStringLiteral("type"));
    row.name = r.string(QStringLiteral("name"));
    row.value = r.string(QStringLiteral("value"));
    if (!r.ok())
        return std::nullopt;
    return row;
}

size_t qHash(const DNSRecordRow &row, size_t seed)
{
    return qHashMulti(seed, row.type, row.name, row.value);
}

namespace {
const QList<std::pair<DNSSnapshot::Status, QString>> &statusTexts()
{
    static const QList<std::pair<DNSSnapshot::Status, QString>> texts = {
        {DNSSnapshot::Status::ok, QStringLiteral("ok")},
        {DNSSnapshot::Status::nxdomain, QStringLiteral("nxdomain")},
        {DNSSnapshot::Status::error, QStringLiteral("error")},
    };
    return texts;
}

// The one list of questions: toText, questionFromText and allQuestions all draw on it. A new
// Question needs a row here, or writeSet, which walks allQuestions, would leave it out of the
// stored sets. Changing a text makes names stored under the old one unknown, and readSet skips
// those.
const QList<std::pair<DNSSnapshot::Question, QString>> &questionTexts()
{
    static const QList<std::pair<DNSSnapshot::Question, QString>> texts = {
        {DNSSnapshot::Question::ns, QStringLiteral("ns")},
        {DNSSnapshot::Question::a, QStringLiteral("a")},
        {DNSSnapshot::Question::aaaa, QStringLiteral("aaaa")},
        {DNSSnapshot::Question::mx, QStringLiteral("mx")},
        {DNSSnapshot::Question::txt, QStringLiteral("txt")},
        {DNSSnapshot::Question::wwwCname, QStringLiteral("wwwCname")},
        {DNSSnapshot::Question::dmarc, QStringLiteral("dmarc")},
        {DNSSnapshot::Question::dkim, QStringLiteral("dkim")},
    };
    return texts;
}

} // namespace

QString toText(DNSSnapshot::Status status)
{
    return enumText(statusTexts(), status);
}

QString toText(DNSSnapshot::Question question)
{
    return enumText(questionTexts(), question);
}

std::optional<DNSSnapshot::Status> DNSSnapshot::statusFromText(const QString &text)
{
    return enumFromText(statusTexts(), text);
}

std::optional<DNSSnapshot::Question> DNSSnapshot::questionFromText(const QString &text)
{
    return enumFromText(questionTexts(), text);
}

QList<DNSSnapshot::Question> DNSSnapshot::allQuestions()
{
    // Follows the order of the table, which thereby also fixes the order of names in the stored
    // sets.
    QList<Question> all;
    for (const auto &entry : questionTexts())
        all.append(entry.first);
    return all;
}

QJsonObject DNSSnapshot::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("status"), toText(status));
    o.insert(QStringLiteral("nameservers"), QJsonArray::fromStringList(nameservers));
    o.insert(QStringLiteral("addresses"), QJsonArray::fromStringList(addresses));
    o.insert(QStringLiteral("ipv6"), QJsonArray::fromStringList(ipv6));
    o.insert(QStringLiteral("mx"), QJsonArray::fromStringList(mx));
    o.insert(QStringLiteral("txt"), QJsonArray::fromStringList(txt));
    // This key is spelled differently from the question's text "wwwCname", which appears only
    // inside the failed and carried arrays. Both spellings are part of the stored form.
    o.insert(QStringLiteral("wwwCNAME"), QJsonArray::fromStringList(wwwCNAME));
    if (spf)
        o.insert(QStringLiteral("spf"), *spf);
    if (dmarc)
        o.insert(QStringLiteral("dmarc"), *dmarc);
    o.insert(QStringLiteral("dkimSelectors"), QJsonArray::fromStringList(dkimSelectors));
    // Stores a set as an array of question names. The loop runs over allQuestions and not over the
    // set, since a QSet has no dependable order; equal sets therefore give equal JSON. With mx and
    // ns in the set the array is ["ns","mx"]. An empty set writes no key.
    const auto writeSet = [&o](const QString &key, const QSet<Question> &set) {
        if (set.isEmpty())
            return;
        QStringList names;
        for (Question question : allQuestions()) {
            if (set.contains(question))
                names.append(toText(question));
        }
        o.insert(key, QJsonArray::fromStringList(names));
    };
    writeSet(QStringLiteral("failed"), failed);
    writeSet(QStringLiteral("carried"), carried);
    return o;
}

std::optional<DNSSnapshot> DNSSnapshot::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    JsonReader r(value.toObject());
    DNSSnapshot s;
    s.status = r.text(QStringLiteral("status"), statusFromText);
    s.nameservers = r.stringList(QStringLiteral("nameservers"));
    s.addresses = r.stringList(QStringLiteral("addresses"));
    s.ipv6 = r.stringList(QStringLiteral("ipv6"));
    s.mx = r.stringList(QStringLiteral("mx"));
    s.txt = r.stringList(QStringLiteral("txt"));
    s.wwwCNAME = r.stringList(QStringLiteral("wwwCNAME"));
    s.spf = r.optionalString(QStringLiteral("spf"));
    s.dmarc = r.optionalString(QStringLiteral("dmarc"));
    s.dkimSelectors = r.stringList(QStringLiteral("dkimSelectors"));
    // Snapshots stored before failed questions were recorded have no "failed" key. A question
    // named by a later build is skipped: the rest of the picture still holds.
    const auto readSet = [&r](const QString &key) {
        // A missing key gives an empty set, matching writeSet, which writes none for an empty one.
        // Names that occur twice collapse into one.
        QSet<Question> set;
        for (const QString &name : r.optionalStringList(key).value_or(QStringList())) {
            if (const auto question = questionFromText(name))
                set.insert(*question);
        }
        return set;
    };
    s.failed = readSet(QStringLiteral("failed"));
    // Has to follow the reading of failed. The intersection keeps carried a subset of it whatever
    // was stored: with failed holding mx and carried holding mx and txt, only mx stays carried.
    s.carried = readSet(QStringLiteral("carried")) & s.failed;
    if (!r.ok())
        return std::nullopt;
    return s;
}

// Gives one row per value, so an empty list adds nothing. The rows don't show whether a list was
// carried over from an earlier check; a caller who needs that must ask the snapshot. The spf and
// dkimSelectors fields get no rows of their own.
QList<DNSRecordRow> DNSSnapshot::recordRows(const DNSSnapshot &snapshot, const QString &domain)
{
    QList<DNSRecordRow> rows;
    const auto add = [&rows](const QString &type, const QString &name, const QStringList &values) {
        for (const QString &value : values)
            rows.append({type, name, value});
    };
    add(QStringLiteral("NS"), domain, snapshot.nameservers);
    add(QStringLiteral("A"), domain, snapshot.addresses);
    add(QStringLiteral("AAAA"), domain, snapshot.ipv6);
    add(QStringLiteral("CNAME"), QStringLiteral("www.") + domain, snapshot.wwwCNAME);
    add(QStringLiteral("MX"), domain, snapshot.mx);
    add(QStringLiteral("TXT"), domain, snapshot.txt);
    // The policy is a single optional text rather than a list, and its row carries the _dmarc name
    // below the domain, which tells it from the domain's own TXT rows.
    if (snapshot.dmarc)
        rows.append({QStringLiteral("TXT"), QStringLiteral("_dmarc.") + domain, *snapshot.dmarc});
    return rows;
}

size_t qHash(DNSSnapshot::Question question, size_t seed)
{
    // The cast picks Qt's overload for int. Without it the call would resolve to this same
    // function and never end. QSet<Question> depends on this hash.
    return qHash(int(question), seed);
}

size_t qHash(const DNSSnapshot &s, size_t seed)
{
    // Each call takes the seed the one before returned, so all fields reach the result. The two
    // optionals go through their own helper, and the sets hash the same whatever order they were
    // filled in.
    seed = qHashMulti(seed, int(s.status), s.nameservers, s.addresses, s.ipv6, s.mx, s.txt, s.wwwCNAME);
    seed = qHashOptional(s.spf, seed);
    seed = qHashOptional(s.dmarc, seed);
    return qHashMulti(seed, s.dkimSelectors, s.failed, s.carried);
}

const QStringList &dkimProbeSelectors()
{
    static const QStringList selectors = {
        QStringLiteral("default"), QStringLiteral("google"), QStringLiteral("selector1"),
        QStringLiteral("selector2"), QStringLiteral("k1"), QStringLiteral("k2"),
        QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("mail"),
        QStringLiteral("dkim"), QStringLiteral("fm1"), QStringLiteral("protonmail"),
        QStringLiteral("mandrill"), QStringLiteral("smtp"),
    };
    return selectors;
}
