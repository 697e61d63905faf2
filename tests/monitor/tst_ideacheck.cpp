/*
 * Runs Monitor::checkIdea() against scripted lookups and checks which candidates are asked, what
 * is stored and when, which changes raise an event, and what happens when the idea is edited,
 * deleted or checked again midway. Tests that need a half-finished check hold one domain, or the
 * end of the stream, start the task without waiting for it, look at the state, then release the
 * hold and run the task to its end. Candidates are asked in the order com, io, dev, and several
 * tests rely on that.
 */
#include <QtTest>

#include "MonitorFixture.h"
#include "Wait.h"

namespace {

DomainLookup lookupOf(const QString &domain, Availability availability, const QString &message = {})
{
    DomainLookup lookup;
    lookup.domain = domain;
    lookup.availability = availability;
    // A failed lookup has no source, and without a message the field keeps its default, so two
    // lookups built alike compare equal.
    lookup.source = availability == Availability::error ? QString() : QStringLiteral("RDAP");
    if (!message.isEmpty())
        lookup.message = message;
    return lookup;
}

const QString com = QStringLiteral("acme.com");
const QString io = QStringLiteral("acme.io");
const QString dev = QStringLiteral("acme.dev");

} // namespace

class TestIdeaCheck : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MonitorFixture> f;

    // "acme" with its own extensions com, io and dev, its lookups as given.
    Idea *ideaWith(const QMap<QString, DomainLookup> &lookups = {}, bool checkedBefore = false)
    {
        Idea *idea = f->addIdea(QStringLiteral("acme"), QStringList{"com", "io", "dev"});
        idea->setLookups(lookups);
        if (checkedBefore)
            idea->setLastCheckedAt(f->clock.now().addDays(-2));
        // addIdea() saved before the lookups and the check time were set. Saving again here and
        // zeroing the counter keeps these edits out of the saves counted for the monitor.
        f->context().save();
        f->saves = 0;
        return idea;
    }

    bool check(Idea *idea) { return f->run(f->monitor->checkIdea(idea)); }

private slots:
    // Qt Test calls init() and cleanup() around each test function and each data row, so no store,
    // clock or save count carries over.
    void init() { f = std::make_unique<MonitorFixture>(); }
    void cleanup() { f.reset(); }

    void checksEveryCandidate()
    {
        Idea *idea = ideaWith();
        f->services->setLookup(lookupOf(io, Availability::available));

        QVERIFY(check(idea));

        QCOMPARE(f->services->streams.size(), 1);
        QCOMPARE(f->services->streams[0].domains, (QStringList{com, io, dev}));
        QCOMPARE(f->services->streams[0].width, 6);
        // Three answers and the check time together cost one save.
        QCOMPARE(f->saves, 1);
        const QMap<QString, DomainLookup> stored = idea->lookups();
        // QMap sorts its keys, so dev comes before io here although io was asked first.
        QCOMPARE(stored.keys(), (QStringList{com, dev, io}));
        QCOMPARE(stored.value(io).availability, Availability::available);
        QCOMPARE(idea->lastCheckedAt(), f->clock.now());
        // io is available, but no earlier answer was stored for it, so there is no change to
        // report.
        QVERIFY(f->events().isEmpty());
        QVERIFY(f->monitor->inFlight().isEmpty());
    }

    // The first check may use what the capture screen just looked up; later ones ask afresh.
    void onlyLaterChecksForceFreshLookups()
    {
        Idea *idea = ideaWith();
        QVERIFY(check(idea));
        QVERIFY(check(idea));
        QCOMPARE(f->services->streams.size(), 2);
        QCOMPARE(f->services->streams[0].force, false);
        QCOMPARE(f->services->streams[1].force, true);
    }

    // A stored "registered" turning into "available" is the one case that raises an event. An
    // earlier error, an unfinished check or a missing answer does not prove that the domain was
    // taken.
    void availabilityEvent_data()
    {
        QTest::addColumn<QVariant>("before");
        QTest::addColumn<bool>("raised");
        QTest::newRow("registered") << QVariant(int(Availability::registered)) << true;
        QTest::newRow("unavailable") << QVariant(int(Availability::unavailable)) << false;
        QTest::newRow("error") << QVariant(int(Availability::error)) << false;
        QTest::newRow("checking") << QVariant(int(Availability::checking)) << false;
        QTest::newRow("available") << QVariant(int(Availability::available)) << false;
        // An invalid variant tells the test to store no lookup for io at all.
        QTest::newRow("not stored") << QVariant() << false;
    }

    void availabilityEvent()
    {
        QFETCH(QVariant, before);
        QFETCH(bool, raised);
        QMap<QString, DomainLookup> lookups;
        if (before.isValid())
            lookups.insert(io, lookupOf(io, Availability(before.toInt())));
        // Marked as checked before, so a row without an event owes that to the stored answer and
        // not to this being a first check.
        Idea *idea = ideaWith(lookups, true);
        f->services->setLookup(lookupOf(io, Availability::available));

        QVERIFY(check(idea));

        const QList<DomainEvent *> events = f->events();
        QCOMPARE(events.size(), raised ? 1 : 0);
        if (raised) {
            QCOMPARE(events[0]->kindRaw(), QStringLiteral("ideaAvailable"));
            QCOMPARE(events[0]->sourceRaw(), QStringLiteral("idea"));
            QCOMPARE(events[0]->domain(), io);
            QCOMPARE(events[0]->title(), QStringLiteral("acme.io is now available"));
            QCOMPARE(events[0]->detail(), QStringLiteral("A domain for your idea \u201Cacme\u201D can be registered."));
            QVERIFY(events[0]->isAlert());
            QCOMPARE(f->notifier.titles(), QStringList{QStringLiteral("acme.io is now available")});
        }
    }

    // An answer that says something about the domain outlives a failed lookup; an error or an
    // unfinished check is replaced by the new failure.
    void failedLookupKeepsDefiniteAnswer_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<bool>("kept");
        QTest::newRow("available") << int(Availability::available) << true;
        QTest::newRow("registered") << int(Availability::registered) << true;
        QTest::newRow("unavailable") << int(Availability::unavailable) << true;
        QTest::newRow("error") << int(Availability::error) << false;
        QTest::newRow("checking") << int(Availability::checking) << false;
    }

    void failedLookupKeepsDefiniteAnswer()
    {
        QFETCH(int, before);
        QFETCH(bool, kept);
        // The messages differ so that the comparison shows which lookup was stored, even in the
        // "error" row, where both have the same availability.
        const DomainLookup old = lookupOf(io, Availability(before), QStringLiteral("old message"));
        Idea *idea = ideaWith({{io, old}}, true);
        f->clock.advance(60);
        const DomainLookup failed = lookupOf(io, Availability::error, QStringLiteral("new message"));
        f->services->setLookup(failed);

        QVERIFY(check(idea));

        DomainLookup expected = kept ? old : failed;
        QCOMPARE(idea->lookups().value(io), expected);
    }

    void removedExtensionIsPrunedAtTheEnd()
    {
        Idea *idea = ideaWith({{dev, lookupOf(dev, Availability::registered)}});
        f->services->hold(io);
        QCoro::Task<> running = f->monitor->checkIdea(idea);
        // The task runs up to its first real wait as soon as it is called, so the idea already
        // counts as being checked.
        QVERIFY(f->monitor->isChecking(idea));

        // The check began with dev among its candidates, and an old answer for dev is stored. Both
        // the running stream and that entry have to give way to the extensions as they stand at
        // the end.
        idea->setCustomExtensions({QStringLiteral("com"), QStringLiteral("io")});
        f->services->release(io);
        QVERIFY(f->run(std::move(running)));

        QCOMPARE(idea->lookups().keys(), (QStringList{com, io}));
        QVERIFY(!f->monitor->isChecking(idea));
    }

    void answersAreStoredAsTheyArrive()
    {
        Idea *idea = ideaWith();
        f->services->hold(io);
        QCoro::Task<> running = f->monitor->checkIdea(idea);
        // com has been answered and io is held. dev comes after io, so com is the only key stored
        // so far, and the check time stays unset until the check ends.
        QVERIFY(Wait::until([&] { return f->services->pendingRequests() == 1; }));
        QCOMPARE(idea->lookups().keys(), QStringList{com});
        QVERIFY(!idea->lastCheckedAt().isValid());
        f->services->release(io);
        QVERIFY(f->run(std::move(running)));
        QCOMPARE(idea->lookups().size(), 3);
    }

    void deletedWhileLookupsRun()
    {
        Idea *idea = ideaWith({}, true);
        f->services->setLookup(lookupOf(io, Availability::available));
        f->services->hold(io);
        QCoro::Task<> running = f->monitor->checkIdea(idea);
        QVERIFY(f->monitor->isChecking(idea));

        f->context().remove(idea);
        QVERIFY(f->context().save());
        // The test's own save of the deletion was counted too; from here on, a count above zero
        // would come from the monitor.
        f->saves = 0;
        f->services->release(io);
        QVERIFY(f->run(std::move(running)));

        QVERIFY(!f->context().hasChanges());
        QCOMPARE(f->saves, 0);
        // The removed object can still be read here, which shows that the late answer for io was
        // not written to it.
        QVERIFY(!idea->lookups().contains(io));
        QVERIFY(f->monitor->inFlight().isEmpty());
        // The monitor drops the stream when io's answer finds the idea gone, so dev, next in line,
        // is never looked up.
        QCOMPARE(f->services->abandonedStreams, 1);
        QCOMPARE(f->services->lookupCount(dev), 0);
        QVERIFY(f->events().isEmpty());
    }

    // Deleted after its last answer, while the stream was still ending: no final write either.
    void deletedAfterTheLastAnswer()
    {
        Idea *idea = ideaWith({}, true);
        f->services->holdStreamEnd();
        QCoro::Task<> running = f->monitor->checkIdea(idea);
        // All three answers are stored at this point, and what remains of the check is its final
        // write.
        QVERIFY(Wait::until([&] { return idea->lookups().size() == 3; }));

        f->context().remove(idea);
        QVERIFY(f->context().save());
        f->saves = 0;
        // ideaWith() set this to two days before the clock, while a finished check would write the
        // clock's time, so a stray write would show in the comparison below.
        const QDateTime lastChecked = idea->lastCheckedAt();
        f->services->releaseStreamEnd();
        QVERIFY(f->run(std::move(running)));

        QVERIFY(!f->context().hasChanges());
        QCOMPARE(f->saves, 0);
        QCOMPARE(idea->lastCheckedAt(), lastChecked); // not even the object in memory
        QVERIFY(f->monitor->inFlight().isEmpty());
    }

    void secondRequestReturnsAtOnce()
    {
        Idea *idea = ideaWith();
        f->services->hold(com);
        QCoro::Task<> running = f->monitor->checkIdea(idea);
        // This ends although com is still held, so the second request does not wait for the first.
        QVERIFY(f->run(f->monitor->checkIdea(idea)));
        QCOMPARE(f->services->streams.size(), 1);
        // The second request must not clear the mark of the check that is still running.
        QVERIFY(f->monitor->isChecking(idea));
        f->services->release(com);
        QVERIFY(f->run(std::move(running)));
        QVERIFY(!f->monitor->isChecking(idea));

        // With the first check over, the idea can be checked again, and this time a new stream is
        // opened.
        QVERIFY(check(idea));
        QCOMPARE(f->services->streams.size(), 2);
    }

    void keysOfIdeasDiffer()
    {
        Idea *first = ideaWith();
        Idea *second = f->addIdea(QStringLiteral("other"));
        QVERIFY(Monitor::ideaKey(first) != Monitor::ideaKey(second));
        QVERIFY(Monitor::ideaKey(first).startsWith(QStringLiteral("idea:")));
        f->services->hold(com);
        QCoro::Task<> running = f->monitor->checkIdea(first);
        QVERIFY(f->monitor->isChecking(first));
        QVERIFY(!f->monitor->isChecking(second));
        QVERIFY(!f->monitor->inFlight().contains(com)); // an idea never holds a domain's key
        f->services->release(com);
        QVERIFY(f->run(std::move(running)));
    }
};

// Runs the tests on a QCoreApplication: the held tasks need an event loop but no display.
QTEST_GUILESS_MAIN(TestIdeaCheck)
#include "tst_ideacheck.moc"
