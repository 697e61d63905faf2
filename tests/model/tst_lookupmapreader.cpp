/*
 * Compares LookupMapReader with an ordinary QJsonDocument reading of the same bytes, which serves
 * as the correct answer. read() has to match that answer for good and bad input alike, while
 * readSimple() and readAvailabilities() may decline a text but must agree with it whenever they
 * answer. Most inputs are one valid record with a single piece replaced, wrapped into a map by the
 * helpers. The last part of the comparison feeds the same texts to readOne(), which reads a single
 * record without the map around it.
 */
#include <QtTest>

#include "LookupMapReader.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using LookupMap = QMap<QString, DomainLookup>;

const QDateTime t0(QDate(2026, 3, 7), QTime(12, 0), Qt::UTC);

// What the stored lookups mean, read the plain way: the answer the fast path must match.
QMap<QString, DomainLookup> reference(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Covers text that does not parse as well as arrays and null at the top, since none of them
    // yields an object.
    if (!document.isObject())
        return {};
    QMap<QString, DomainLookup> map;
    const QJsonObject object = document.object();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        // One record that cannot be decoded empties the whole result, including the good records
        // already collected.
        const std::optional<DomainLookup> lookup = DomainLookup::fromJson(it.value());
        if (!lookup)
            return {};
        map.insert(it.key(), *lookup);
    }
    return map;
}

// The availabilities read without the records, as domain -> availability.
std::optional<QMap<QString, Availability>> availabilities(const QByteArray &json)
{
    const std::optional<LookupMapReader::Availabilities> entries = LookupMapReader::readAvailabilities(json);
    if (!entries)
        return std::nullopt;
    QMap<QString, Availability> map;
    // Inserting replaces an earlier entry with the same domain, so if the reader lists a repeated
    // domain twice, the last one counts.
    for (const LookupMapReader::AvailabilityEntry &entry : *entries)
        map.insert(QString::fromLatin1(entry.domain), entry.availability);
    return map;
}

// Reduces full records to the shape availabilities() returns, so the two ways of reading can be
// compared.
QMap<QString, Availability> availabilitiesOf(const LookupMap &lookups)
{
    QMap<QString, Availability> map;
    for (auto it = lookups.cbegin(); it != lookups.cend(); ++it)
        map.insert(it.key(), it->availability);
    return map;
}

// Replaces every occurrence of the given text, and an empty argument leaves the record intact. A
// text that does not occur also leaves it intact without notice, so a row's pattern has to match
// the literal below exactly.
QByteArray recordWith(const QByteArray &replace, const QByteArray &with)
{
    QByteArray record = R"({"domain":"acme.com","availability":"registered","registrar":"Example, Inc.",)"
                        R"("createdAt":-31536000,"expiresAt":8.1e8,"statuses":["clientHold","ok"],)"
                        R"("nameservers":["ns1.example.net"],"source":"RDAP","checkedAt":794232000.125})";
    if (!replace.isEmpty())
        record.replace(replace, with);
    return record;
}

// The extra text goes in after the record and before the closing brace, so it must bring its own
// comma.
QByteArray mapOf(const QByteArray &record, const QByteArray &more = {})
{
    return R"({"acme.com":)" + record + more + "}";
}

} // namespace

class TestLookupMapReader : public QObject
{
    Q_OBJECT

private slots:
    void writtenMapsTakeTheFastPath()
    {
        QMap<QString, DomainLookup> map;
        // Makes idea.a to idea.h. The even ones are registered and fill the registrar, dates,
        // statuses and nameservers; the odd ones are available and leave them unset, and number 5
        // adds a message. Between them the maps hold optional fields both present and absent.
        for (int i = 0; i < 8; ++i) {
            DomainLookup lookup;
            lookup.domain = QStringLiteral("idea.%1").arg(QChar('a' + i));
            lookup.availability = i % 2 ? Availability::available : Availability::registered;
            if (i % 2 == 0) {
                lookup.registrar = QStringLiteral("Registrar \"Quoted\" %1").arg(i); // escapes: general path
                lookup.createdAt = t0.addMSecs(-123456789LL * i);
                lookup.expiresAt = t0.addDays(400 + i);
                lookup.statuses = {QStringLiteral("clientTransferProhibited https://icann.org/epp")};
                lookup.nameservers = {QStringLiteral("ns1.example.net"), QStringLiteral("ns2.example.net")};
            }
            lookup.source = QStringLiteral("RDAP");
            if (i == 5)
                lookup.message = QStringLiteral("Rate limited");
            lookup.checkedAt = t0.addMSecs(i * 1001);
            map.insert(lookup.domain, lookup);
        }
        auto encode = [](const QMap<QString, DomainLookup> &lookups) {
            QJsonObject object;
            for (auto it = lookups.cbegin(); it != lookups.cend(); ++it)
                object.insert(it.key(), it.value().toJson());
            return QJsonDocument(object).toJson(QJsonDocument::Compact);
        };
        const QByteArray withEscapes = encode(map);
        // The quoted registrars are written with backslash escapes. read() still returns the full
        // map, while readSimple() declines the text as a whole.
        QCOMPARE(LookupMapReader::read(withEscapes), map);
        QVERIFY(!LookupMapReader::readSimple(withEscapes));

        // Swaps only the registrars that are set, which removes the escapes and leaves all other
        // fields as they were, so the same data now fits the simple reader.
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (it->registrar)
                it->registrar = QStringLiteral("Example Registrar, LLC");
        }
        const QByteArray plain = encode(map);
        QCOMPARE(LookupMapReader::readSimple(plain), std::optional<LookupMap>(map));
        // The same map with line breaks and indentation, so white space between tokens must not
        // push the text off the fast path.
        const QByteArray indented = QJsonDocument::fromJson(plain).toJson(QJsonDocument::Indented);
        QCOMPARE(LookupMapReader::readSimple(indented), std::optional<LookupMap>(map));
        QCOMPARE(availabilities(plain), std::optional(availabilitiesOf(map)));
        QCOMPARE(availabilities(indented), std::optional(availabilitiesOf(map)));
        QVERIFY(!availabilities(withEscapes));
    }

    // The rows carry no expected result, because the test works it out from the plain reading. A
    // new case therefore needs only its JSON text.
    void agreesWithThePlainReading_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("the record") << mapOf(recordWith({}, {}));
        QTest::newRow("empty object") << QByteArray(" {\n} ");
        QTest::newRow("no registrar, null message") << mapOf(recordWith(R"("registrar":"Example, Inc.",)", R"("message":null,)"));
        QTest::newRow("required key null") << mapOf(recordWith(R"("source":"RDAP")", R"("source":null)"));
        QTest::newRow("required key missing") << mapOf(recordWith(R"(,"checkedAt":794232000.125)", ""));
        QTest::newRow("date as text") << mapOf(recordWith(R"("expiresAt":8.1e8)", R"("expiresAt":"8.1e8")"));
        QTest::newRow("date beyond range") << mapOf(recordWith(R"("expiresAt":8.1e8)", R"("expiresAt":1e300)"));
        QTest::newRow("date overflowing a double") << mapOf(recordWith(R"("expiresAt":8.1e8)", R"("expiresAt":1e400)"));
        QTest::newRow("number forms") << mapOf(recordWith(R"("createdAt":-31536000)", R"("createdAt":-0.0E+0)"));
        // A number with a leading zero is not valid JSON, so this spoils the whole text and not
        // just one field.
        QTest::newRow("leading zero") << mapOf(recordWith(R"("createdAt":-31536000)", R"("createdAt":012)"));
        QTest::newRow("unknown availability") << mapOf(recordWith(R"("registered")", R"("Registered")"));
        QTest::newRow("boolean registrar") << mapOf(recordWith(R"("Example, Inc.")", "true"));
        QTest::newRow("number in a list") << mapOf(recordWith(R"("ok"])", "1]"));
        QTest::newRow("unknown keys of any kind") << mapOf(recordWith(R"("source")", R"("x":{"a":[1,{}]},"y":false,"source")"));
        QTest::newRow("repeated key in a record") << mapOf(recordWith(R"("source":"RDAP")", R"("source":"RDAP","source":"DNS")"));
        // The second record for acme.com differs in its source, so the result shows which of the
        // two was kept.
        QTest::newRow("repeated domain") << mapOf(recordWith({}, {}), "," + QByteArray(R"("acme.com":)") + recordWith("RDAP", "DNS"));
        QTest::newRow("escaped text") << mapOf(recordWith("Example, Inc.", R"(Ex\u0061mple\n)"));
        QTest::newRow("non-ASCII text") << mapOf(recordWith("Example, Inc.", "Soci\xc3\xa9t\xc3\xa9"));
        // The first byte of a two-byte character is followed directly by the closing quote, so the
        // sequence is incomplete.
        QTest::newRow("broken UTF-8") << mapOf(recordWith("Example, Inc.", "Soci\xc3"));
        // The fault comes first, so a reader that moved on to b.com and kept it would differ from
        // the plain reading, which gives an empty map.
        QTest::newRow("bad record, then good ones") << mapOf(recordWith(R"("registered")", R"("Registered")"),
                                                                  R"(,"b.com":)" + recordWith({}, {}));
        QTest::newRow("bad record, then text that is not JSON") << mapOf(recordWith(R"("registered")", "\"nope\""), ",}");
        QTest::newRow("trailing text") << mapOf(recordWith({}, {})) + "x";
        QTest::newRow("record not an object") << QByteArray(R"({"acme.com":[1]})");
        QTest::newRow("array at the top") << QByteArray("[" + recordWith({}, {}) + "]");
        QTest::newRow("null") << QByteArray("null");
        // The text ends in .125}} and loses its last three characters, so it stops inside a number
        // with both braces missing.
        QTest::newRow("cut short") << mapOf(recordWith({}, {})).chopped(3);
    }

    void agreesWithThePlainReading()
    {
        QFETCH(QByteArray, json);
        QCOMPARE(LookupMapReader::read(json), reference(json));
        // Declining is allowed here, since read() above has already been held to the right answer.
        // Only an answer that differs is an error.
        if (const auto simple = LookupMapReader::readSimple(json))
            QCOMPARE(*simple, reference(json));
        // The availabilities alone take the fast path exactly when the records do, and agree.
        const std::optional<QMap<QString, Availability>> summary = availabilities(json);
        QCOMPARE(summary.has_value(), LookupMapReader::readSimple(json).has_value());
        if (summary)
            QCOMPARE(*summary, availabilitiesOf(reference(json)));

        // The same texts as one watched domain's record: the part after the first key.
        const qsizetype colon = json.indexOf(':');
        // For {"acme.com":{...}} this drops everything up to the first colon and the outer closing
        // brace, leaving {...}. With several records the remainder carries text after the first
        // one, which readOne() must refuse. A text without a colon, such as null, is passed whole.
        const QByteArray one = colon < 0 ? json : json.mid(colon + 1).chopped(1);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(one, &error);
        // A single record counts only if the whole text parses and is an object that DomainLookup
        // accepts; otherwise readOne() has to return nullopt too.
        const std::optional<DomainLookup> expected = error.error == QJsonParseError::NoError && document.isObject()
                ? DomainLookup::fromJson(document.object())
                : std::nullopt;
        QCOMPARE(LookupMapReader::readOne(one), expected);
    }
};

QTEST_GUILESS_MAIN(TestLookupMapReader)
#include "tst_lookupmapreader.moc"
