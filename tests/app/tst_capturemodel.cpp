/*
 * Follows a capture search from typed text to finished rows. Text is either submitted at once or
 * checked after a typing pause; the model derives a label, fills its rows in the checking state,
 * looks them up, and then checks suggestions in a second pass. A fake service controls when and
 * how lookups answer, and a manual scheduler controls the pause, so no test waits for real time to
 * pass there. The tests also cover what ends a check early and how recent searches are recorded
 * and stored.
 */
#include <QtTest>

#include "capture/CaptureModel.h"
#include "FakeLookupService.h"
#include "ManualScheduler.h"
#include "Settings.h"
#include "TempSettings.h"
#include "Wait.h"

using namespace std::chrono_literals;

namespace {
QStringList domainsOf(const LookupListModel *model)
{
    QStringList domains;
    for (const DomainLookup &row : model->rows())
        domains.append(row.domain);
    return domains;
}

QStringList withLabel(const QString &label, const QStringList &extensions)
{
    QStringList domains;
    for (const QString &extension : extensions)
        domains.append(label + QLatin1Char('.') + extension);
    return domains;
}

// The order is relied on below: io stands at index 3, and the first pass makes eight requests for
// a label without a typed extension, so the suggestions' requests begin at index 8.
const QStringList defaults = {"com", "co", "ai", "io", "dev", "app", "net", "org"};
} // namespace

class TestCaptureModel : public QObject
{
    Q_OBJECT

private:
    // Each test gets a new set of these. The model uses the service and the scheduler through a
    // pointer and a reference, so it has to be destroyed before them.
    std::unique_ptr<TempSettings> settings;
    std::unique_ptr<FakeLookupService> service;
    std::unique_ptr<ManualScheduler> scheduler;
    std::unique_ptr<CaptureModel> model;

    // Both passes of the running check have ended.
    bool settle()
    {
        // Runs the event loop while waiting. It is true at once when no check is running, so a
        // test that expects work must also look at the rows or the requests.
        return Wait::until([this] { return !model->isChecking() && !model->isCheckingSuggestions(); });
    }

private Q_SLOTS:
    void init()
    {
        // The temporary settings come first because the model loads the stored recent searches
        // when it is constructed.
        settings = std::make_unique<TempSettings>();
        service = std::make_unique<FakeLookupService>();
        scheduler = std::make_unique<ManualScheduler>();
        model = std::make_unique<CaptureModel>(service.get(), *scheduler);
    }

    void cleanup()
    {
        model.reset();
        // Objects given to deleteLater() are destroyed only when an event loop handles them.
        // Handling them here lets them go while the service and the scheduler still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scheduler.reset();
        service.reset();
        settings.reset();
    }

    // Each row gives the typed text, the label derived from it, the domains in the order tried,
    // and the entry made in the recent searches.
    void domainsTried_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("domains");
        QTest::addColumn<QString>("recent");

        // studio is not among the defaults, so it is put in front of them and nine domains are
        // tried instead of eight.
        QTest::newRow("typed extension first") << "Acme.Studio" << "acme"
                                               << withLabel("acme", QStringList{"studio"} + defaults) << "acme.studio";
        // A typed extension that is already a default moves forward and is not repeated, so eight
        // domains remain.
        QTest::newRow("typed default extension moves to the front")
            << "acme.io" << "acme" << withLabel("acme", {"io", "com", "co", "ai", "dev", "app", "net", "org"})
            << "acme.io";
        QTest::newRow("phrase") << "my shop" << "myshop" << withLabel("myshop", defaults) << "my shop";
        QTest::newRow("phrase with extension: the extension is not taken")
            << "my shop.io" << "myshop" << withLabel("myshop", defaults) << "my shop.io";
        QTest::newRow("surrounding white space and line breaks")
            << "  \n Acme \t" << "acme" << withLabel("acme", defaults) << "acme";
        // Looked up by its A-label; the recent search keeps what was typed.
        QTest::newRow("name in another script") << QString::fromUtf8("bücher") << "xn--bcher-kva"
                                                << withLabel("xn--bcher-kva", defaults) << QString::fromUtf8("bücher");
        QTest::newRow("another script, ideographic full stop")
            << QString::fromUtf8("Bücher\u3002de") << "xn--bcher-kva"
            << withLabel("xn--bcher-kva", QStringList{"de"} + defaults) << QString::fromUtf8("bücher\u3002de");
    }
    void domainsTried()
    {
        QFETCH(QString, text);
        QFETCH(QString, label);
        QFETCH(QStringList, domains);
        QFETCH(QString, recent);

        model->submit(text);
        QCOMPARE(model->label(), label);
        // The submitted query is trimmed but keeps its capitals, while the recent search is in
        // lower case: "Acme.Studio" against "acme.studio".
        QCOMPARE(model->submittedQuery(), text.trimmed());
        QCOMPARE(domainsOf(model->results()), domains);
        // The rows are complete and marked as checking as soon as submit() returns, before the
        // event loop has delivered an answer.
        for (const DomainLookup &row : model->results()->rows())
            QCOMPARE(row.availability, Availability::checking);
        QVERIFY(model->isChecking());
        QCOMPARE(model->recent(), QStringList{recent});

        QVERIFY(settle());
        // The rows stay in the order tried, whatever order the answers came in.
        QCOMPARE(domainsOf(model->results()), domains);
        // Requests go out in row order, ahead of those for suggestions, which is why the first
        // part of the list can be compared exactly.
        QCOMPARE(service->requests.mid(0, domains.size()), domains);
    }

    void resultsReplaceTheirRowsInPlace()
    {
        service->holdAll();
        service->setAvailability("acme.io", Availability::available);
        model->submit("acme");
        // Lookups run a limited number at a time. Waiting until that many are held ensures the
        // check is under way; acme.io must be among them for the release below to succeed.
        QVERIFY(Wait::until([this] { return service->waiting().size() == CaptureModel::resultsWidth; }));

        QSignalSpy resets(model->results(), &QAbstractItemModel::modelReset);
        QSignalSpy changes(model->results(), &QAbstractItemModel::dataChanged);
        QSignalSpy available(model.get(), &CaptureModel::availableCountChanged);
        QVERIFY(service->release("acme.io"));
        QVERIFY(Wait::until([&] { return !changes.isEmpty(); }));

        // A reset would make a view rebuild all its rows for one answer; a change to the single
        // row is expected instead.
        QCOMPARE(resets.size(), 0);
        QCOMPARE(changes.size(), 1);
        // With com, co, ai, io as the first extensions, acme.io is row 3, counted from zero.
        QCOMPARE(changes.first().at(0).value<QModelIndex>().row(), 3);
        QCOMPARE(model->results()->at(3).availability, Availability::available);
        QCOMPARE(model->results()->data(model->results()->index(3), LookupListModel::AvailabilityRole).toString(),
                 QStringLiteral("available"));
        QCOMPARE(model->availableCount(), 1);
        QCOMPARE(available.size(), 1);
        // One answer does not end the pass while other lookups are still held.
        QVERIFY(model->isChecking());

        service->releaseAll();
        QVERIFY(settle());
        QVERIFY(!model->isChecking());
        QCOMPARE(model->availableCount(), 1);
    }

    void onlyAvailableSuggestionsAreKept()
    {
        // Two suggestions are available, one fails and one is taken. Only the available ones may
        // reach the list, whereas the main results keep a row for every outcome.
        service->setAvailability("getacme.com", Availability::available);
        service->setAvailability("tryacme.com", Availability::error);
        service->setAvailability("acmehq.com", Availability::unavailable);
        service->setAvailability("acme.xyz", Availability::available);

        QSignalSpy checking(model.get(), &CaptureModel::isCheckingSuggestionsChanged);
        model->submit("acme");
        QVERIFY(settle());

        QCOMPARE(domainsOf(model->suggestions()), (QStringList{"getacme.com", "acme.xyz"}));
        QCOMPARE(checking.size(), 2); // on, then off
        // Suggestions are checked four at a time, never the domains already tried.
        QVERIFY(!service->requests.mid(8).contains("acme.com"));
        QVERIFY(service->requests.mid(8).contains("getacme.com"));
    }

    void liveCheckStartsAfterThePause()
    {
        model->setQuery("acm");
        // The pause is 450 ms and starts over with each change of text. Here 449 + 449 = 898 ms
        // pass without a check, because neither stretch reaches 450 on its own.
        scheduler->advance(449ms);
        model->setQuery("acme");
        scheduler->advance(449ms);
        QCoreApplication::processEvents();
        QVERIFY(service->requests.isEmpty());
        QVERIFY(model->results()->isEmpty());

        // This is the 450th millisecond after the last change, and the rows appear within the
        // call.
        scheduler->advance(1ms);
        QCOMPARE(domainsOf(model->results()), withLabel("acme", defaults));
        // A live check is recorded only once its rows are complete.
        QVERIFY(model->recent().isEmpty());
        QVERIFY(settle());
        QCOMPARE(model->recent(), QStringList{"acme"});
        // The text replaced during the pause must never have been looked up.
        QVERIFY(!service->requests.contains("acm.com"));
    }

    void unchangedTextSchedulesNothing()
    {
        model->setQuery("acme");
        // One entry is the pending live check; setting the same text again must neither add a
        // second one nor announce a change.
        QCOMPARE(scheduler->pendingCount(), 1);
        QSignalSpy changed(model.get(), &CaptureModel::queryChanged);
        model->setQuery("acme");
        QCOMPARE(changed.size(), 0);
        QCOMPARE(scheduler->pendingCount(), 1);
    }

    void submitCancelsThePendingLiveCheck()
    {
        model->setQuery("acme");
        // Without an argument, submit() takes the current query and drops the live check that was
        // waiting for it.
        model->submit();
        QCOMPARE(scheduler->pendingCount(), 0);
        QVERIFY(settle());
        const int requests = int(service->requests.size());
        // Moves well past the pause: a live check left behind would add requests here.
        scheduler->advance(1s);
        QVERIFY(settle());
        QCOMPARE(service->requests.size(), requests);
    }

    void resubmittingTheShownTextChecksNothing()
    {
        // Gives the recent searches a second entry, so that the order after repeated submits can
        // be checked.
        model->submit("beta");
        QVERIFY(settle());
        model->submit("acme");
        QVERIFY(settle());
        const qsizetype before = service->requests.size();
        QSignalSpy recentChanges(model.get(), &CaptureModel::recentChanged);

        // Shown already: recorded again, not checked again.
        model->submit("acme");
        QVERIFY(settle());
        QCOMPARE(service->requests.size(), before);
        QCOMPARE(model->recent(), (QStringList{"acme", "beta"}));
        // acme is already at the front, so recording it again leaves the list equal and emits
        // nothing.
        QCOMPARE(recentChanges.size(), 0);
        QCOMPARE(Settings::instance()->stringList(SettingsKey::recentSearches), (QStringList{"acme", "beta"}));

        // The comparison is exact: another spelling checks the same domains again, and both
        // spellings are one recent search.
        model->submit("Acme");
        QVERIFY(settle());
        const QStringList tried = withLabel("acme", defaults);
        // The expected suggestions come from the service's own function, with the tried domains
        // excluded, so the total follows its rules: the earlier requests, plus eight, plus the
        // number of suggestions.
        const QStringList suggested =
            DomainLookupService::suggestions("Acme", "acme", "com", QSet<QString>(tried.cbegin(), tried.cend()));
        QCOMPARE(service->requests.size(), before + tried.size() + suggested.size());
        QCOMPARE(service->requests.mid(before, 8), tried);
        QCOMPARE(model->recent(), (QStringList{"acme", "beta"}));
    }

    void recentSearches()
    {
        // One search more than the twelve that are stored, to show the difference between the list
        // in memory and the saved one.
        for (int i = 1; i <= 13; ++i) {
            model->submit(QStringLiteral("Name%1").arg(i));
            QVERIFY(settle());
        }
        QCOMPARE(model->recent().size(), 13);
        QCOMPARE(model->recent().first(), QStringLiteral("name13"));
        QCOMPARE(model->recent().last(), QStringLiteral("name1"));
        const QStringList stored = Settings::instance()->stringList(SettingsKey::recentSearches);
        // The running model still shows all thirteen, newest first; name1, the oldest, is missing
        // from the settings.
        QCOMPARE(stored, model->recent().mid(0, 12));

        // A restart keeps the newest twelve.
        model.reset();
        model = std::make_unique<CaptureModel>(service.get(), *scheduler);
        QCOMPARE(model->recent(), stored);
    }

    void storedRecentSearches_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("loaded");
        QTest::newRow("absent") << QVariant() << QStringList{};
        QTest::newRow("one entry") << QVariant(QStringList{"acme"}) << QStringList{"acme"};
        QTest::newRow("list") << QVariant(QStringList{"b", "a"}) << QStringList{"b", "a"};
        // A value of the wrong type loads as an empty list, not as the text "42".
        QTest::newRow("a number") << QVariant(42) << QStringList{};
    }
    void storedRecentSearches()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, loaded);
        // For the row named "absent" the key is left unset, which is not the same case as storing
        // an empty value.
        if (stored.isValid())
            Settings::instance()->setValue(SettingsKey::recentSearches, stored);
        // The model from init() was built before the value was stored, so a new one is needed to
        // load it.
        CaptureModel fresh(service.get(), *scheduler);
        QCOMPARE(fresh.recent(), loaded);
    }

    void blankQueryClearsAtOnce()
    {
        service->holdAll();
        model->submit("acme");
        QVERIFY(Wait::until([this] { return !service->waiting().isEmpty(); }));
        const QStringList recent = model->recent();

        // Text of nothing but white space counts as blank and acts without the typing pause: rows
        // and submitted query are gone on return, and nothing is scheduled.
        model->setQuery(" \n ");
        QVERIFY(model->results()->isEmpty());
        QVERIFY(model->suggestions()->isEmpty());
        QCOMPARE(model->submittedQuery(), QString());
        QCOMPARE(scheduler->pendingCount(), 0);
        // The check's lookups are told to stop.
        QVERIFY(Wait::until([this] { return service->cancelled.size() == CaptureModel::resultsWidth; }));
        // The search stays recorded, as it was submitted explicitly before being cleared.
        QCOMPARE(model->recent(), recent);
    }

    void textWithoutALabelDoesNothing()
    {
        model->submit("acme");
        QVERIFY(settle());
        const QStringList rows = domainsOf(model->results());
        const int requests = int(service->requests.size());

        // Text that yields no label differs from blank text: it leaves the shown rows, the recent
        // searches and the requests as they were. Both ways in are tried, submitting and the live
        // check after the pause.
        model->submit("!!!");
        model->submit(QString::fromUtf8("\U0001F600"));
        model->setQuery("!!! ");
        scheduler->advance(1s);
        QVERIFY(settle());
        QCOMPARE(domainsOf(model->results()), rows);
        QCOMPARE(model->recent(), QStringList{"acme"});
        QCOMPARE(service->requests.size(), requests);
    }

    // A check replaced by a new one: its lookups are cancelled, and nothing it still delivers
    // reaches the rows, the suggestions or the recent searches.
    void replacedCheckIsCancelled()
    {
        // Holding all answers keeps the first check unfinished, so the second one really replaces
        // running work.
        service->holdAll();
        model->setQuery("acm");
        scheduler->advance(450ms);
        QVERIFY(Wait::until([this] { return service->waiting().size() == CaptureModel::resultsWidth; }));

        model->setQuery("acme");
        scheduler->advance(450ms);
        // The new rows appear at once; they do not wait for the old lookups to stop.
        QCOMPARE(domainsOf(model->results()), withLabel("acme", defaults));
        QVERIFY(Wait::until([this] {
            return service->cancelled.size() == CaptureModel::resultsWidth;
        }));
        for (const QString &domain : std::as_const(service->cancelled))
            QVERIFY(domain.startsWith("acm."));

        QVERIFY(!service->release("acm.com")); // nothing of the old check is still waiting
        service->releaseAll();
        QVERIFY(settle());
        QCOMPARE(domainsOf(model->results()), withLabel("acme", defaults));
        for (const DomainLookup &row : model->results()->rows())
            QVERIFY(row.domain.startsWith("acme."));
        // acm was a live check whose rows never completed, so it was not recorded.
        QCOMPARE(model->recent(), QStringList{"acme"});
        // The old check never got as far as its suggestions.
        QVERIFY(!service->requests.contains("getacm.com"));
    }

    void resetAndClear()
    {
        service->holdAll();
        model->submit("acme");
        QVERIFY(Wait::until([this] { return !service->waiting().isEmpty(); }));
        // Empties the text as well as the rows and stops the running lookups, but keeps the recent
        // searches, since this one was submitted.
        model->clear();
        QCOMPARE(model->query(), QString());
        QVERIFY(model->results()->isEmpty());
        QVERIFY(!model->isChecking());
        QVERIFY(Wait::until([this] { return service->cancelled.size() == CaptureModel::resultsWidth; }));
        QCOMPARE(model->recent(), QStringList{"acme"});

        // reset() leaves the text alone.
        service->releaseAll();
        // Can finish without another release, because releasing everything also ended the hold set
        // at the top.
        model->submit("beta");
        QVERIFY(settle());
        model->reset();
        QCOMPARE(model->query(), QStringLiteral("beta"));
        // The label stays with the text after a reset; just the rows and suggestions are dropped.
        QCOMPARE(model->label(), QStringLiteral("beta"));
        QVERIFY(model->results()->isEmpty());
        QVERIFY(model->suggestions()->isEmpty());
    }

    void failedLookupReplacesItsRow()
    {
        service->setAvailability("acme.com", Availability::error);
        model->submit("acme");
        QVERIFY(settle());
        // A failure is shown in the row of its domain, along with a message, and does not stop the
        // rest of the check from finishing.
        QCOMPARE(model->results()->at(0).availability, Availability::error);
        QCOMPARE(model->results()->data(model->results()->index(0), LookupListModel::MessageRole).toString(),
                 QStringLiteral("The registry did not answer"));
        QVERIFY(!domainsOf(model->suggestions()).contains("acme.com"));
    }
};

QTEST_GUILESS_MAIN(TestCaptureModel)
#include "tst_capturemodel.moc"
