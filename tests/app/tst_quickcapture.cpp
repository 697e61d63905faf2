/*
 * Drives the Quick Capture model with scripted lookups and a scheduler whose time moves only when
 * a test advances it. Setting a name yields a candidate at once, a pause of 450 ms starts the
 * preview, and a save asks for the close 650 ms later. Lookup answers arrive through the event
 * loop instead, so tests wait for them with the QTRY macros. Every test gets a new fixture and a
 * started card from `init`, and `cleanup` takes them down in a fixed order.
 */
#include <QtTest>

#include "AppFixture.h"
#include "Idea.h"
#include "capture/QuickCaptureModel.h"
#include "common/Toasts.h"
#include "Wait.h"

#include <QAbstractItemModelTester>

using namespace std::chrono_literals;

namespace {
// Keeps the order of the rows, so comparing the result checks the sequence of the chips as well as
// their texts.
QStringList chipsOf(const LookupListModel *model)
{
    QStringList chips;
    for (const DomainLookup &row : model->rows())
        chips.append(QuickCaptureModel::chipText(row.domain));
    return chips;
}

const QStringList defaultChips = {".com", ".co", ".ai", ".io", ".dev", ".app", ".net", ".org"};
} // namespace

// The Quick Capture card without a window: candidate, preview, save and its close.
class TestQuickCapture : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AppFixture> app;
    // Built on the fixture's lookups, operations and scheduler, so it has to go before `app`; the
    // declaration order gives the same result if `cleanup` is not reached.
    std::unique_ptr<QuickCaptureModel> card;

    QList<Idea *> ideas() { return app->context().fetch<Idea>(); }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<AppFixture>();
        QVERIFY(app->start());
        card = std::make_unique<QuickCaptureModel>(&app->lookups, app->state->operations(), app->scheduler);
        card->startCard();
    }

    void cleanup()
    {
        // The card goes first, then objects waiting for deferred deletion. Held lookups are
        // released next, and the monitor's running ones awaited, so that nothing is still in
        // flight when the fixture is destroyed.
        card.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app->lookups.releaseAll();
        Wait::until([this] { return !app->state->monitor() || app->state->monitor()->inFlight().isEmpty(); });
        app.reset();
    }

    void candidate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QStringList>("chips");
        QTest::newRow("bare name") << "Acme" << "acme.com" << defaultChips;
        // The typed extension is not among the defaults, so it leads and the eight defaults
        // follow, nine chips in all.
        QTest::newRow("full domain") << "acme.studio" << "acme.studio" << QStringList{".studio"} + defaultChips;
        QTest::newRow("spaces removed") << "hello world" << "helloworld.com" << defaultChips;
        QTest::newRow("lone hyphen") << "-" << "" << QStringList{};
        QTest::newRow("punctuation only") << "?!." << "" << QStringList{};
        QTest::newRow("letters outside ASCII") << QString::fromUtf8("bücher") << "xn--bcher-kva.com" << defaultChips;
        // The candidate carries the A-label, while the chip shows the extension in its own script.
        QTest::newRow("extension outside ASCII") << QString::fromUtf8("bücher.рф") << "xn--bcher-kva.xn--p1ai"
                                                 << QStringList{QString::fromUtf8(".рф")} + defaultChips;
        QTest::newRow("emoji") << QString::fromUtf8("\U0001F600") << "" << QStringList{};
    }
    void candidate()
    {
        QFETCH(QString, name);
        QFETCH(QString, candidate);
        QFETCH(QStringList, chips);
        QAbstractItemModelTester tester(card->preview());
        card->setName(name);
        QCOMPARE(card->candidate(), candidate);
        QVERIFY(card->preview()->isEmpty());
        // 449 ms is one short of the pause: the preview must still be empty here and have all its
        // rows after the next millisecond.
        app->scheduler.advance(449ms);
        QVERIFY(card->preview()->isEmpty());
        app->scheduler.advance(1ms);
        QCOMPARE(chipsOf(card->preview()), chips);
        QTRY_VERIFY(!card->isPreviewing());

        // Without a candidate Return does nothing.
        if (candidate.isEmpty()) {
            card->save();
            QVERIFY(!card->saved());
            QVERIFY(ideas().isEmpty());
        }
    }

    void letterCaseStartsNoNewPreview()
    {
        app->lookups.holdAll();
        card->setName("Acme");
        app->scheduler.advance(450ms);
        // Eight domains are to be checked, but six run at a time, so six are held and two have not
        // started.
        QTRY_COMPARE(app->lookups.waiting().size(), 6);
        QSignalSpy candidateChanged(card.get(), &QuickCaptureModel::candidateChanged);
        // Both spellings give acme.com, so there is no signal, no new pause and no cancelled
        // lookup.
        card->setName("ACME");
        QCOMPARE(card->candidate(), QStringLiteral("acme.com"));
        QCOMPARE(candidateChanged.count(), 0);
        QCOMPARE(app->scheduler.pendingCount(), 0);
        QVERIFY(app->lookups.cancelled.isEmpty());
        app->lookups.releaseAll();
        QTRY_VERIFY(!card->isPreviewing());
    }

    void chipLook_data()
    {
        QTest::addColumn<QString>("availability");
        QTest::addColumn<QString>("tone");
        QTest::addColumn<QString>("status");
        QTest::newRow("available") << "available" << "green" << "Available";
        QTest::newRow("registered") << "registered" << "orange" << "Taken";
        QTest::newRow("unavailable") << "unavailable" << "amber" << "Unavailable";
        QTest::newRow("error") << "error" << "neutral" << "Unable to check";
        QTest::newRow("checking") << "checking" << "neutral" << QString::fromUtf8("Checking…");
    }
    void chipLook()
    {
        QFETCH(QString, availability);
        QFETCH(QString, tone);
        QFETCH(QString, status);
        QCOMPARE(QuickCaptureModel::chipTone(availability), tone);
        QCOMPARE(QuickCaptureModel::chipToolTip("acme.io", availability), QString::fromUtf8("acme.io · ") + status);
        // The chip takes everything from the first dot on; a name without a dot leaves just the
        // dot.
        QCOMPARE(QuickCaptureModel::chipText("acme.co.uk"), QStringLiteral(".co.uk"));
        QCOMPARE(QuickCaptureModel::chipText("nodot"), QStringLiteral("."));
    }

    void placement()
    {
        // Centred across, with the top at 18% of the height: (1440 - 560) / 2 = 440 and 0.18 × 875
        // = 157.5. The second screen adds its own origin: 1920 + 360 = 2280 and 30 + 180 = 210.
        QCOMPARE(QuickCaptureModel::placement(QRectF(0, 0, 1440, 875), QSizeF(560, 120)), QPointF(440, 157.5));
        QCOMPARE(QuickCaptureModel::placement(QRectF(1920, 30, 1280, 1000), QSizeF(560, 120)), QPointF(2280, 210));
    }

    void savePassesFinishedLookupsQuietlyThenCloses()
    {
        app->lookups.setAvailability("acme.com", Availability::available);
        app->lookups.hold("acme.org");
        card->setName("Acme");
        app->scheduler.advance(450ms);
        // Seven of the eight lookups have answered by now and only the held one is left.
        QTRY_COMPARE(app->lookups.waiting(), QStringList{"acme.org"});
        QVERIFY(card->isPreviewing());
        QSignalSpy close(card.get(), &QuickCaptureModel::closeRequested);

        card->save();
        QVERIFY(card->saved());
        QVERIFY(card->refusal().isEmpty());
        QCOMPARE(ideas().size(), 1);
        const QList<DomainLookup> stored = ideas().first()->lookups().values();
        // Only finished answers are stored with the idea: eight extensions less the one still
        // running.
        QCOMPARE(stored.size(), 7);
        for (const DomainLookup &lookup : stored)
            QVERIFY(lookup.domain != QStringLiteral("acme.org"));
        QVERIFY(!app->state->toasts()->toast());
        // The running lookup was stopped with the preview.
        QTRY_COMPARE(app->lookups.cancelled, QStringList{"acme.org"});

        app->scheduler.advance(649ms);
        QCOMPARE(close.count(), 0);
        app->scheduler.advance(1ms);
        QCOMPARE(close.count(), 1);
    }

    void closeBelongsToTheCardThatSaved()
    {
        card->setName("acme.io");
        QSignalSpy close(card.get(), &QuickCaptureModel::closeRequested);
        // Saves before the pause has passed: a save needs the candidate, not a preview.
        card->save();
        QVERIFY(card->saved());
        app->scheduler.advance(300ms);
        card->startCard(); // shown again: a new card
        QVERIFY(!card->saved());
        QVERIFY(card->name().isEmpty());
        // Well past the 650 ms of the first save, whose close must not hit the card shown since.
        app->scheduler.advance(1s);
        QCOMPARE(close.count(), 0);
    }

    void discardingTheCardCancelsItsPreview()
    {
        app->lookups.holdAll();
        card->setName("acme");
        app->scheduler.advance(450ms);
        QTRY_COMPARE(app->lookups.waiting().size(), 6);
        card->discardCard();
        // Only the six that had started count as cancelled; the other two never ran.
        QTRY_COMPARE(app->lookups.cancelled.size(), 6);
        QVERIFY(card->preview()->isEmpty());
        card->startCard();
        app->lookups.releaseAll();
        // Gives late answers of the discarded card time to arrive; they must not fill the new one.
        QTest::qWait(20);
        QVERIFY(card->preview()->isEmpty());
        // A pause still waiting is dropped as well.
        card->setName("other");
        card->discardCard();
        QCOMPARE(app->scheduler.pendingCount(), 0);
    }

    void aSaveThatStoresNothingKeepsTheCardOpen()
    {
        // Without operations there is nowhere to store the idea, so the save is refused, the card
        // stays open and the next edit clears the refusal.
        QuickCaptureModel unsaved(&app->lookups, nullptr, app->scheduler);
        unsaved.startCard();
        unsaved.setName("acme");
        QSignalSpy close(&unsaved, &QuickCaptureModel::closeRequested);
        unsaved.save();
        QVERIFY(!unsaved.saved());
        QVERIFY(!unsaved.refusal().isEmpty());
        app->scheduler.advance(1s);
        QCOMPARE(close.count(), 0);
        unsaved.setName("acme2");
        QVERIFY(unsaved.refusal().isEmpty());
    }
};

QTEST_MAIN(TestQuickCapture)
#include "tst_quickcapture.moc"
