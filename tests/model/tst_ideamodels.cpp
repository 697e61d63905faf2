/*
 * Exercises how an idea turns its name and extensions into domains, stores lookup results for them
 * and belongs to projects, and then the migration that moves the legacy project field into
 * collections. Plain objects on the stack serve where only in-memory behaviour matters. Where
 * persistence matters, a TempStore is filled, saved and reopened, so the second read comes from
 * stored data. The tests share one settings object, so a test that writes to it has to restore it.
 * Slots ending in _data supply the rows for the slot of the same name, which Qt Test runs once for
 * each row.
 */
#include <QtTest>

#include "FixedClock.h"
#include "Idea.h"
#include "LegacyCollections.h"
#include "ModelContext.h"
#include "Project.h"
#include "TempSettings.h"
#include "TempStore.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Doubles as the time FixedClock reports and the checkedAt of the built lookups, so comparisons do
// not depend on when the tests run.
const QDateTime t0(QDate(2026, 3, 7), QTime(12, 0), Qt::UTC);

// Sets four fields and leaves the rest at their defaults, so two lookups built from the same
// arguments carry the same values.
DomainLookup lookup(const QString &domain, Availability availability)
{
    DomainLookup l;
    l.domain = domain;
    l.availability = availability;
    l.source = QStringLiteral("RDAP");
    l.checkedAt = t0;
    return l;
}

// Keeps order and repeats, so comparing the result also checks the sequence of the projects and
// how often each occurs.
QStringList names(const QList<Project *> &projects)
{
    QStringList list;
    for (const Project *p : projects)
        list.append(p->name());
    return list;
}

// Keeps order and repeats as names() does, which lets the tests check that lookups line up with
// the idea's domains.
QStringList domains(const QList<DomainLookup> &lookups)
{
    QStringList list;
    for (const DomainLookup &l : lookups)
        list.append(l.domain);
    return list;
}

} // namespace

// Qt Test creates one instance and calls the private slots on it in the order they are declared.
// Members therefore outlive a single test, while everything made inside a slot is gone before the
// next.
class TestIdeaModels : public QObject
{
    Q_OBJECT

private:
    // Stays in place for the whole run. Two tests set defaultExtensions through it and remove the
    // key at the end, because the expected domains of other tests rest on the built-in defaults.
    TempSettings m_settings;

private slots:
    void constructorsSetDeclaredValues()
    {
        // Has to exist before the Idea and the Project are built, since their createdAt values are
        // compared with t0 below.
        FixedClock clock(t0);
        Idea plain(QStringLiteral("acme"), QStringLiteral("n"), {QStringLiteral("t")});
        QCOMPARE(plain.name(), QStringLiteral("acme"));
        QCOMPARE(plain.notes(), QStringLiteral("n"));
        QCOMPARE(plain.tags(), QStringList{QStringLiteral("t")});
        QCOMPARE(plain.createdAt(), t0);
        QVERIFY(!plain.usesCustomExtensions());
        QVERIFY(plain.customExtensions().isEmpty());
        QVERIFY(!plain.isFavorite());
        QVERIFY(!plain.isArchived());
        QVERIFY(!plain.lookupsData());
        QVERIFY(!plain.lastCheckedAt().isValid());
        QCOMPARE(plain.project(), nullptr);
        QVERIFY(plain.collections().isEmpty());

        // An empty list of own extensions differs from none at all: it switches custom extensions
        // on and leaves no other domains. The primary domain does not come from that list, so
        // acme.com is still there as the one lookup.
        Idea none(QStringLiteral("acme"), {}, {}, QStringList());
        QVERIFY(none.usesCustomExtensions());
        QVERIFY(none.effectiveExtensions().isEmpty());
        QVERIFY(none.otherDomains().isEmpty());
        QCOMPARE(domains(none.allLookups()), QStringList{QStringLiteral("acme.com")});

        Project project(QStringLiteral("Launch"), QStringLiteral("d"), 3);
        QCOMPARE(project.name(), QStringLiteral("Launch"));
        QCOMPARE(project.notes(), QStringLiteral("d"));
        QCOMPARE(project.colorIndex(), 3);
        QVERIFY(!project.colorHex());
        QCOMPARE(project.createdAt(), t0);
        QVERIFY(project.ideas().isEmpty());
        QVERIFY(project.members().isEmpty());
    }

    void domainsOfAnIdea_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("extensions"); // null: the defaults
        QTest::addColumn<QString>("primary");
        QTest::addColumn<QStringList>("others");
        // A name that already carries an extension is used whole as the primary domain. Its io is
        // then left out of the others, which keep the order of the defaults: com, co, ai, dev,
        // app, net, org.
        QTest::newRow("full domain skips its own extension")
            << "example.io" << QVariant() << "example.io"
            << QStringList{"example.com", "example.co", "example.ai", "example.dev", "example.app",
                           "example.net", "example.org"};
        // The name is lowercased and its space dropped, giving the label acmecorp. The first
        // default, com, makes the primary domain and the remaining seven make the others.
        QTest::newRow("phrase")
            << "Acme Corp" << QVariant() << "acmecorp.com"
            << QStringList{"acmecorp.co", "acmecorp.ai", "acmecorp.io", "acmecorp.dev", "acmecorp.app",
                           "acmecorp.net", "acmecorp.org"};
        // Own extensions fill only the other domains. The primary is still built from the first
        // default, so com appears although the list holds just io and dev.
        QTest::newRow("own extensions keep the first default as primary")
            << "acme" << QVariant(QStringList{"io", "dev"}) << "acme.com" << QStringList{"acme.io", "acme.dev"};
        // With no usable character the label is empty and the domains are bare extensions. Here
        // com stays among the others even though it equals the primary, unlike in the next row.
        QTest::newRow("nothing usable")
            << "!!!" << QVariant(QStringList{"com", "io"}) << ".com" << QStringList{".com", ".io"};
        // From io, com, io the com is dropped because it would repeat the primary acme.com, while
        // both io entries remain.
        QTest::newRow("repeats are kept") << "acme" << QVariant(QStringList{"io", "com", "io"}) << "acme.com"
                                          << QStringList{"acme.io", "acme.io"};
    }

    void domainsOfAnIdea()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, extensions);
        QFETCH(QString, primary);
        QFETCH(QStringList, others);
        // Only a null variant becomes nullopt and so selects the defaults. A list is passed on as
        // the idea's own extensions.
        const std::optional<QStringList> own = extensions.isNull() ? std::nullopt
                                                                   : std::optional(extensions.toStringList());
        Idea idea(name, {}, {}, own);
        QCOMPARE(idea.primaryDomain(), primary);
        QCOMPARE(idea.otherDomains(), others);
        // No lookups have been stored, yet there is one entry for each domain, the primary first
        // and the others in the order of otherDomains().
        QCOMPARE(domains(idea.allLookups()), QStringList{primary} + others);
        QCOMPARE(idea.primaryLookup().domain, primary);
        QCOMPARE(domains(idea.otherLookups()), others);
    }

    // The idea is built before the setting changes, so it must not hold on to the extensions it
    // started with. "net, org" gives acme.net as primary and acme.org as the only other domain,
    // with the space after the comma ignored. Removing the key brings com back.
    void defaultExtensionsAreReadAfresh()
    {
        Idea idea(QStringLiteral("acme"), {}, {});
        m_settings.settings()->setValue(SettingsKey::defaultExtensions, QStringLiteral("net, org"));
        QCOMPARE(idea.primaryDomain(), QStringLiteral("acme.net"));
        QCOMPARE(idea.otherDomains(), QStringList{QStringLiteral("acme.org")});
        m_settings.settings()->remove(SettingsKey::defaultExtensions);
        QCOMPARE(idea.primaryDomain(), QStringLiteral("acme.com"));
    }

    void lookupsRoundTrip()
    {
        FixedClock clock(t0);
        Idea idea(QStringLiteral("acme"), {}, {});
        QVERIFY(idea.lookups().isEmpty());
        QCOMPARE(idea.availableCount(), 0);
        // A domain without a stored record reads as checking, so callers get an entry to show
        // before any result has arrived.
        QVERIFY(idea.allLookups().first().availability == Availability::checking);

        const QMap<QString, DomainLookup> map{{QStringLiteral("acme.com"), lookup("acme.com", Availability::available)}};
        // Attached before setLookups() so that the one expected signal is counted.
        QSignalSpy changed(&idea, &Idea::lookupsDataChanged);
        idea.setLookups(map);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(idea.lookups(), map);
        QCOMPARE(idea.primaryLookup(), map.first());

        // Storing an empty map writes the text {} instead of going back to no data. A new idea has
        // no lookupsData at all, yet both states read as an empty map.
        idea.setLookups({});
        QCOMPARE(idea.lookupsData(), std::optional<QByteArray>(QByteArrayLiteral("{}")));
        QVERIFY(idea.lookups().isEmpty());
    }

    void unreadableLookupsReadAsEmpty_data()
    {
        QTest::addColumn<QByteArray>("data");
        QJsonObject good = lookup("acme.com", Availability::available).toJson();
        QJsonObject bad = lookup("acme.io", Availability::available).toJson();
        bad.remove(QStringLiteral("checkedAt"));
        // Differs from the good record only in the capital A, which shows that the availability
        // text is matched with regard to case.
        QJsonObject wrongCase = good;
        wrongCase.insert(QStringLiteral("availability"), QStringLiteral("Available"));
        auto doc = [](const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); };
        // The record for acme.com is valid, but the broken one beside it makes the whole map read
        // as empty: decoding is all or nothing.
        QTest::newRow("one record lacks checkedAt") << doc({{"acme.com", good}, {"acme.io", bad}});
        QTest::newRow("unknown availability text") << doc({{"acme.com", wrongCase}});
        QTest::newRow("not JSON") << QByteArray("{nope");
        // This row and the next are valid JSON, but the top level is not an object, so there are
        // no domains to read.
        QTest::newRow("not an object") << QByteArray("[1,2]");
        QTest::newRow("null") << QByteArray("null");
    }

    void unreadableLookupsReadAsEmpty()
    {
        QFETCH(QByteArray, data);
        Idea idea(QStringLiteral("acme"), {}, {});
        // Puts the raw bytes in directly, since setLookups() encodes proper records and could not
        // produce these texts.
        idea.setLookupsData(data);
        QVERIFY(idea.lookups().isEmpty());
        QCOMPARE(idea.lookupsData(), std::optional<QByteArray>(data)); // left as it is
        QCOMPARE(idea.availableCount(), 0);
    }

    // The idea stands for acme.com, acme.io and acme.dev. Of these com and dev are available and
    // io is registered, which gives 2. The available acme.xyz is stored but is not one of the
    // idea's domains, so it adds nothing.
    void availableCountCountsOnlyTheIdeasDomains()
    {
        Idea idea(QStringLiteral("acme"), {}, {}, QStringList{QStringLiteral("io"), QStringLiteral("dev")});
        idea.setLookups({
            {QStringLiteral("acme.com"), lookup("acme.com", Availability::available)},
            {QStringLiteral("acme.io"), lookup("acme.io", Availability::registered)},
            {QStringLiteral("acme.dev"), lookup("acme.dev", Availability::available)},
            {QStringLiteral("acme.xyz"), lookup("acme.xyz", Availability::available)}, // no longer stood for
        });
        QCOMPARE(idea.availableCount(), 2);
        // The others follow the extension list io, dev, so index 0 is acme.io.
        QCOMPARE(idea.otherLookups().at(0).availability, Availability::registered);
    }

    // The domains and the available count are kept between calls: each must follow every
    // input it depends on.
    void derivedValuesFollowTheirInputs()
    {
        Idea idea(QStringLiteral("acme"), {}, {});
        idea.setLookups({
            {QStringLiteral("acme.com"), lookup("acme.com", Availability::available)},
            {QStringLiteral("acme.io"), lookup("acme.io", Availability::available)},
            {QStringLiteral("shop.io"), lookup("shop.io", Availability::available)},
        });
        Settings *settings = m_settings.settings();
        // The domains are now acme.com and acme.net. Only acme.com has an available record, hence
        // 1; reading the count here also gives the idea a value to keep before the next change.
        settings->setValue(SettingsKey::defaultExtensions, QStringLiteral("com, net"));
        QCOMPARE(idea.availableCount(), 1);
        // Swapping net for io brings in the stored acme.io record and raises the count to 2, with
        // no call on the idea itself.
        settings->setValue(SettingsKey::defaultExtensions, QStringLiteral("com, io"));
        QCOMPARE(idea.availableCount(), 2);
        QCOMPARE(idea.otherDomains(), QStringList{QStringLiteral("acme.io")});
        // Renaming moves the domains to shop.com and shop.io. There is no record for shop.com, so
        // only shop.io counts.
        idea.setName(QStringLiteral("shop"));
        QCOMPARE(idea.primaryDomain(), QStringLiteral("shop.com"));
        QCOMPARE(idea.availableCount(), 1);
        // Custom extensions are switched on while their list is still empty. That leaves shop.com
        // alone, which has no record, so the count falls to 0 until io is added below.
        idea.setUsesCustomExtensions(true);
        QCOMPARE(idea.availableCount(), 0);
        idea.setCustomExtensions({QStringLiteral("io")});
        QCOMPARE(idea.availableCount(), 1);
        idea.setLookups({});
        QCOMPARE(idea.availableCount(), 0);
        settings->remove(SettingsKey::defaultExtensions);
    }

    // A list that fetches with its rows' encoded records loaded and decoded at once sees what
    // an object loaded one by one sees, unreadable records included, and edits it as before.
    void prefetchedIdeasMatchLazyOnes()
    {
        TempStore store;
        QVERIFY2(store.isValid(), qPrintable(store.errorText()));
        // The branches are tried in order, so the first match decides. For example 1 gets a plain
        // available record, 3 unreadable text, 4 a wrongly cased availability, 5 escaped text, and
        // 0 no lookups because it is a multiple of 5 that no earlier branch takes. The mixture
        // puts every kind of record into one fetch.
        for (int i = 0; i < 300; ++i) {
            auto *idea = store->insert(new Idea(QStringLiteral("idea%1").arg(i), {}, {}));
            const QString domain = QStringLiteral("idea%1.com").arg(i);
            if (i % 7 == 3) {
                idea->setLookupsData(QByteArrayLiteral("{nope"));
            } else if (i % 11 == 4) {
                // Valid JSON with one record that breaks a rule: none of the lookups counts.
                DomainLookup escaped = lookup(domain, Availability::available);
                escaped.registrar = QStringLiteral("Quoted \"name\"");
                idea->setLookups({{domain, escaped}});
                // The text is altered after encoding because the enum cannot yield "Available".
                // The result is still valid JSON, so it is the record's rule that fails and not
                // the syntax.
                idea->setLookupsData(idea->lookupsData()->replace("\"available\"", "\"Available\""));
            } else if (i % 13 == 5) {
                // Escapes: the general reader's form.
                DomainLookup escaped = lookup(domain, Availability::available);
                escaped.registrar = QStringLiteral("Quoted \"name\"");
                idea->setLookups({{domain, escaped}});
            } else if (i % 5)
                idea->setLookups({{QStringLiteral("idea%1.com").arg(i),
                                   lookup(QStringLiteral("idea%1.com").arg(i),
                                          i % 2 ? Availability::available : Availability::registered)}});
        }
        QVERIFY(store->save());
        // Holds plain values instead of Idea pointers, so the lazy results do not depend on the
        // objects of the context they were read from. The defaulted comparison covers every
        // member.
        struct Seen
        {
            Availability primary;
            int available;
            QMap<QString, DomainLookup> lookups;
            Availability primaryLookup;
            bool operator==(const Seen &) const = default;
        };
        // What a list row reads first, then what a detail page reads.
        auto seen = [](const QList<Idea *> &ideas) {
            QList<Seen> list;
            for (const Idea *idea : ideas) {
                // The order matters: availability and count are asked for before the full records,
                // so they cannot lean on lookups() having decoded them already. The initializer
                // list below is evaluated from left to right, which puts lookups() before
                // primaryLookup().
                const Availability primary = idea->primaryAvailability();
                const int available = idea->availableCount();
                list.append({primary, available, idea->lookups(), idea->primaryLookup().availability});
            }
            return list;
        };
        FetchDescriptor all;
        // The two fetches are compared position by position, so they need the same fixed order. It
        // also makes index 1 the idea named idea1, whose record is plain and available.
        all.sortBy = {{"name", Qt::AscendingOrder}};
        const QList<Seen> lazy = seen(store.reopen().fetch<Idea>(all));
        all.prefetchEncoded = true;
        const QList<Idea *> ideas = store.reopen().fetch<Idea>(all);
        QCOMPARE(seen(ideas).size(), lazy.size());
        QVERIFY(seen(ideas) == lazy);

        QCOMPARE(ideas.at(1)->availableCount(), 1);
        // Editing a prefetched idea has to replace the values that came with the fetch. The count
        // drops from 1 to 0 at once, and after saving and reopening the lookups are still empty.
        ideas.at(1)->setLookups({});
        QCOMPARE(ideas.at(1)->availableCount(), 0);
        QVERIFY(store->save());
        QVERIFY(store.reopen().fetch<Idea>(all).at(1)->lookups().isEmpty());
    }

    void toggleCollection_data()
    {
        // Each letter stands for a project in the idea's collections, and the test toggles A.
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("after");
        // A is present, so the toggle removes it, both times it occurs, and does not add it again.
        QTest::newRow("removes every occurrence") << "ABA" << "B";
        QTest::newRow("appends when absent") << "B" << "BA";
        QTest::newRow("empty list") << "" << "A";
    }

    void toggleCollection()
    {
        QFETCH(QString, start);
        QFETCH(QString, after);
        TempStore store;
        auto *a = store->insert(new Project(QStringLiteral("A"), {}, 0));
        auto *b = store->insert(new Project(QStringLiteral("B"), {}, 0));
        auto *idea = store->insert(new Idea(QStringLiteral("x"), {}, {}));
        QList<Project *> list;
        // Builds the list with its repeats, so ABA puts the same project pointer in twice.
        for (QChar c : start)
            list.append(c == QLatin1Char('A') ? a : b);
        idea->setCollections(list);
        idea->setProject(b);

        idea->toggleCollection(a);
        QCOMPARE(names(idea->collections()).join(QString()), after);
        QCOMPARE(idea->project(), b); // the legacy field is not touched
        // The project's own member list has to agree with the idea: the idea is a member exactly
        // when A is still in the expected result.
        QCOMPARE(a->members().contains(idea), after.contains(QLatin1Char('A')));

        QVERIFY(store->save());
        // The id carries over to the reopened store, where the idea is looked up again instead of
        // through the old pointer.
        const qint64 id = idea->id();
        QCOMPARE(names(store.reopen().ideaById(id)->collections()).join(QString()), after);
    }

    // Restoring works here because A is absent at the start. A list such as ABA would go to B and
    // then to BA. The projects are declared before the idea, so they outlive it when the test
    // ends.
    void toggleTwiceRestores()
    {
        Project a(QStringLiteral("A"), {}, 0);
        Project b(QStringLiteral("B"), {}, 0);
        Idea idea(QStringLiteral("x"), {}, {});
        idea.setCollections({&b});
        idea.toggleCollection(&a);
        idea.toggleCollection(&a);
        QCOMPARE(idea.collections(), QList<Project *>{&b});
    }

    void sortedCollectionsUseNaturalOrder()
    {
        Project p10(QStringLiteral("Item 10"), {}, 0), p2(QStringLiteral("item 2"), {}, 0),
            alpha(QStringLiteral("Alpha"), {}, 0), beta(QStringLiteral("beta"), {}, 0);
        Idea idea(QStringLiteral("x"), {}, {});
        idea.setCollections({&p10, &beta, &p2, &alpha});
        // Case is ignored and runs of digits compare as numbers, so item 2 comes before Item 10,
        // where comparing character by character would put the 1 first. The next check shows that
        // collections() keeps the order it was given.
        QCOMPARE(names(idea.sortedCollections()), (QStringList{"Alpha", "beta", "item 2", "Item 10"}));
        QCOMPARE(names(idea.collections()), (QStringList{"Item 10", "beta", "item 2", "Alpha"}));
    }

    void activeIdeaCountSkipsArchivedAndLegacy()
    {
        TempStore store;
        auto *project = store->insert(new Project(QStringLiteral("P"), {}, 0));
        QList<Idea *> ideas;
        for (int i = 0; i < 3; ++i) {
            ideas.append(store->insert(new Idea(QString::number(i), {}, {})));
            ideas.last()->toggleCollection(project);
        }
        // Linked only through the legacy project field, so it must show up in ideas() but not in
        // the count of active members.
        auto *legacyOnly = store->insert(new Idea(QStringLiteral("legacy"), {}, {}));
        legacyOnly->setProject(project);

        // Created after the setup so that the signals from adding members are not counted, only
        // the one from archiving.
        QSignalSpy count(project, &Project::activeIdeaCountChanged);
        ideas[1]->setIsArchived(true);
        QCOMPARE(count.size(), 1);
        QCOMPARE(project->activeIdeaCount(), 2);
        QCOMPARE(project->ideas(), QList<Idea *>{legacyOnly});

        QVERIFY(store->save());
        QCOMPARE(store.reopen().fetch<Project>().first()->activeIdeaCount(), 2);
    }

    void migrationMovesLegacyCollectionsOnce()
    {
        TempStore store;
        // Autosave is off in each context here, so saving happens only where the test or the
        // migration asks for it and the signal counts below stay exact.
        store->setAutosaveEnabled(false);
        auto *a = store->insert(new Project(QStringLiteral("A"), {}, 0));
        auto *b = store->insert(new Project(QStringLiteral("B"), {}, 0));
        auto *onlyLegacy = store->insert(new Idea(QStringLiteral("only legacy"), {}, {}));
        onlyLegacy->setProject(a);
        // Already holds the target project twice. The migration must clear the legacy field
        // without adding a third entry or merging the two.
        auto *alreadyTwice = store->insert(new Idea(QStringLiteral("already twice"), {}, {}));
        alreadyTwice->setCollections({a, a});
        alreadyTwice->setProject(a);
        auto *other = store->insert(new Idea(QStringLiteral("other"), {}, {}));
        other->setCollections({a});
        other->setProject(b);
        auto *untouched = store->insert(new Idea(QStringLiteral("untouched"), {}, {}));
        untouched->setCollections({b});
        QVERIFY(store->save());
        // The ideas are found again by id in each reopened context. The order matches the expected
        // lists further down.
        const QList<qint64> ids{onlyLegacy->id(), alreadyTwice->id(), other->id(), untouched->id()};

        ModelContext &context = store.reopen();
        context.setAutosaveEnabled(false);
        QSignalSpy saved(&context, &ModelContext::changed);
        // Three of the four ideas have a legacy project, and untouched has none. The changed
        // signal fires once for the whole run, not once for each idea, and nothing is left
        // unsaved.
        QCOMPARE(migrateLegacyCollections(context), 3);
        QCOMPARE(saved.size(), 1);
        QVERIFY(!context.hasChanges());

        ModelContext &after = store.reopen();
        after.setAutosaveEnabled(false);
        // An empty list gains A; A, A stays as it is because A is already there; A gains B at the
        // end; and the idea without a legacy project keeps B.
        const QList<QStringList> expected{{"A"}, {"A", "A"}, {"A", "B"}, {"B"}};
        for (int i = 0; i < ids.size(); ++i) {
            Idea *idea = after.ideaById(ids[i]);
            QCOMPARE(idea->project(), nullptr);
            QCOMPARE(names(idea->collections()), expected[i]);
        }
        // A second run finds no legacy field left, so it reports 0 and emits nothing. That makes
        // it harmless to run the migration again.
        QSignalSpy again(&after, &ModelContext::changed);
        QCOMPARE(migrateLegacyCollections(after), 0);
        QCOMPARE(again.size(), 0);
    }

    void migrationOfEmptyStoreSavesNothing()
    {
        TempStore store;
        QSignalSpy saved(&store.context(), &ModelContext::changed);
        // With nothing to move, the migration must not emit changed or leave pending changes
        // behind.
        QCOMPARE(migrateLegacyCollections(store.context()), 0);
        QCOMPARE(saved.size(), 0);
        QVERIFY(!store->hasChanges());
        QVERIFY(store->fetch<Idea>().isEmpty());
    }
};

// Supplies a main() with a QCoreApplication, so no display is needed. The moc include that follows
// is required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestIdeaModels)
#include "tst_ideamodels.moc"
