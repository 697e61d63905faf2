/*
 * Checks the DomainLookup value type: its text forms, its JSON encoding and decoding, equality and
 * hashing, and the status labels derived from it. QtTest runs the private slots one after another,
 * and a slot ending in _data fills the table from which the test of the same name takes its rows
 * through QFETCH. Tests start from fullLookup(), from pending(), from minimalJson with one key
 * changed, or from a lookup built on the spot. Where the current time matters, a FixedClock is
 * created before the lookup, since checkedAt is filled in during construction.
 */
#include <QtTest>

#include "DomainLookup.h"
#include "FixedClock.h"
#include "JsonDate.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
// Omitted time parts are zero, so utc(2001, 1, 2) is midnight. Building in UTC keeps the expected
// instants the same whatever time zone the machine uses.
QDateTime utc(int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms), Qt::UTC);
}

// Sets each of the eleven fields, so a field lost in encoding can't hide behind its default. Two
// statuses and two nameservers make order and removal visible, three dates carry milliseconds
// (.500, .001 and .123), and the message has non-ASCII text. Separate calls return equal values,
// which the hash and QVariant tests rely on.
DomainLookup fullLookup()
{
    DomainLookup l;
    l.domain = QStringLiteral("example.com");
    l.availability = Availability::registered;
    l.registrar = QStringLiteral("Example Registrar, Inc.");
    l.createdAt = utc(1995, 8, 14, 4);
    l.expiresAt = utc(2026, 8, 13, 4, 0, 0, 500);
    l.updatedAt = utc(2025, 8, 14, 7, 1, 44, 1);
    l.statuses = {QStringLiteral("clientTransferProhibited https://icann.org/epp#x"), QStringLiteral("ok")};
    l.nameservers = {QStringLiteral("a.iana-servers.net"), QStringLiteral("b.iana-servers.net")};
    l.source = QStringLiteral("RDAP");
    l.message = QStringLiteral("Résolu — via RDAP");
    l.checkedAt = utc(2026, 12, 16, 9, 30, 15, 123);
    return l;
}

// Text that doesn't parse gives a null document, whose object() is empty, so a typo in the JSON
// shows up as missing keys rather than as a parse error.
QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

// Holds the six required keys with values that decode and none of the five optional ones.
// decodeRules changes one key per row, so the outcome depends on that key alone.
const char *minimalJson = R"({"domain":"a.com","availability":"available","statuses":[],"nameservers":[],"source":"","checkedAt":0})";
} // namespace

class TestDomainLookup : public QObject
{
    Q_OBJECT
private slots:
    // The list is compared as a whole first because texts is matched to it by index. A new or
    // reordered value then fails on the list itself and not on an unrelated text.
    void availabilityTexts()
    {
        const QList<Availability> all = allAvailabilities();
        QCOMPARE(all, (QList<Availability>{Availability::available, Availability::registered,
                                           Availability::unavailable, Availability::error,
                                           Availability::checking}));
        const QStringList texts = {"available", "registered", "unavailable", "error", "checking"};
        for (int i = 0; i < all.size(); ++i) {
            QCOMPARE(toText(all[i]), texts[i]);
            QCOMPARE(availabilityFromText(texts[i]), std::optional(all[i]));
        }
        // Reading is exact: a capital letter, an unknown word and empty text all give no value
        // instead of a fallback.
        QCOMPARE(availabilityFromText("Available"), std::nullopt);
        QCOMPARE(availabilityFromText("taken"), std::nullopt);
        QCOMPARE(availabilityFromText(""), std::nullopt);
    }

    // The stage travels as an int so that -1 can mark text without one. The last three rows differ
    // from a valid text by case, an underscore or a leading space, and reading must not repair
    // them.
    void stageTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("stage"); // -1: no value
        QTest::newRow("active") << "active" << int(LifecycleStage::active);
        QTest::newRow("expired") << "expired" << int(LifecycleStage::expired);
        QTest::newRow("redemption") << "redemption" << int(LifecycleStage::redemption);
        QTest::newRow("pendingDelete") << "pendingDelete" << int(LifecycleStage::pendingDelete);
        QTest::newRow("released") << "released" << int(LifecycleStage::released);
        QTest::newRow("unknown") << "unknown" << int(LifecycleStage::unknown);
        QTest::newRow("wrong case") << "pendingdelete" << -1;
        QTest::newRow("snake case") << "pending_delete" << -1;
        QTest::newRow("padded") << " active" << -1;
    }
    void stageTexts()
    {
        QFETCH(QString, text);
        QFETCH(int, stage);
        const auto parsed = lifecycleStageFromText(text);
        // Has to come before the casts below: -1 is no LifecycleStage, and *parsed needs a value.
        if (stage < 0) {
            QVERIFY(!parsed);
        } else {
            QCOMPARE(int(*parsed), stage);
            QCOMPARE(toText(LifecycleStage(stage)), text);
        }
    }

    // A pending lookup has an empty text as its source but no value at all in the optional fields,
    // and its id is the domain. The clock must be fixed before pending() runs for checkedAt to be
    // predictable.
    void pendingLookup()
    {
        FixedClock clock(utc(2026, 12, 16, 10));
        const DomainLookup p = DomainLookup::pending("acme.io");
        QCOMPARE(p.domain, QStringLiteral("acme.io"));
        QCOMPARE(p.availability, Availability::checking);
        QVERIFY(!p.registrar && !p.createdAt && !p.expiresAt && !p.updatedAt && !p.message);
        QVERIFY(p.statuses.isEmpty() && p.nameservers.isEmpty());
        QCOMPARE(p.source, QString(""));
        QCOMPARE(p.checkedAt, utc(2026, 12, 16, 10));
        QCOMPARE(p.id(), QStringLiteral("acme.io"));
    }

    // The initializer leaves checkedAt out, so the member's own default supplies it while l is
    // being built.
    void checkedAtDefaultsToNow()
    {
        FixedClock clock(utc(2026, 1, 2, 3, 4, 5));
        const DomainLookup l{.domain = "x.com", .availability = Availability::available};
        QCOMPARE(l.checkedAt, utc(2026, 1, 2, 3, 4, 5));
    }

    // Goes through compact bytes instead of handing the object straight back, so number formatting
    // and UTF-8 text are part of the round trip.
    void encodesEveryFieldAndRoundTrips()
    {
        const DomainLookup l = fullLookup();
        const QJsonObject o = l.toJson();
        // Six required and five optional keys. A new field with its own key changes this count,
        // and fullLookup() must then set it too.
        QCOMPARE(o.keys().size(), 11);
        QCOMPARE(o.value("availability").toString(), QStringLiteral("registered"));
        QCOMPARE(o.value("createdAt").toDouble(), JsonDate::toSeconds(*l.createdAt));
        const QByteArray text = QJsonDocument(o).toJson(QJsonDocument::Compact);
        const auto back = DomainLookup::fromJson(QJsonDocument::fromJson(text).object());
        QVERIFY(back);
        QCOMPARE(*back, l);
        // Dates travel as seconds in a double, and 09:30:15.123 has to come back to the same
        // millisecond, not as .122 or .124.
        QCOMPARE(back->checkedAt.toMSecsSinceEpoch(), l.checkedAt.toMSecsSinceEpoch());
        QCOMPARE(qHash(*back), qHash(l));
    }

    void absentOptionalsAreLeftOut()
    {
        DomainLookup l = DomainLookup::pending("bare.com");
        l.availability = Availability::available;
        const QJsonObject o = l.toJson();
        for (const char *key : {"registrar", "createdAt", "expiresAt", "updatedAt", "message"})
            QVERIFY2(!o.contains(key), key);
        for (const char *key : {"domain", "availability", "statuses", "nameservers", "source", "checkedAt"})
            QVERIFY2(o.contains(key), key);
        // Searches the whole text, so no value in this lookup may itself contain the letters
        // "null".
        QVERIFY(!QJsonDocument(o).toJson().contains("null"));
        QCOMPARE(DomainLookup::fromJson(o), std::optional(l));
    }

    // Pins the zero point of encoded dates to midnight UTC on 1 January 2001; one day later is 24
    // * 3600 = 86400. With another zero point, dates already encoded would read as different
    // instants.
    void datesEncodeFromReference()
    {
        DomainLookup l = fullLookup();
        l.checkedAt = utc(2001, 1, 1);
        l.createdAt = utc(2001, 1, 2);
        const QJsonObject o = l.toJson();
        QCOMPARE(o.value("checkedAt"), QJsonValue(0.0));
        QCOMPARE(o.value("createdAt"), QJsonValue(86400.0));
    }

    // The rows fix three rules: a required key that is missing, null or of the wrong type rejects
    // the record, an optional key may be null but not of another type, and an unknown key is
    // ignored. One number among the statuses rejects the whole record; the valid text beside it
    // isn't salvaged.
    void decodeRules_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value"); // Undefined removes the key
        QTest::addColumn<bool>("decodes");
        const QJsonValue remove(QJsonValue::Undefined);
        for (const char *required : {"domain", "availability", "statuses", "nameservers", "source", "checkedAt"})
            QTest::addRow("missing %s", required) << required << remove << false;
        QTest::newRow("availability Available") << "availability" << QJsonValue("Available") << false;
        QTest::newRow("availability taken") << "availability" << QJsonValue("taken") << false;
        QTest::newRow("domain as number") << "domain" << QJsonValue(3) << false;
        QTest::newRow("statuses as text") << "statuses" << QJsonValue("ok") << false;
        QTest::newRow("statuses with number") << "statuses" << QJsonValue(QJsonArray{"ok", 1}) << false;
        QTest::newRow("checkedAt as text") << "checkedAt" << QJsonValue("2026-01-01") << false;
        QTest::newRow("checkedAt null") << "checkedAt" << QJsonValue(QJsonValue::Null) << false;
        QTest::newRow("message null") << "message" << QJsonValue(QJsonValue::Null) << true;
        QTest::newRow("registrar null") << "registrar" << QJsonValue(QJsonValue::Null) << true;
        QTest::newRow("expiresAt null") << "expiresAt" << QJsonValue(QJsonValue::Null) << true;
        QTest::newRow("registrar as number") << "registrar" << QJsonValue(1) << false;
        QTest::newRow("createdAt as text") << "createdAt" << QJsonValue("yesterday") << false;
        QTest::newRow("message as bool") << "message" << QJsonValue(false) << false;
        QTest::newRow("extra key") << "foo" << QJsonValue("bar") << true;
    }
    void decodeRules()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, decodes);
        QJsonObject o = parse(minimalJson);
        // Undefined stands for an absent key, while Null is inserted like other values and tests a
        // key that is present.
        if (value.isUndefined())
            o.remove(key);
        else
            o.insert(key, value);
        const auto decoded = DomainLookup::fromJson(o);
        QCOMPARE(bool(decoded), decodes);
        // A null must read as unset, not as empty text or a zero date. minimalJson has none of
        // these three keys, so all can be checked whichever one the row set.
        if (decoded && (key == "message" || key == "registrar" || key == "expiresAt")) {
            QVERIFY(!decoded->message && !decoded->registrar && !decoded->expiresAt);
        }
    }

    void decodeNeedsAnObject()
    {
        QVERIFY(!DomainLookup::fromJson(QJsonValue(QJsonArray{})));
        QVERIFY(!DomainLookup::fromJson(QJsonValue("a.com")));
        QVERIFY(!DomainLookup::fromJson(QJsonValue(QJsonValue::Null)));
    }

    // Each of the eleven copies differs from base in one field, and the index printed on failure
    // tells which. A new field needs another variant here and a higher loop count above.
    void equalityCoversEveryField()
    {
        const DomainLookup base = fullLookup();
        QList<DomainLookup> variants;
        for (int i = 0; i < 11; ++i)
            variants.append(base);
        variants[0].domain = "example.net";
        variants[1].availability = Availability::error;
        variants[2].registrar.reset();
        variants[3].createdAt = base.createdAt->addMSecs(1);
        variants[4].expiresAt.reset();
        variants[5].updatedAt = base.updatedAt->addSecs(-1);
        // Same two statuses in reverse, so order counts in equality.
        variants[6].statuses = QStringList{base.statuses[1], base.statuses[0]};
        variants[7].nameservers.removeLast();
        variants[8].source = "WHOIS";
        // The optional still holds a string, though a null one; variants 2 and 4 cover optionals
        // without a value.
        variants[9].message = QString();
        variants[10].checkedAt = base.checkedAt.addMSecs(1);
        for (int i = 0; i < variants.size(); ++i)
            QVERIFY2(!(variants[i] == base), qPrintable(QString::number(i)));
        DomainLookup same = base;
        // The same instant, shown nine hours ahead. Equality goes by instant, so the hash must as
        // well, or equal lookups could both sit in a QSet.
        same.checkedAt = base.checkedAt.toTimeZone(QTimeZone("Asia/Tokyo"));
        QCOMPARE(same, base);
        QCOMPARE(qHash(same), qHash(base));
        QCOMPARE(qHash(base, 7), qHash(fullLookup(), 7));
        // Usable as a QSet element.
        QSet<DomainLookup> set{base, same, variants[10]};
        // base and same collapse into one element; variants[10] is a millisecond later and stays,
        // which makes two.
        QCOMPARE(set.size(), 2);
    }

    void storesInQVariant()
    {
        const QVariant v = QVariant::fromValue(fullLookup());
        QCOMPARE(v.value<DomainLookup>(), fullLookup());
    }

    // Expected texts are lower case with spaces, digits, punctuation and line ends dropped, so
    // "client-hold 1" and "CLIENT_HOLD" both give "clienthold". A link isn't cut off: its letters
    // run on after the status, so code that looks for a status must not expect the whole text to
    // match.
    void normalizedStatuses_data()
    {
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("spaces and digits") << QStringList{"Pending Delete", "client-hold 1"}
                                           << QStringList{"pendingdelete", "clienthold"};
        QTest::newRow("empty") << QStringList{} << QStringList{};
        QTest::newRow("link") << QStringList{"clientHold https://icann.org/epp"}
                              << QStringList{"clientholdhttpsicannorgepp"};
        QTest::newRow("redemption") << QStringList{"redemption period"} << QStringList{"redemptionperiod"};
        QTest::newRow("snake") << QStringList{"CLIENT_HOLD"} << QStringList{"clienthold"};
        QTest::newRow("line ends and tabs") << QStringList{"server\r\nHold\t[Z]"} << QStringList{"serverholdz"};
        QTest::newRow("other scripts kept") << QStringList{"Статус 1"} << QStringList{"статус"};
        // The accent is a separate combining mark, not a letter, so a filter that keeps letters
        // alone would lose it.
        QTest::newRow("combining accent kept") << QStringList{QString::fromUtf8("Cafe\u0301!")}
                                               << QStringList{QString::fromUtf8("cafe\u0301")};
        // Lower-casing turns this one capital into two code points, i and a combining dot, and
        // both must survive.
        QTest::newRow("full lowercase mapping") << QStringList{QString::fromUtf8("\u0130X")}
                                                << QStringList{QString::fromUtf8("i\u0307x")};
    }
    void normalizedStatuses()
    {
        QFETCH(QStringList, statuses);
        QFETCH(QStringList, expected);
        DomainLookup l;
        l.statuses = statuses;
        QCOMPARE(l.normalizedStatuses(), expected);
    }

    // A first word with a small letter directly before an ASCII capital is split there, and what
    // follows the word is dropped. Without such a place the whole text is just lower-cased, which
    // is why the link stays after "ok" but not after "clientTransferProhibited". A run of capitals
    // stays together: "aBC" gives "a bc".
    void statusLabel_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("leading spaces") << "  serverHold" << "server hold";
        QTest::newRow("aBC") << "aBC" << "a bc";
        QTest::newRow("aBcD") << "aBcD" << "a bc d";
        QTest::newRow("camel with link") << "clientTransferProhibited https://icann.org/epp#clientTransferProhibited"
                                         << "client transfer prohibited";
        QTest::newRow("serverHold") << "serverHold" << "server hold";
        QTest::newRow("ABC") << "ABC" << "abc";
        QTest::newRow("Active") << "Active" << "active";
        QTest::newRow("multi-word lower") << "client transfer prohibited" << "client transfer prohibited";
        QTest::newRow("ok with link") << "ok https://ICANN.org/epp#OK" << "ok https://icann.org/epp#ok";
        QTest::newRow("spaces only") << "   " << "   ";
        QTest::newRow("non-ASCII upper") << QString::fromUtf8("statusÉtat") << QString::fromUtf8("statusétat");
    }
    void statusLabel()
    {
        QFETCH(QString, status);
        QFETCH(QString, label);
        QCOMPARE(DomainLookup::statusLabel(status), label);
    }

    // One label per status, in the same order, so the two lists can be read side by side.
    void statusLabelsFollowStatuses()
    {
        DomainLookup l;
        l.statuses = {"serverHold", "ok"};
        QCOMPARE(l.statusLabels(), QStringList({"server hold", "ok"}));
    }
};

// Runs without a GUI application. The Q_OBJECT class is defined in this .cpp, so moc's output has
// to be included after it.
QTEST_GUILESS_MAIN(TestDomainLookup)
#include "tst_domainlookup.moc"
