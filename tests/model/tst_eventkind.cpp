/*
 * Pins down the texts, titles and order of the event kinds and the texts and order of the event
 * sources. Each text is taken through two parsers: the FromText one gives no value for an unknown
 * text, the FromRaw one falls back to a default, info for kinds and system for sources. Known
 * texts must survive the way to the enumeration and back.
 */
#include <QtTest>

#include "EventKind.h"

class TestEventKind : public QObject
{
    Q_OBJECT
private slots:
    void kindsInOrderWithTitles_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        // The position of a row is also the expected numeric value of the kind and its place in
        // allEventKinds(). Inserting or moving a kind therefore shifts all the rows after it.
        const QList<std::pair<const char *, const char *>> rows = {
            {"available", "A watched domain becomes available"},
            {"approaching", "A watched domain is approaching availability"},
            {"dropDay", "A watched domain reaches its expected availability day"},
            {"stageChange", "A watched domain enters grace, redemption or pending delete"},
            {"dropped", "A watched domain is no longer registered"},
            {"dns", "DNS stops resolving or nameservers change"},
            {"expiring", "A watched domain is approaching expiration"},
            {"renewal", "One of my domains has an upcoming renewal"},
            {"ssl", "An SSL certificate is expiring or has issues"},
            {"attention", "One of my domains requires attention"},
            {"ideaAvailable", "A domain for one of my ideas becomes available"},
            {"info", "General activity"},
        };
        for (int i = 0; i < rows.size(); ++i)
            QTest::newRow(rows[i].first) << i << QString(rows[i].first) << QString(rows[i].second);
    }
    void kindsInOrderWithTitles()
    {
        QFETCH(int, index);
        QFETCH(QString, text);
        QFETCH(QString, title);
        const QList<EventKind> all = allEventKinds();
        QCOMPARE(all.size(), 12);
        const EventKind kind = all.at(index);
        // Checks the number behind the kind as well as its place in the list; a list sorted
        // differently from the enumeration would fail here.
        QCOMPARE(int(kind), index);
        QCOMPARE(toText(kind), text);
        QCOMPARE(eventKindTitle(kind), title);
        QCOMPARE(eventKindFromText(text), std::optional(kind));
        QCOMPARE(eventKindFromRaw(text), kind);
    }

    void unknownKindTexts_data()
    {
        // Near misses of real texts: parsing is exact, so neither case nor a leading space is
        // forgiven.
        QTest::addColumn<QString>("text");
        QTest::newRow("DNS") << "DNS";
        QTest::newRow("Info") << "Info";
        QTest::newRow("leading space") << " dns";
        QTest::newRow("empty") << "";
        QTest::newRow("dropday") << "dropday";
    }
    void unknownKindTexts()
    {
        QFETCH(QString, text);
        QVERIFY(!eventKindFromText(text));
        QCOMPARE(eventKindFromRaw(text), EventKind::info);
    }

    void notificationKindsLeaveOutInfo()
    {
        const QList<EventKind> kinds = notificationKinds();
        QCOMPARE(kinds.size(), 11);
        QCOMPARE(kinds.first(), EventKind::available);
        QCOMPARE(kinds.last(), EventKind::ideaAvailable);
        QVERIFY(!kinds.contains(EventKind::info));
        // Removing the last entry gives the expected list only while info is the last of the
        // twelve kinds. A kind added after it would break this comparison.
        QList<EventKind> expected = allEventKinds();
        expected.removeLast();
        QCOMPARE(kinds, expected);
    }

    void sources_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("source"); // -1: no source
        QTest::newRow("watch") << "watch" << int(EventSource::watch);
        QTest::newRow("portfolio") << "portfolio" << int(EventSource::portfolio);
        QTest::newRow("idea") << "idea" << int(EventSource::idea);
        QTest::newRow("system") << "system" << int(EventSource::system);
        // Begins with the valid text "watch", which shows that the whole text must match and not
        // just its start.
        QTest::newRow("watchlist") << "watchlist" << -1;
        QTest::newRow("Watch") << "Watch" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void sources()
    {
        QFETCH(QString, text);
        QFETCH(int, source);
        const auto parsed = eventSourceFromText(text);
        if (source < 0) {
            QVERIFY(!parsed);
            // An unknown source still gets a usable value, so a caller of the raw parser cannot
            // tell it from a real "system" text.
            QCOMPARE(eventSourceFromRaw(text), EventSource::system);
        } else {
            QCOMPARE(int(*parsed), source);
            QCOMPARE(toText(EventSource(source)), text);
            QCOMPARE(eventSourceFromRaw(text), EventSource(source));
        }
    }

    void sourceOrder()
    {
        // The sources are compared as an ordered list, so reordering them fails even if none is
        // missing.
        QCOMPARE(allEventSources(), (QList<EventSource>{EventSource::watch, EventSource::portfolio,
                                                        EventSource::idea, EventSource::system}));
    }
};

QTEST_GUILESS_MAIN(TestEventKind)
#include "tst_eventkind.moc"
