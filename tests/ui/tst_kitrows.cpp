/*
 * Checks the look a result row gets for the different lookup outcomes, the entries of the domain
 * actions menu, the expiry text in several locales and the index of stored domains. A table test
 * pairs a _data slot, which names columns and fills rows, with a slot of the same name that Qt
 * Test runs once per row. Values must be streamed in the order and type of the columns. Expected
 * results are packed into strings joined by "|" or ":", so one comparison covers several fields.
 * Only the index test needs a store; the others call functions on plain values.
 */
#include <QtTest>

#include "DomainActions.h"
#include "DomainIndex.h"
#include "DomainLookup.h"
#include "DomainLookupService.h"
#include "OwnedDomain.h"
#include "ResultRowLook.h"
#include "TempStore.h"
#include "WatchedDomain.h"

// The result row's look and the domain actions menu, as tables, and the index of watched and
// owned domains that both read.
class TestKitRows : public QObject
{
    Q_OBJECT

    static QString facts(const ResultRowLook &look)
    {
        // Joins the facts in a fixed order, leaving out those that do not apply, so a stray or
        // missing fact changes the string. A watched and owned domain with an expiry gives
        // "Expires Mar 4, 2027|Watching|In portfolio"; a row without facts gives an empty string.
        QStringList items;
        if (!look.expiryText.isEmpty())
            items << look.expiryText;
        if (look.showsWatching)
            items << QStringLiteral("Watching");
        if (look.showsPortfolio)
            items << QStringLiteral("In portfolio");
        return items.join(u'|');
    }

private slots:
    void rowLook_data()
    {
        // The columns up to "expires" are the input for resultRowLook(); those from "card" on are
        // the expected look, packed the way rowLook() packs the actual one.
        QTest::addColumn<Availability>("availability");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<bool>("hasIdeaName");
        QTest::addColumn<bool>("watched");
        QTest::addColumn<bool>("owned");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("expires");
        // fill|fill opacity|hover opacity|bordered, glyph|colour, detail kind|text|colour, facts,
        // badge, quick action|title|enabled, menu button|filled
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("glyph");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("facts");
        QTest::addColumn<bool>("badge");
        QTest::addColumn<QString>("quick");
        QTest::addColumn<QString>("menuButton");

        const auto A = Availability::available;
        const auto R = Availability::registered;
        const auto U = Availability::unavailable;
        const auto E = Availability::error;
        const auto C = Availability::checking;
        // A null string, not just an empty one: rowLook() sets the input's message only when the
        // column is not null, so these rows test the default texts.
        const QString none;
        QTest::newRow("available, capture")
            << A << false << false << false << false << none << false << "appGreen|0.07|0.12|1" << "available|green"
            << "message|Available to register|appGreenText" << "" << false << "saveIdea|Save Idea|1" << "1|1";
        // A message replaces only the detail text; card, glyph, colours and quick action stay
        // those of an available row.
        QTest::newRow("available with a message")
            << A << false << false << false << false << "Premium name" << false << "appGreen|0.07|0.12|1"
            << "available|green" << "message|Premium name|appGreenText" << "" << false << "saveIdea|Save Idea|1"
            << "1|1";
        // A compact row offers no quick action, which packs as "||0", and its menu button is shown
        // without a fill, hence "1|0".
        QTest::newRow("available in an idea, compact")
            << A << true << true << false << false << none << false << "appGreen|0.07|0.12|1" << "available|green"
            << "message|Available to register|appGreenText" << "" << false << "||0" << "1|0";
        QTest::newRow("registered, expiring, capture")
            << R << false << false << false << false << none << true << "appOrangeFixed|0.07|0.12|1"
            << "registered|orange" << "facts||secondaryText" << "Expires Mar 4, 2027" << false << "watch|Watch|1"
            << "1|1";
        // Watching a domain keeps the quick action in place but retitles and disables it:
        // "watch|Watch|1" becomes "watch|Watching|0". Owning it only adds a fact.
        QTest::newRow("registered, watched and owned")
            << R << false << false << true << true << none << true << "appOrangeFixed|0.07|0.12|1"
            << "registered|orange" << "facts||secondaryText" << "Expires Mar 4, 2027|Watching|In portfolio" << false
            << "watch|Watching|0" << "1|1";
        QTest::newRow("registered, no expiry, nowhere")
            << R << false << false << false << false << none << false << "appOrangeFixed|0.07|0.12|1"
            << "registered|orange" << "facts||secondaryText" << "" << false << "watch|Watch|1" << "1|1";
        // Compact drops the quick action even though this domain could still be watched, but the
        // facts remain.
        QTest::newRow("registered, compact, owned")
            << R << true << true << false << true << none << false << "appOrangeFixed|0.07|0.12|1"
            << "registered|orange" << "facts||secondaryText" << "In portfolio" << false << "||0" << "1|0";
        // Shares the card of a registered row and differs in glyph, in showing a message instead
        // of facts, and in having no quick action.
        QTest::newRow("unavailable")
            << U << false << false << false << false << none << false << "appOrangeFixed|0.07|0.12|1"
            << "unavailable|appOrange" << "message|No additional information|secondaryText" << "" << false << "||0"
            << "1|1";
        QTest::newRow("unavailable with a message")
            << U << true << false << false << false << "Reserved by the registry" << false
            << "appOrangeFixed|0.07|0.12|1" << "unavailable|appOrange"
            << "message|Reserved by the registry|secondaryText" << "" << false << "||0" << "1|0";
        // An error row has no fill at rest and no border, only a faint fill on hover, and it shows
        // the status badge, which the other outcomes here do not.
        QTest::newRow("error")
            << E << false << false << false << false << none << false << "primaryText|0|0.05|0" << "error|neutral"
            << "message|No additional information|secondaryText" << "" << true << "||0" << "1|1";
        QTest::newRow("error with a message, compact")
            << E << true << true << false << false << "Timed out" << false << "primaryText|0|0.05|0"
            << "error|neutral" << "message|Timed out|secondaryText" << "" << true << "||0" << "1|0";
        // While checking there is no glyph, so the packed pair is just "|", and no menu button.
        // The filled flag still follows compact, which makes "0|1" here and "0|0" in the compact
        // row.
        QTest::newRow("checking")
            << C << false << false << false << false << none << false << "primaryText|0|0.05|0" << "|"
            << "checking|Checking registry…|tertiaryText" << "" << false << "||0" << "0|1";
        // The domain is watched, yet no "Watching" fact is expected until the check has ended.
        QTest::newRow("checking, compact, watched")
            << C << true << true << true << false << none << false << "primaryText|0|0.05|0" << "|"
            << "checking|Checking registry…|tertiaryText" << "" << false << "||0" << "0|0";
    }

    void rowLook()
    {
        QFETCH(Availability, availability);
        QFETCH(bool, compact);
        QFETCH(bool, hasIdeaName);
        QFETCH(bool, watched);
        QFETCH(bool, owned);
        QFETCH(QString, message);
        QFETCH(bool, expires);

        ResultRowInput input;
        input.availability = availability;
        if (!message.isNull())
            input.message = message;
        // Noon UTC is still 4 March in zones from twelve hours behind to just under twelve ahead,
        // so a conversion to local time there would not change the expected date.
        if (expires)
            input.expiresAt = QDateTime(QDate(2027, 3, 4), QTime(12, 0), Qt::UTC);
        input.compact = compact;
        input.hasIdeaName = hasIdeaName;
        input.watched = watched;
        input.owned = owned;
        // The locale is fixed because the expected facts spell the date the US way, whatever the
        // machine's own locale is.
        const ResultRowLook look = resultRowLook(input, QLocale(QLocale::English, QLocale::UnitedStates));

        const auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
        QFETCH(QString, card);
        // Each arg() call replaces the lowest marker left, so the calls must keep the order of the
        // card's fields. Opacities print in short form: 0.07 as "0.07" and zero as "0".
        QCOMPARE(QStringLiteral("%1|%2|%3|%4")
                     .arg(look.fill)
                     .arg(look.fillOpacity)
                     .arg(look.hoverFillOpacity)
                     .arg(flag(look.bordered)),
                 card);
        QFETCH(QString, glyph);
        QCOMPARE(look.glyph + u'|' + look.glyphColor, glyph);
        QFETCH(QString, detail);
        QCOMPARE(look.detailKind + u'|' + look.detailText + u'|' + look.detailColor, detail);
        QFETCH(QString, facts);
        QCOMPARE(TestKitRows::facts(look), facts);
        QFETCH(bool, badge);
        QCOMPARE(look.showsStatusBadge, badge);
        QFETCH(QString, quick);
        QCOMPARE(look.quickAction + u'|' + look.quickActionTitle + u'|' + flag(look.quickActionEnabled), quick);
        QFETCH(QString, menuButton);
        QCOMPARE(flag(look.showsMenuButton) + u'|' + flag(look.menuButtonFilled), menuButton);
        // The card string holds only whether there is a border, so its opacity is checked apart,
        // and only for rows that draw one.
        if (look.bordered)
            QCOMPARE(look.borderOpacity, 0.22);
        // Depends on the idea name alone, not on the availability: a registered row without one
        // can also save an idea here, and it is left to DomainActions::items() not to offer it.
        QCOMPARE(look.canSaveIdea, !hasIdeaName);
    }

    // Where the list says "offline" once, a row that reached no server says "No connection" and
    // keeps its reason for its tip; elsewhere it shows the whole message, and other failures
    // always keep theirs.
    void offlineRowDetail_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("saidAbove");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("tip");
        // Built with the lookup's own function, so the test does not repeat its wording. The look
        // has to recognise such a message and take the reason, "Connection refused", back out for
        // the tip.
        const QString offline = LookupText::offlineMessage("Connection refused");
        QTest::newRow("offline, said above") << offline << true << "No connection" << "Connection refused";
        QTest::newRow("offline, nothing above") << offline << false << offline << "";
        // With an empty reason the message must still count as offline; only the tip stays empty.
        QTest::newRow("offline without a reason") << LookupText::offlineMessage("") << true << "No connection" << "";
        // The flag changes nothing for a failure that is not an offline one: the whole text stays
        // and needs no tip.
        QTest::newRow("other failure, said above") << "Timed out" << true << "Timed out" << "";
    }

    void offlineRowDetail()
    {
        QFETCH(QString, message);
        QFETCH(bool, saidAbove);
        QFETCH(QString, detail);
        QFETCH(QString, tip);
        ResultRowInput input;
        input.availability = Availability::error;
        input.message = message;
        input.offlineSaidAbove = saidAbove;
        const ResultRowLook look = resultRowLook(input);
        QCOMPARE(look.detailText, detail);
        QCOMPARE(look.detailTip, tip);
        QVERIFY(look.showsStatusBadge);
    }

    void expiryFollowsTheLocale_data()
    {
        // Order, month name and punctuation of the date follow the locale, while the word
        // "Expires" stays English.
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "Expires Mar 4, 2027";
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "Expires 4. März 2027";
        QTest::newRow("fr_FR") << QLocale(QLocale::French, QLocale::France) << "Expires 4 mars 2027";
    }

    void expiryFollowsTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        const QDateTime expiry(QDate(2027, 3, 4), QTime(12, 0), Qt::UTC);
        QCOMPARE(expiryText(expiry, locale), text);
    }

    void menuEntries_data()
    {
        QTest::addColumn<Availability>("availability");
        QTest::addColumn<bool>("canSaveIdea");
        QTest::addColumn<bool>("watched");
        QTest::addColumn<bool>("owned");
        // Each entry as action:title:symbol, with "!" before a disabled one.
        QTest::addColumn<QStringList>("entries");

        // These entries end the menu for every availability. The divider has neither title nor
        // symbol, so it packs as "divider::", and it must count as enabled or it would gain a "!".
        const QStringList tail{"divider::", "copy:Copy Domain:doc.on.doc", "openInBrowser:Open in Browser:safari"};
        QTest::newRow("available, capture")
            << Availability::available << true << false << false
            << QStringList{"saveIdea:Save Idea:lightbulb"} + tail;
        QTest::newRow("available in an idea: the divider comes first")
            << Availability::available << false << false << false << tail;
        // Saving an idea is allowed by the flag, but a registered domain offers watching and
        // owning instead.
        QTest::newRow("registered")
            << Availability::registered << true << false << false
            << QStringList{"watch:Add to Watchlist:binoculars", "addToPortfolio:I Own This Domain:checkmark.seal"}
                   + tail;
        // Entries that no longer apply are disabled, not removed, and keep their title, unlike the
        // row's quick action, which changes to "Watching".
        QTest::newRow("registered, watched and owned")
            << Availability::registered << true << true << true
            << QStringList{"!watch:Add to Watchlist:binoculars", "!addToPortfolio:I Own This Domain:checkmark.seal"}
                   + tail;
        QTest::newRow("registered, owned only")
            << Availability::registered << false << false << true
            << QStringList{"watch:Add to Watchlist:binoculars", "!addToPortfolio:I Own This Domain:checkmark.seal"}
                   + tail;
        QTest::newRow("unavailable") << Availability::unavailable << true << false << false << tail;
        // With all three flags set, a failed check still leaves only the common entries.
        QTest::newRow("error") << Availability::error << true << true << true << tail;
        QTest::newRow("checking") << Availability::checking << true << false << false << tail;
    }

    void menuEntries()
    {
        QFETCH(Availability, availability);
        QFETCH(bool, canSaveIdea);
        QFETCH(bool, watched);
        QFETCH(bool, owned);
        QFETCH(QStringList, entries);
        QStringList actual;
        // The + operators bind tighter than <<, so the whole text of an item is appended as one
        // string. The conditional needs its parentheses to yield just the "!" prefix.
        for (const DomainActionItem &item : DomainActions::items(availability, canSaveIdea, watched, owned))
            actual << (item.enabled ? QString() : QStringLiteral("!")) + item.action + u':' + item.title + u':'
                          + item.systemImage;
        QCOMPARE(actual, entries);
    }

    void sharedLabels()
    {
        QCOMPARE(DomainActions::copyDomainLabel(), makeSystemImageLabel("Copy Domain", "doc.on.doc"));
        QCOMPARE(DomainActions::openInBrowserLabel(), makeSystemImageLabel("Open in Browser", "safari"));
    }

    // A domain watched or owned anywhere shows in the index at the next save, and only for its
    // exact text.
    void indexFollowsTheStore()
    {
        TempStore store;
        QVERIFY2(store.isValid(), qPrintable(store.errorText()));
        DomainIndex *index = DomainIndex::of(&store.context());
        // Asking again for the same context must return the same index, since a second one would
        // not share its signal with those already connected.
        QCOMPARE(DomainIndex::of(&store.context()), index);
        QVERIFY(!index->isWatched("acme.com"));
        // Created before the first save, so that the count below covers it.
        QSignalSpy revisions(index, &DomainIndex::revisionChanged);

        auto *watched = new WatchedDomain;
        watched->setDomain("acme.com");
        store->insert(watched);
        QVERIFY(store->save());
        // The insert and the save together announce one new revision, not one each.
        QCOMPARE(revisions.count(), 1);
        QVERIFY(index->isWatched("acme.com"));
        QVERIFY(!index->isWatched("Acme.com"));
        QVERIFY(!index->isOwned("acme.com"));

        auto *owned = new OwnedDomain;
        owned->setDomain("acme.com");
        store->insert(owned);
        QVERIFY(store->save());
        QVERIFY(index->isOwned("acme.com"));

        // The domain is still owned, so only the watched half of the index may lose it.
        store->remove(watched);
        QVERIFY(store->save());
        QVERIFY(!index->isWatched("acme.com"));
        QVERIFY(index->isOwned("acme.com"));
    }
};

// Runs with a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestKitRows)
#include "tst_kitrows.moc"
