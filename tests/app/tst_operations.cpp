/*
 * Runs the entry operations against a whole app whose lookups, clipboard and browser are fakes,
 * and checks what each one leaves behind: the toast, the stored rows, the navigation and the
 * lookups started or cancelled. A new AppFixture is built before every test and taken down after
 * it, once running checks have ended. Storage is judged through a second connection, so a change
 * that was made but not saved does not pass. Where a running check matters, its lookups are held
 * first, the operation runs while they wait, and they are released at the end so the check can
 * finish.
 */
#include <QtTest>

#include "AppFixture.h"
#include "DomainEvent.h"
#include "Idea.h"
#include "ModelContext.h"
#include "OwnedDomain.h"
#include "Project.h"
#include "Settings.h"
#include "Wait.h"
#include "WatchedDomain.h"

using namespace std::chrono_literals;

namespace {
// Builds on the fake service's answer and replaces the dates and statuses with fixed ones, so two
// lookups of one domain differ just by availability. The registrar is left as the fake gave it.
DomainLookup lookupOf(const QString &domain, Availability availability)
{
    DomainLookup lookup = FakeLookupService::answer(domain, availability);
    lookup.createdAt = QDateTime(QDate(2015, 3, 1), QTime(0, 0), Qt::UTC);
    lookup.expiresAt = QDateTime(QDate(2027, 3, 1), QTime(0, 0), Qt::UTC);
    lookup.statuses = {"client transfer prohibited"};
    return lookup;
}
} // namespace

// The save, watch, portfolio, copy, browser and delete operations, with their toasts.
class TestOperations : public QObject
{
    Q_OBJECT

private:
    // Owns the whole app for one test. The three raw pointers below point into it and are valid
    // from init() until cleanup() resets it.
    std::unique_ptr<AppFixture> app;
    AppState *root = nullptr;
    EntryOperations *state = nullptr;
    Navigation *navigation = nullptr;

    ModelContext &context() { return app->context(); }

    // Starts a check whose lookups wait in the lookup service until released or cancelled.
    QCoro::Task<> heldCheck(std::function<QCoro::Task<>()> start, int lookups)
    {
        // Has to come before start(), or the first lookups could answer before the test gets to
        // look at them.
        app->lookups.holdAll();
        QCoro::Task<> running = start();
        // The count must match exactly. If it does not in time, this warns and still returns the
        // task, so the test's own checks decide.
        if (!Wait::until([&] { return app->lookups.waiting().size() == lookups; }))
            qWarning("the check's lookups did not start");
        return running;
    }

    // Lets the held lookups answer and the check finish.
    bool finish(QCoro::Task<> &&running)
    {
        // Released before the wait, since the task cannot finish while its lookups are held. The
        // result is false if it does not end in time.
        app->lookups.releaseAll();
        return Wait::forTask(std::move(running));
    }

    // What another connection reads from the disk: the operation saved at once.
    std::unique_ptr<ModelContext> disk()
    {
        // Opens the same store file in a separate context, which sees saved rows and none of the
        // pending changes in context(). Its objects are not those of context(), so tests match
        // them by id. Null after a warning if the store cannot be opened.
        QString error;
        auto second = ModelContext::open(app->storePath(), &error);
        if (!second)
            qWarning("%s", qPrintable(error));
        return second;
    }

    // The toast is checked for null before it is read. A failed check returns from this helper
    // alone: the test is marked failed, but the calling function goes on.
    void verifyToast(const QString &message, const QString &icon, ToastTint tint)
    {
        QVERIFY(root->toasts()->toast());
        QCOMPARE(root->toasts()->toast()->message, message);
        QCOMPARE(root->toasts()->toast()->icon, icon);
        QCOMPARE(root->toasts()->toast()->tint, tint);
    }

    // Checks start after the operation has returned, so this waits for the request. The name must
    // be in the form that is looked up, which is the A-label for other scripts.
    bool checkStarted(const QString &domain)
    {
        return Wait::until([&] { return app->lookups.requests.contains(domain); });
    }

private Q_SLOTS:
    // Runs before every data row too, so each row starts with an empty store. The app has to be
    // started before its parts are picked up.
    void init()
    {
        app = std::make_unique<AppFixture>();
        QVERIFY(app->start());
        root = app->state.get();
        state = root->operations();
        navigation = root->navigation();
    }

    void cleanup()
    {
        // Let the first checks the operations started come to their end.
        Wait::until([this] { return !root->monitor() || root->monitor()->inFlight().isEmpty(); });
        // Comes after the wait, so no check is still running on objects that go away with the app.
        // Without a monitor there is nothing to wait for.
        app.reset();
    }

    void saveIdeaMakesADomain_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("domain");
        // The outer spaces go, the inner one is closed up, the letters become lower case and the
        // default extension is added: "  My Shop  " gives "myshop" and then "myshop.com".
        QTest::newRow("phrase with spaces around") << "  My Shop  " << "myshop.com";
        QTest::newRow("full domain") << "Acme.IO" << "acme.io";
        QTest::newRow("address") << "https://www.acme.dev/pricing" << "acme.dev";
        QTest::newRow("line breaks") << "\nacme\n" << "acme.com";
        QTest::newRow("symbols are dropped") << QString::fromUtf8("acme™!") << "acme.com";
    }
    void saveIdeaMakesADomain()
    {
        QFETCH(QString, input);
        QFETCH(QString, domain);

        Idea *idea = state->saveIdea(input, "notes", {"tag"});
        QVERIFY(idea);
        QCOMPARE(idea->name(), domain);
        QCOMPARE(idea->primaryDomain(), domain);
        QCOMPARE(idea->notes(), QStringLiteral("notes"));
        QCOMPARE(idea->tags(), QStringList{"tag"});
        QVERIFY(!idea->usesCustomExtensions());
        verifyToast("Saved " + domain + " to Ideas", "idea", ToastTint::appAccent);
        // Counted through the second connection, so the idea must already be saved when saveIdea
        // returns.
        QCOMPARE(disk()->fetchCount<Idea>(), 1);
        QVERIFY(checkStarted(domain));
    }

    // A name in another script is looked up and stored as its A-label and named in its own
    // script to the user.
    void saveIdeaInAnotherScript_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("shown");
        // Lower-cased before it is encoded, so the capital B shows up neither in the A-label nor
        // in the toast.
        QTest::newRow("full domain") << QString::fromUtf8("Bücher.de") << "xn--bcher-kva.de"
                                     << QString::fromUtf8("bücher.de");
        QTest::newRow("phrase") << QString::fromUtf8("Café Shop") << "xn--cafshop-dya.com"
                                << QString::fromUtf8("caféshop.com");
        // The first letter is the Cyrillic one, the rest are Latin. Such a mix looks like a plain
        // Latin name, so the user is shown the A-label and can tell the two apart.
        QTest::newRow("look-alike stays ASCII") << QString::fromUtf8("\u0430pple.com") << "xn--pple-43d.com"
                                                << "xn--pple-43d.com";
    }
    void saveIdeaInAnotherScript()
    {
        QFETCH(QString, input);
        QFETCH(QString, domain);
        QFETCH(QString, shown);

        Idea *idea = state->saveIdea(input);
        QVERIFY(idea);
        QCOMPARE(idea->name(), domain);
        QCOMPARE(idea->primaryDomain(), domain);
        verifyToast("Saved " + shown + " to Ideas", "idea", ToastTint::appAccent);
        QVERIFY(checkStarted(domain));
        // Typed again, in either form: the same idea.
        QCOMPARE(state->saveIdea(input), idea);
        // The stored name is the A-label, so the native spelling and the A-label both lead to the
        // same row and no second one is made.
        QCOMPARE(state->saveIdea(domain), idea);
        QCOMPARE(disk()->fetchCount<Idea>(), 1);
    }

    void saveIdeaUsesTheFirstDefaultExtension()
    {
        // The list is split at the comma and its first entry wins: "acme" has no extension of its
        // own and becomes "acme.io".
        Settings::instance()->setValue(SettingsKey::defaultExtensions, "io, com");
        QCOMPARE(state->saveIdea("acme")->name(), QStringLiteral("acme.io"));
    }

    void saveIdeaRefusesUnusableInput_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("quiet");
        QTest::newRow("punctuation") << "!!!" << false;
        // Quiet does not silence a refusal: the error toast is expected in these rows as well.
        // What it does silence is the toast of a save or of a duplicate.
        QTest::newRow("punctuation, quiet") << "!!!" << true;
        QTest::newRow("blank") << "   " << false;
        // Hyphens may stand inside a label but cannot make one up, so nothing usable is left.
        QTest::newRow("hyphens only, quiet") << "--" << true;
        // A symbol is no letter of any script: no domain, and nothing mapped in its place.
        QTest::newRow("emoji domain") << QString::fromUtf8("\U0001F600.de") << false;
        QTest::newRow("emoji only, quiet") << QString::fromUtf8("\U0001F600") << true;
    }
    void saveIdeaRefusesUnusableInput()
    {
        QFETCH(QString, input);
        QFETCH(bool, quiet);

        // Counts the context's change signals. Together with the empty table this shows that
        // refused input neither adds a row nor touches the store.
        QSignalSpy saved(&context(), &ModelContext::changed);
        QCOMPARE(state->saveIdea(input, {}, {}, QList<Project *>{}, {}, quiet), nullptr);
        // The input is quoted as given, between typographic quotation marks.
        verifyToast(QStringLiteral("\u201C") + input + QStringLiteral("\u201D isn't a usable domain"), "error",
                    ToastTint::systemOrange);
        QCOMPARE(saved.size(), 0);
        QCOMPARE(context().fetchCount<Idea>(), 0);
    }

    void invalidToastText()
    {
        state->saveIdea("!!!");
        // The whole text is spelled out here, quotation marks included, rather than put together
        // from the input.
        QCOMPARE(root->toasts()->toast()->message, QString::fromUtf8("“!!!” isn't a usable domain"));
    }

    void saveIdeaOfAnExistingIdea()
    {
        auto *existing = context().insert(new Idea("acme.com", "", {"old"}));
        context().save();

        QSignalSpy toast(root->toasts(), &Toasts::toastChanged);
        // "ACME" is normalized to "acme.com" before the search, so it finds the idea. The empty
        // notes are filled from the call, but the new tags are dropped and the old ones stay.
        QCOMPARE(state->saveIdea("ACME", "first notes", {"new"}), existing);
        verifyToast("acme.com is already in Ideas", "idea", ToastTint::appAccent);
        QCOMPARE(existing->notes(), QStringLiteral("first notes"));
        QCOMPARE(existing->tags(), QStringList{"old"});
        // Saved at once, not left for later.
        QVERIFY(!context().hasChanges());
        QCOMPARE(disk()->ideaById(existing->id())->notes(), QStringLiteral("first notes"));

        // Notes already there stay; quiet shows nothing.
        QCOMPARE(state->saveIdea("acme.com", "other notes", {}, QList<Project *>{}, {}, true), existing);
        QCOMPARE(existing->notes(), QStringLiteral("first notes"));
        // One toast for two calls: the first showed its message, the quiet second one did not.
        QCOMPARE(toast.size(), 1);
        QCOMPARE(context().fetchCount<Idea>(), 1);
        // A duplicate gets no check.
        Wait::processEventsFor(20);
        QVERIFY(app->lookups.requests.isEmpty());
    }

    void archivedIdeasCountAsDuplicates()
    {
        auto *existing = context().insert(new Idea("acme.com", "", {}));
        existing->setIsArchived(true);
        context().save();
        // The archived idea itself is returned, so no second row for the name appears beside it.
        QCOMPARE(state->saveIdea("acme.com"), existing);
        verifyToast("acme.com is already in Ideas", "idea", ToastTint::appAccent);
    }

    void saveIdeaKeepsTheFinishedLookupsOfItsLabel()
    {
        auto *collection = context().insert(new Project("Launch", "", 0));
        context().save();
        const DomainLookup com = lookupOf("acme.com", Availability::available);
        // Same domain as the first lookup but another availability, so the comparison below can
        // tell which of the two was kept.
        DomainLookup secondCom = lookupOf("acme.com", Availability::registered);
        const DomainLookup uk = lookupOf("acme.co.uk", Availability::registered);
        const QList<DomainLookup> lookups = {
            com,
            lookupOf("acme.io", Availability::checking),
            lookupOf("acmehq.com", Availability::available),
            secondCom,
            uk,
        };
        // Of the five lookups two are stored. acme.io is still being checked, acmehq.com has a
        // different label, and the second acme.com comes after a finished one for the same name.
        // That leaves the first acme.com and acme.co.uk.
        Idea *idea = state->saveIdea("acme.com", {}, {}, {collection}, lookups, true);
        QVERIFY(idea);
        QVERIFY(!root->toasts()->toast());
        QCOMPARE(idea->collections(), QList<Project *>{collection});
        const QMap<QString, DomainLookup> stored = idea->lookups();
        // QMap returns its keys sorted, so "acme.co.uk" stands before "acme.com" although it was
        // passed later.
        QCOMPARE(stored.keys(), (QStringList{"acme.co.uk", "acme.com"}));
        QCOMPARE(stored.value("acme.com"), com);
        QCOMPARE(stored.value("acme.co.uk"), uk);
    }

    void saveIdeaWithoutFinishedLookupsStoresNone()
    {
        // The one lookup passed in is unfinished, so it is left out and the idea has no lookup
        // data at all.
        Idea *idea = state->saveIdea("acme.com", {}, {}, QList<Project *>{}, {lookupOf("acme.com", Availability::checking)});
        QVERIFY(!idea->lookupsData());
    }

    void watch()
    {
        // The first check waits, so what the operation stored can be seen on its own.
        app->lookups.hold("acme.com");
        state->watch("acme.com");
        verifyToast("Watching acme.com", "watch", ToastTint::systemBlue);
        auto saved = disk();
        QCOMPARE(saved->fetchCount<WatchedDomain>(), 1);
        QCOMPARE(saved->fetch<WatchedDomain>().first()->domain(), QStringLiteral("acme.com"));
        // Still unknown, because the first check is held and no answer has set a stage yet.
        QCOMPARE(saved->fetch<WatchedDomain>().first()->stageRaw(), QStringLiteral("unknown"));
        QVERIFY(checkStarted("acme.com"));
        // Without the release the check would stay in flight and cleanup() would wait for it until
        // its time runs out.
        app->lookups.releaseAll();
    }

    void watchOfAWatchedDomain()
    {
        context().insert(new WatchedDomain("acme.com"));
        context().save();
        QSignalSpy saved(&context(), &ModelContext::changed);
        state->watch("acme.com");
        verifyToast("acme.com is already on your watchlist", "watch", ToastTint::systemBlue);
        Wait::processEventsFor(20);
        // A duplicate ends at the toast: no save, no changed signal and no lookup.
        QCOMPARE(saved.size(), 0);
        QVERIFY(app->lookups.requests.isEmpty());
        // Compared exactly as given.
        state->watch("ACME.com");
        // Unlike saveIdea, watch does not lower-case its input, so this spelling counts as a new
        // domain and gets its own entry.
        verifyToast("Watching ACME.com", "watch", ToastTint::systemBlue);
    }

    void addToPortfolio_data()
    {
        QTest::addColumn<Availability>("availability");
        QTest::addColumn<bool>("takesTheLookup");
        // Only a registered lookup has a registrar and dates worth copying. With the other two the
        // domain is added all the same, with those fields left empty.
        QTest::newRow("registered lookup") << Availability::registered << true;
        QTest::newRow("available lookup") << Availability::available << false;
        QTest::newRow("failed lookup") << Availability::error << false;
    }
    void addToPortfolio()
    {
        QFETCH(Availability, availability);
        QFETCH(bool, takesTheLookup);

        // Held so that the domain's own first check cannot fill in the registrar and dates before
        // they are compared.
        app->lookups.hold("acme.com");
        state->addToPortfolio("acme.com", lookupOf("acme.com", availability));
        verifyToast("Added acme.com to Portfolio", "portfolio", ToastTint::systemPurple);
        auto saved = disk();
        QCOMPARE(saved->fetchCount<OwnedDomain>(), 1);
        OwnedDomain *owned = saved->fetch<OwnedDomain>().first();
        QCOMPARE(owned->domain(), QStringLiteral("acme.com"));
        QCOMPARE(owned->registrar(), takesTheLookup ? QStringLiteral("Example Registrar") : QString());
        QCOMPARE(owned->renewalDate().isValid(), takesTheLookup);
        QCOMPARE(owned->registeredAt().isValid(), takesTheLookup);
        // On in every row, so it does not depend on the lookup.
        QVERIFY(owned->autoRenew());
        QVERIFY(checkStarted("acme.com"));
        app->lookups.releaseAll();
    }

    void addToPortfolioOfAnOwnedDomain()
    {
        context().insert(new OwnedDomain("acme.com"));
        context().save();
        QSignalSpy saved(&context(), &ModelContext::changed);
        state->addToPortfolio("acme.com");
        verifyToast("acme.com is already in your portfolio", "portfolio", ToastTint::systemPurple);
        Wait::processEventsFor(20);
        QCOMPARE(saved.size(), 0);
        QVERIFY(app->lookups.requests.isEmpty());
    }

    void copy()
    {
        state->copy("acme.com");
        QCOMPARE(app->clipboard.texts, QStringList{"acme.com"});
        verifyToast("Copied acme.com", "copy", ToastTint::controlAccent);
        state->copy("  two words  ");
        // The clipboard gets the text exactly as given, outer spaces included. The toast does too,
        // which makes three spaces after "Copied".
        QCOMPARE(app->clipboard.texts.last(), QStringLiteral("  two words  "));
        verifyToast("Copied   two words  ", "copy", ToastTint::controlAccent);
    }

    void openInBrowser_data()
    {
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("opened"); // empty: nothing opened
        QTest::newRow("domain") << "acme.com" << "https://acme.com";
        QTest::newRow("two-level extension") << "acme.co.uk" << "https://acme.co.uk";
        // From here on the input is more than a bare domain name, or nothing at all, and the
        // browser is not called. Nothing tells the user either: the toast stays away in all rows.
        QTest::newRow("path") << "acme.com/x" << "";
        QTest::newRow("port") << "acme.com:8080" << "";
        QTest::newRow("space") << "ac me.com" << "";
        QTest::newRow("credentials") << "user@acme.com" << "";
        QTest::newRow("empty") << "" << "";
    }
    void openInBrowser()
    {
        QFETCH(QString, domain);
        QFETCH(QString, opened);
        state->openInBrowser(domain);
        if (opened.isEmpty())
            QVERIFY(app->urls.opened.isEmpty());
        else
            QCOMPARE(app->urls.opened, QList<QUrl>{QUrl(opened)});
        QVERIFY(!root->toasts()->toast());
    }

    void unwatchDeletesOnlyItsOwnEvents()
    {
        auto *item = context().insert(new WatchedDomain("acme.com"));
        context().insert(new OwnedDomain("acme.com"));
        // This event and the next match both the domain and the watch source, so they go with the
        // entry. The three after them differ in source or in domain and have to stay.
        context().insert(new DomainEvent("acme.com", EventKind::stageChange, EventSource::watch, "t", "", true));
        context().insert(new DomainEvent("acme.com", EventKind::dns, EventSource::watch, "t", "", false));
        auto *owned = context().insert(new DomainEvent("acme.com", EventKind::renewal, EventSource::portfolio, "t", "", true));
        auto *idea = context().insert(new DomainEvent("acme.com", EventKind::ideaAvailable, EventSource::idea, "t", "", true));
        auto *other = context().insert(new DomainEvent("beta.com", EventKind::dns, EventSource::watch, "t", "", true));
        context().save();
        navigation->setSection(SidebarSection::watchlist);
        // The last entry of the path is the detail on top, here the domain about to be removed.
        navigation->setWatchPath({"beta.com", "acme.com"});

        QCoro::Task<> running = heldCheck([&] { return root->monitor()->checkWatched(item); }, 1);
        // Set up after the path was filled, so it counts just the change made by unwatch.
        QSignalSpy path(navigation, &Navigation::watchPathChanged);
        state->unwatch(item);
        QCOMPARE(navigation->watchPath(), QStringList{"beta.com"});
        QCOMPARE(path.size(), 1);

        auto saved = disk();
        QCOMPARE(saved->fetchCount<WatchedDomain>(), 0);
        QCOMPARE(saved->fetchCount<OwnedDomain>(), 1);
        QList<qint64> left;
        for (const DomainEvent *event : saved->fetch<DomainEvent>())
            left.append(event->id());
        // Compared by id and in the order of insertion: the portfolio event, the idea event and
        // the one of beta.com.
        QCOMPARE(left, (QList<qint64>{owned->id(), idea->id(), other->id()}));
        // The portfolio still needs the domain: its checks go on.
        QVERIFY(app->lookups.cancelled.isEmpty());
        // The check has to come to its end even though the entry it was started for is deleted by
        // now.
        QVERIFY(finish(std::move(running)));
    }

    void unwatchKeepsADetailBelowTheTop()
    {
        auto *item = context().insert(new WatchedDomain("acme.com"));
        context().save();
        navigation->setSection(SidebarSection::watchlist);
        // The same two entries the other way round: the removed domain now lies under beta.com, so
        // the path is left as it is and no signal is sent.
        navigation->setWatchPath({"acme.com", "beta.com"});
        QCoro::Task<> running = heldCheck([&] { return root->monitor()->checkWatched(item); }, 1);
        QSignalSpy path(navigation, &Navigation::watchPathChanged);
        state->unwatch(item);
        QCOMPARE(navigation->watchPath(), (QStringList{"acme.com", "beta.com"}));
        QCOMPARE(path.size(), 0);
        // Nothing else needs the domain: its running checks are cancelled.
        QCOMPARE(app->lookups.cancelled, QStringList{"acme.com"});
        QVERIFY(finish(std::move(running)));
    }

    void removeFromPortfolioDeletesOnlyItsOwnEvents()
    {
        auto *item = context().insert(new OwnedDomain("acme.com"));
        // Same domain, but from the watch source, so it outlives the portfolio entry.
        auto *watched = context().insert(new DomainEvent("acme.com", EventKind::dns, EventSource::watch, "t", "", true));
        context().insert(new DomainEvent("acme.com", EventKind::ssl, EventSource::portfolio, "t", "", true));
        context().save();
        navigation->setSection(SidebarSection::portfolio);
        navigation->setPortfolioPath({"acme.com"});

        QCoro::Task<> running = heldCheck([&] { return root->monitor()->checkOwned(item); }, 1);
        state->removeFromPortfolio(item);
        QVERIFY(navigation->portfolioPath().isEmpty());
        auto saved = disk();
        QCOMPARE(saved->fetchCount<OwnedDomain>(), 0);
        QCOMPARE(saved->fetchCount<DomainEvent>(), 1);
        QCOMPARE(saved->fetch<DomainEvent>().first()->id(), watched->id());
        // The watch event still names the domain, but an event alone does not keep its checks
        // going; a watched entry would.
        QCOMPARE(app->lookups.cancelled, QStringList{"acme.com"});
        QVERIFY(finish(std::move(running)));
    }

    void deleteIdea()
    {
        auto *idea = context().insert(new Idea("acme.com", "", {}));
        auto *kept = context().insert(new Idea("beta.com", "", {}));
        context().insert(new DomainEvent("acme.com", EventKind::ideaAvailable, EventSource::idea, "t", "", true));
        context().save();
        navigation->setSelectedIdea(idea);

        // The first lookups of its names are under way.
        const int running = qMin(1 + int(idea->otherDomains().size()), Monitor::ideaLookupWidth);
        // The number held is the idea's own name plus its other domains, capped at the monitor's
        // width. With five other domains and a width of four, for example, it would be min(6, 4) =
        // 4.
        QCoro::Task<> check = heldCheck([&] { return root->monitor()->checkIdea(idea); }, running);
        QSignalSpy selected(navigation, &Navigation::selectedIdeaChanged);
        state->deleteIdea(idea);
        QCOMPARE(navigation->selectedIdea(), nullptr);
        // Deleting the selected idea clears the selection with a single signal.
        QCOMPARE(selected.size(), 1);
        auto saved = disk();
        QCOMPARE(saved->fetchCount<Idea>(), 1);
        QCOMPARE(saved->fetch<Idea>().first()->id(), kept->id());
        // The idea's events stay.
        QCOMPARE(saved->fetchCount<DomainEvent>(), 1);
        // beta.com's idea tries its name under the other extensions too, none of them acme's.
        QVERIFY(app->lookups.cancelled.contains("acme.com"));
        QVERIFY(app->lookups.cancelled.contains("acme.io"));
        // As many cancelled as were started: none is left running and none is reported twice.
        QCOMPARE(app->lookups.cancelled.size(), running);
        QVERIFY(finish(std::move(check)));

        // Deleting an idea that is not selected leaves the selection alone.
        navigation->setSelectedIdea(kept);
        auto *third = context().insert(new Idea("gamma.com", "", {}));
        context().save();
        state->deleteIdea(third);
        QCOMPARE(navigation->selectedIdea(), kept);
    }

    void deleteProject()
    {
        auto *collection = context().insert(new Project("Launch", "", 0));
        auto *idea = context().insert(new Idea("acme.com", "", {}));
        // The idea is a member of the collection, so the deletion has a link to undo as well as a
        // row to remove.
        idea->setCollections({collection});
        context().save();
        navigation->setSection(SidebarSection::ideas);
        navigation->setSelectedProject(collection);

        QSignalSpy selected(navigation, &Navigation::selectedProjectChanged);
        state->deleteProject(collection);
        QCOMPARE(navigation->selectedProject(), nullptr);
        QCOMPARE(selected.size(), 1);
        auto saved = disk();
        QCOMPARE(saved->fetchCount<Project>(), 0);
        QCOMPARE(saved->fetchCount<Idea>(), 1);
        // Deleting a collection does not delete its ideas. The idea is still on disk, without the
        // membership.
        QVERIFY(saved->ideaById(idea->id())->collections().isEmpty());
    }
};

QTEST_MAIN(TestOperations)
#include "tst_operations.moc"
