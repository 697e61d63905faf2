/*
 * Fills a fresh store with domains whose state is known, opens the main window on it and reads
 * back the texts the items really hold. Records are seeded and saved, and lookup answers prepared,
 * before the window opens; a Ctrl+digit key then brings up the section. Each test looks at the
 * wording and, separately, at whether it was cut, because a shortened Text item still reports its
 * full string. Dates are counted from the harness's fixed time, so phrases with a number of days
 * stay the same on whatever day the tests run.
 */
#include <QtTest>

#include "CheckEntry.h"
#include "DomainLookupService.h"
#include "FaviconImage.h"
#include "Idea.h"
#include "ModelContext.h"
#include "ScreenHarness.h"
#include "WatchedDomain.h"

#include <QQuickItem>
#include <QQuickWindow>

// Texts that have room are shown whole: the owned card's one issue pill, the idea's actions menu,
// the registered facts of an idea's other extensions and the idea's offline rows. Each case is
// grabbed light and dark (<build>/screen-gallery/texts-*.png) and every text in it is checked
// for a cut.
class TestScreenTexts : public QObject
{
    Q_OBJECT

private:
    // Takes the fake service's plain "registered" answer and adds a registrar and an expiry date.
    // With 95 the domain expires 95 days after the harness's fixed time, not after today.
    static DomainLookup registered(const QString &domain, int expiresInDays)
    {
        DomainLookup lookup = FakeLookupService::answer(domain, Availability::registered);
        lookup.registrar = QStringLiteral("Example Registrar, Inc.");
        lookup.expiresAt = ScreenHarness::fixedNow().addDays(expiresInDays);
        return lookup;
    }

private slots:
    // Qt Test calls this once before the first test. The source is set on the class, not on an
    // object, so it holds for every harness built later.
    void initTestCase()
    {
        // Site icons stay local: every tile shows its letter.
        FaviconImage::setSource([](QString) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; });
    }

    // Qt Test pairs this with ownedCardPill by its name and runs that test once for each row added
    // here.
    void ownedCardPill_data()
    {
        ScreenHarness::addAppearanceRows();
    }

    // One issue, and room beside it: "Renews in 15 days" whole.
    void ownedCardPill()
    {
        QFETCH(QString, appearance);
        ScreenHarness harness;
        harness.setAppearance(appearance);
        QVERIFY(harness.start());
        // The 15 days given here are the number the pill has to show.
        harness.seedOwned(QStringLiteral("renewsoon.com"), 15);
        harness.context().save();
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        QTest::keyClick(main, Qt::Key_4, Qt::ControlModifier);
        QQuickItem *card = harness.waitForItem(main, QStringLiteral("ownedCard-0"));
        QVERIFY(card);
        ScreenHarness::settle();
        QVERIFY(harness.grab(card, QStringLiteral("texts-owned-pill"), 8));
        QStringList shown;
        for (QQuickItem *item : card->findChildren<QQuickItem *>()) {
            // Asked by class name because the C++ type behind Text is not public. inherits() also
            // accepts types derived from it, and hidden texts are left out because nobody sees
            // them.
            if (item->isVisible() && item->inherits("QQuickText"))
                shown.append(item->property("text").toString());
        }
        // contains() on a list compares whole strings, so a longer text with these words in it
        // would not do. It still passes for an elided pill, whose text property stays complete;
        // cutTexts() covers that case.
        QVERIFY2(shown.contains(QStringLiteral("Renews in 15 days")), qPrintable(shown.join(u", ")));
        const QStringList cut = ScreenHarness::cutTexts(card);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", ")));
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    void ideaDetail_data()
    {
        ScreenHarness::addAppearanceRows();
    }

    // An idea whose other extensions are registered (watched and owned), offline and taken: the
    // facts line whole, the offline note once, and the actions menu as wide as its longest item.
    void ideaDetail()
    {
        QFETCH(QString, appearance);
        ScreenHarness harness;
        harness.setAppearance(appearance);
        QVERIFY(harness.start());
        Idea *idea = harness.seedIdea(QStringLiteral("brightpath.com"));
        // The detail checks the idea's extensions as it opens: these are the answers.
        FakeLookupService &lookups = harness.fixture.lookups;
        // One answer for each kind of result: two registered, two offline, one failed and one
        // available. The offline pair has different reasons on purpose of the count below:
        // together they may still give one note only.
        lookups.setAnswer(QStringLiteral("brightpath.com"), registered(QStringLiteral("brightpath.com"), 95));
        lookups.setAnswer(QStringLiteral("brightpath.ai"), registered(QStringLiteral("brightpath.ai"), 40));
        lookups.setOffline(QStringLiteral("brightpath.io"), QStringLiteral("Host rdap.nic.io not found"));
        lookups.setOffline(QStringLiteral("brightpath.app"), QStringLiteral("Connection refused"));
        // A failed check, not an offline one, so it must not add another offline text to the
        // panel.
        lookups.setAvailability(QStringLiteral("brightpath.dev"), Availability::error);
        lookups.setAvailability(QStringLiteral("brightpath.org"), Availability::available);
        // Only the .com answer is already stored with the idea, dated ten minutes before the fixed
        // time. The other extensions get theirs from the fake service once the detail opens.
        idea->setLookups({{QStringLiteral("brightpath.com"), registered(QStringLiteral("brightpath.com"), 95)}});
        idea->setLastCheckedAt(ScreenHarness::fixedNow().addSecs(-600));
        // The same domain is both watched and owned, and its 40 days agree with the lookup answer
        // above, so the two sources cannot contradict each other on screen.
        harness.seedWatched(QStringLiteral("brightpath.ai"), QStringLiteral("active"));
        harness.seedOwned(QStringLiteral("brightpath.ai"), 40);
        harness.context().save();

        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        QTest::keyClick(main, Qt::Key_2, Qt::ControlModifier);
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("ideaRow-0")));
        QQuickItem *actions = harness.waitForItem(main, QStringLiteral("ideaActionsButton"));
        QVERIFY(actions);
        QQuickItem *note = harness.waitForItem(main, QStringLiteral("ideaOfflineNote"));
        QVERIFY(note);
        QCOMPARE(note->property("text").toString(), LookupText::offline);
        ScreenHarness::settle(); // the panel slides in
        QVERIFY(harness.grab(main, QStringLiteral("texts-idea-detail")));
        // The note's parent item is taken as the panel, so the checks below leave out the list and
        // the sidebar. If the note moves into a deeper container, they cover less.
        QQuickItem *panel = note->parentItem();
        const QStringList cut = ScreenHarness::cutTexts(panel);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", ")));
        // Counts every visible text that contains the offline wording, even inside a longer
        // sentence. The note itself makes one; a second would mean that a row repeats it.
        int saying = 0;
        for (QQuickItem *item : panel->findChildren<QQuickItem *>()) {
            if (item->isVisible() && item->inherits("QQuickText")
                && item->property("text").toString().contains(LookupText::offline))
                ++saying;
        }
        QCOMPARE(saying, 1);

        ScreenHarness::click(actions);
        QTRY_VERIFY(ScreenHarness::isOpen(main, QStringLiteral("ideaActionsMenu")));
        // One entry is waited for before the picture; the loop below then takes the entries with
        // item(), which is not followed by a wait.
        QVERIFY(harness.waitForItem(main, QStringLiteral("domainAction-addToPortfolio")));
        ScreenHarness::settle(150);
        QVERIFY(harness.grab(main, QStringLiteral("texts-idea-menu")));
        // The plain C strings serve twice: as the end of the object name, "watch" giving
        // "domainAction-watch", and as the message if that entry is missing.
        for (const char *action : {"watch", "addToPortfolio", "copy", "openInBrowser"}) {
            QQuickItem *entry = ScreenHarness::item(main, QStringLiteral("domainAction-") + QLatin1String(action));
            QVERIFY2(entry, action);
            const QStringList entryCut = ScreenHarness::cutTexts(entry);
            QVERIFY2(entryCut.isEmpty(), qPrintable(entryCut.join(u", ")));
        }
        QTest::keyClick(main, Qt::Key_Escape);
        QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("ideaActionsMenu")));
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    void watchlistOffline_data()
    {
        ScreenHarness::addAppearanceRows();
    }

    // Watched domains whose last checks reached no server: "offline" once above the cards, each
    // card "Couldn't check" and its history the reason; a check that failed otherwise keeps its
    // own message.
    void watchlistOffline()
    {
        QFETCH(QString, appearance);
        ScreenHarness harness;
        harness.setAppearance(appearance);
        QVERIFY(harness.start());
        // Used twice: to seed the three cards and later to decide what each card should say. With
        // quiet.org added there are four cards, watchCard-0 to watchCard-3.
        const QStringList offline{"harbor.com", "meadow.io", "sunny.dev"};
        WatchedDomain *harbor = nullptr;
        for (const QString &domain : offline) {
            WatchedDomain *watched = harness.seedWatched(domain, QStringLiteral("active"));
            // offlineMessage() wraps the reason so that the screens can tell it from other errors:
            // the card hides the reason and the history shows it.
            watched->setLastError(LookupText::offlineMessage(QStringLiteral("Host rdap.example not found")));
            if (domain == QLatin1String("harbor.com"))
                harbor = watched;
        }
        // The first card's check history: notes of failed checks beside their dates.
        const QDateTime now = ScreenHarness::fixedNow();
        QList<CheckEntry> history;
        // Runs from eight days ago (i = 0) to five days ago (i = 3). With the failures three days
        // and one hour ago after them, the history is in order from oldest to newest.
        for (int i = 0; i < 4; ++i)
            history.append(CheckEntry{now.addDays(i - 8), Availability::registered, LifecycleStage::active});
        history.append(CheckEntry{now.addDays(-3), Availability::error, LifecycleStage::active, std::nullopt,
                                  QStringLiteral("The registry did not answer")});
        history.append(CheckEntry{now.addSecs(-3600), Availability::error, LifecycleStage::active, std::nullopt,
                                  LookupText::offlineMessage(QStringLiteral("Host rdap.example not found"))});
        harbor->setHistory(history);
        // Stored without offlineMessage(), so this card has to show the message itself and count
        // as an error.
        harness.seedWatched(QStringLiteral("quiet.org"), QStringLiteral("active"))
            ->setLastError(QStringLiteral("The registry did not answer"));
        harness.context().save();

        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        QTest::keyClick(main, Qt::Key_3, Qt::ControlModifier);
        QQuickItem *note = harness.waitForItem(main, QStringLiteral("watchOfflineNote"));
        QVERIFY(note);
        QCOMPARE(note->property("text").toString(), LookupText::offline);
        // The fourth card is waited for so that the loop below can fetch all four without waiting.
        QVERIFY(harness.waitForItem(main, QStringLiteral("watchCard-3")));
        ScreenHarness::settle();
        QVERIFY(harness.grab(main, QStringLiteral("texts-watchlist-offline")));
        for (int i = 0; i < 4; ++i) {
            // The order of the cards is not assumed: each card names its domain, and the expected
            // text follows from that.
            QQuickItem *card = ScreenHarness::item(main, QStringLiteral("watchCard-") + QString::number(i));
            QVERIFY(card);
            const QString domain = card->property("domain").toString();
            QQuickItem *status = card->findChild<QQuickItem *>(QStringLiteral("statusText"));
            QVERIFY(status);
            QCOMPARE(status->property("text").toString(),
                     offline.contains(domain) ? QStringLiteral("Couldn't check")
                                              : QStringLiteral("The registry did not answer"));
            // Being offline is not treated as an error of the domain, so hasError is true for
            // quiet.org alone.
            QCOMPARE(card->property("hasError").toBool(), !offline.contains(domain));
        }

        // The history of harbor.com: each note whole beside its date.
        QQuickItem *first = nullptr;
        for (int i = 0; i < 4 && !first; ++i) {
            QQuickItem *card = ScreenHarness::item(main, QStringLiteral("watchCard-") + QString::number(i));
            if (card->property("domain").toString() == QLatin1String("harbor.com"))
                first = card;
        }
        QVERIFY(first);
        ScreenHarness::click(first);
        QVERIFY(harness.waitForItem(main, QStringLiteral("historyOutcome")));
        ScreenHarness::settle();
        // The rows of a Repeater are the page's items, not its QObject children: walk the tree.
        QStringList notes;
        QStringList cut;
        // A depth-first walk with the list as its stack: the last item is taken off, its visual
        // children are added, and the loop ends when nothing is left.
        QList<QQuickItem *> pending{main->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeLast();
            // The children are added before the name is tested. After the continue they would be
            // lost, and with them each note below an item of another name.
            pending += item->childItems();
            if (item->objectName() != QLatin1String("historyOutcome") || !item->isVisible())
                continue;
            notes.append(item->property("text").toString());
            // Text sets truncated when it had to shorten what it shows, while the text property
            // keeps the whole string, so the message can still name the note that was cut.
            if (item->property("truncated").toBool())
                cut.append(item->property("text").toString());
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", ")));
        // The wrapped reason appears here as "Offline", a middle dot and the reason, whereas the
        // card said only "Couldn't check".
        QVERIFY2(notes.contains(QStringLiteral("Offline \u00B7 Host rdap.example not found")), qPrintable(notes.join(u", ")));
        QVERIFY2(notes.contains(QStringLiteral("The registry did not answer")), qPrintable(notes.join(u", ")));
        QVERIFY(harness.grab(main, QStringLiteral("texts-watch-history")));
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }
};

QTEST_MAIN(TestScreenTexts)
#include "tst_screen_texts.moc"
