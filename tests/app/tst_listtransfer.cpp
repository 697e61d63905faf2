/*
 * Checks that exported lists hold the right cells, that they survive a trip back through the
 * import, and that failures leave files and store as they were. Slots run against an app started
 * anew under a clock fixed in Tokyo time, and several seed the store with fill(). Exports go from
 * the store through exportRows() or exportBytes() to a file. Imports go from bytes through
 * ImportParser, then classify(), which works on the rows in place, then commitImport(). The
 * outcome is read from the store, the file or the current toast.
 */
#include <QtTest>

#include "AppFixture.h"
#include "AppCommands.h"
#include "common/Navigation.h"
#include "common/Toasts.h"
#include "CSVReader.h"
#include "transfer/ListTransfer.h"
#include "transfer/FileTransfer.h"
#include "FixedClock.h"
#include "Idea.h"
#include "ImportParser.h"
#include "ModelContext.h"
#include "OwnedDomain.h"
#include "Settings.h"
#include "Wait.h"
#include "WatchedDomain.h"
#include "ZipReader.h"

#include <csignal>
#include <sys/resource.h>

using namespace ListTransfer;

namespace {

const QTimeZone tokyo("Asia/Tokyo");

// Takes a wall-clock time in the zone and returns it in UTC. The default noon keeps the calendar
// day the same in both: 12:00 in Tokyo is 03:00 UTC, while 00:30 on 1 January is 15:30 UTC on 31
// December.
QDateTime at(int y, int m, int d, int h = 12, int min = 0, const QTimeZone &zone = tokyo)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), zone).toUTC();
}

// Answers every panel with the next prepared path ("" cancels) and records what was proposed.
class FakeChooser : public FileChooser
{
public:
    // Used up from the front, one per panel, so a test prepares as many as it opens panels:
    // takeFirst() must not be called on an empty list.
    QStringList answers;
    QStringList proposed; // file names of save panels, "open" for open panels
    void chooseSaveLocation(const QString &fileName, std::function<void(const QString &)> chosen) override
    {
        proposed.append(fileName);
        chosen(answers.takeFirst());
    }
    void chooseImportFile(std::function<void(const QString &)> chosen) override
    {
        proposed.append(QStringLiteral("open"));
        chosen(answers.takeFirst());
    }
};

// An unreadable file gives a marker text, so a comparison tells it from a file that is there but
// empty.
QString readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("(unreadable)");
}

} // namespace

// The export tables and files, their round trip through the import, and the import's commit.
class TestListTransfer : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<AppFixture> app;
    std::unique_ptr<FixedClock> clock;
    // One directory serves the whole run, while app and clock are renewed for each slot.
    // failedWritesKeepTheOldFile() expects a single file in it, so slots that leave files here
    // have to come after it.
    QTemporaryDir dir;

    ModelContext &context() { return app->context(); }

    // A failed export logs its error and comes back as a table without rows. Even an empty list
    // exports its header, so the size checks tell the two apart.
    Table table(ExportDataset dataset)
    {
        QString error;
        const auto rows = exportRows(dataset, context(), &error);
        if (!rows)
            qWarning("export failed: %s", qPrintable(error));
        return rows.value_or(Table());
    }

    // Seeds two items per list, one rich in values and one nearly bare, so filled and blank cells
    // are both covered. QVERIFY returns from this helper only: after a failed save the calling
    // slot is marked failed but runs on.
    void fill()
    {
        auto *idea = new Idea(QStringLiteral("acme.com"), QStringLiteral("first idea"),
                              {QStringLiteral("brand"), QStringLiteral("short")},
                              QStringList{QStringLiteral("com"), QStringLiteral("io")});
        idea->setIsFavorite(true);
        idea->setCreatedAt(at(2026, 1, 1, 0, 30));
        context().insert(idea);
        auto *plain = new Idea(QStringLiteral("brightly.com"), {}, {});
        plain->setIsArchived(true);
        plain->setCreatedAt(at(2026, 2, 1));
        context().insert(plain);

        // Neither insertion order nor a plain case-insensitive sort would put Zeta2.com ahead of
        // this one; comparing 2 and 10 as numbers does.
        auto *watched = new WatchedDomain(QStringLiteral("zeta10.com"));
        watched->setStageRaw(QStringLiteral("nonsense"));
        context().insert(watched);
        auto *watched2 = new WatchedDomain(QStringLiteral("Zeta2.com"));
        DomainLookup lookup;
        lookup.domain = QStringLiteral("zeta2.com");
        lookup.availability = Availability::registered;
        lookup.registrar = QStringLiteral("Gandi");
        lookup.expiresAt = at(2027, 3, 4);
        watched2->setLookup(lookup);
        watched2->setStage(LifecycleStage::expired);
        watched2->setDnsResolves(false);
        watched2->setDnsNameservers({QStringLiteral("ns1.x.net"), QStringLiteral("ns2.x.net")});
        context().insert(watched2);

        auto *owned = new OwnedDomain(QStringLiteral("mine.io"));
        owned->setRegistrar(QStringLiteral("Porkbun"));
        owned->setRegisteredAt(at(2020, 5, 6));
        owned->setRenewalDate(at(2027, 5, 6));
        // Shows the rounding to two decimals: 9.999 is exported as 10.00.
        owned->setRenewalCost(9.999);
        owned->setAutoRenew(false);
        owned->setTags({QStringLiteral("core")});
        // A comma, double quotes and a line break each force quoting in CSV, so this value
        // survives the round trip only if writer and reader both follow the quoting rules.
        owned->setNotes(QStringLiteral("keep, \"forever\"\nreally"));
        owned->setStatuses({QStringLiteral("client transfer prohibited")});
        HealthSnapshot snapshot;
        snapshot.ssl = SSLInfo{true, std::nullopt, at(2027, 1, 2), std::nullopt, std::nullopt};
        // One good check out of two gives the Health cell 1/2.
        snapshot.checks = {HealthCheck{HealthCheck::Kind::dns, HealthState::good, {}},
                           HealthCheck{HealthCheck::Kind::ssl, HealthState::bad, {}}};
        owned->setSnapshot(snapshot);
        context().insert(owned);
        auto *free = new OwnedDomain(QStringLiteral("other.dev"));
        context().insert(free);
        QVERIFY(context().save());
    }

private Q_SLOTS:
    void init()
    {
        // 03:00 UTC is noon in Tokyo. The clock is set before the app starts, so startup already
        // sees the fixed time.
        clock = std::make_unique<FixedClock>(QDateTime(QDate(2026, 12, 16), QTime(3, 0), Qt::UTC), tokyo);
        app = std::make_unique<AppFixture>();
        QVERIFY(app->start());
    }
    void cleanup()
    {
        // The app goes first, while its clock is still in place. Left to the destructors the order
        // would be the reverse, since members are destroyed last declared first.
        app.reset();
        clock.reset();
    }

    void emptyListsExportTheHeaderOnly()
    {
        for (const ExportDataset dataset : allExportDatasets())
            QCOMPARE(table(dataset).size(), 1);
        QCOMPARE(table(ExportDataset::ideas).first(),
                 QStringList({"Name", "Description", "Tags", "Extensions", "Favorite", "Archived", "Created", "Status"}));
        QCOMPARE(table(ExportDataset::watchlist).first(),
                 QStringList({"Domain", "Stage", "Availability", "Expires", "Registrar", "Estimated Available",
                              "Nameservers", "Resolves", "Last Checked"}));
        QCOMPARE(table(ExportDataset::portfolio).first(),
                 QStringList({"Domain", "Registrar", "Registered", "Renewal Date", "Renewal Cost", "Auto Renew",
                              "Nameservers", "SSL Expires", "Health", "Status", "Tags", "Notes"}));
        const QByteArray csv = exportBytes(ExportDataset::watchlist, false, context()).value();
        QVERIFY(csv.startsWith("Domain,Stage,"));
        QVERIFY(csv.endsWith("Last Checked\r\n"));
        QCOMPARE(csv.count("\r\n"), 1);

        // The workbook of everything always has its three sheets, in order.
        const QByteArray all = exportAllBytes(context()).value();
        const QByteArray book = ZipReader::open(all).value().read(QStringLiteral("xl/workbook.xml")).value();
        const qsizetype ideas = book.indexOf("name=\"Ideas\"");
        const qsizetype watchlist = book.indexOf("name=\"Watchlist\"");
        const qsizetype portfolio = book.indexOf("name=\"Portfolio\"");
        // indexOf() gives -1 for a missing name, so the rising chain from above 0 proves that all
        // three sheets are there as well as their order.
        QVERIFY(ideas > 0 && ideas < watchlist && watchlist < portfolio);
    }

    void cells()
    {
        fill();
        const Table ideas = table(ExportDataset::ideas);
        QCOMPARE(ideas.size(), 3);
        // 00:30 on 1 January in Tokyo is the day the screens show there, not the UTC day before.
        QCOMPARE(ideas[1], QStringList({"acme.com", "first idea", "brand; short", "com, io", "Yes", "No", "2026-01-01",
                                        "acme.com: Checking\u2026; acme.io: Checking\u2026"}));
        // An idea without extensions of its own leaves that cell blank, while its status cell
        // still lists the domains it falls back to.
        QCOMPARE(ideas[2].mid(0, 7), QStringList({"brightly.com", "", "", "", "No", "Yes", "2026-02-01"}));
        QVERIFY(ideas[2][7].startsWith("brightly.com: Checking\u2026; brightly.co: Checking\u2026"));

        // File-browser order: case ignored, digit runs by value.
        const Table watchlist = table(ExportDataset::watchlist);
        QCOMPARE(watchlist.size(), 3);
        QCOMPARE(watchlist[1], QStringList({"Zeta2.com", "Expired \u00B7 Grace period", "Taken", "2027-03-04", "Gandi",
                                            "", "ns1.x.net, ns2.x.net", "No", ""}));
        // Without a stored lookup or DNS result the cells stay blank; Resolves is blank here
        // rather than No.
        QCOMPARE(watchlist[2], QStringList({"zeta10.com", "Unknown", "", "", "", "", "", "", ""}));

        const Table portfolio = table(ExportDataset::portfolio);
        QCOMPARE(portfolio.size(), 3);
        QCOMPARE(portfolio[1], QStringList({"mine.io", "Porkbun", "2020-05-06", "2027-05-06", "10.00", "No", "",
                                            "2027-01-02", "1/2", "client transfer prohibited", "core",
                                            "keep, \"forever\"\nreally"}));
        // A cost of zero is written as blank, and automatic renewal is on unless switched off.
        QCOMPARE(portfolio[2], QStringList({"other.dev", "", "", "", "", "Yes", "", "", "", "", "", ""}));
    }

    void costNeverFollowsTheLocale()
    {
        // German writes 12.5 as 12,50 and 1299 as 1.299,00, so a cost that took up the default
        // locale would show at once.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(costText(12.5), QStringLiteral("12.50"));
        QCOMPARE(costText(1299), QStringLiteral("1299.00"));
        QCOMPARE(costText(0), QString());
        QLocale::setDefault(QLocale::c());
    }

    // What goes out comes back: domains, notes, tags, flags, extensions, costs, dates and
    // automatic renewal, as CSV and as a workbook.
    void roundTrip_data()
    {
        QTest::addColumn<int>("dataset");
        QTest::addColumn<bool>("asWorkbook");
        // A dataset added to allExportDatasets() is picked up here by itself, but roundTrip()
        // treats whatever is neither ideas nor watchlist as portfolio, so its restored columns
        // would need a case there.
        for (const ExportDataset dataset : allExportDatasets()) {
            QTest::newRow(qPrintable(exportDatasetDisplayName(dataset) + " csv")) << int(dataset) << false;
            QTest::newRow(qPrintable(exportDatasetDisplayName(dataset) + " xlsx")) << int(dataset) << true;
        }
    }
    void roundTrip()
    {
        QFETCH(int, dataset);
        QFETCH(bool, asWorkbook);
        const auto target = ExportDataset(dataset);
        fill();
        const Table before = table(target);
        const QByteArray bytes = exportBytes(target, asWorkbook, context()).value();

        // With the lists emptied, existingKeys() below finds nothing to match, so `created` can be
        // compared with the full number of rows.
        for (Idea *idea : context().fetch<Idea>())
            context().remove(idea);
        for (WatchedDomain *item : context().fetch<WatchedDomain>())
            context().remove(item);
        for (OwnedDomain *item : context().fetch<OwnedDomain>())
            context().remove(item);
        QVERIFY(context().save());

        const ImportParser::ReadResult read =
            ImportParser::readBytes(bytes, asWorkbook ? QStringLiteral("x.xlsx") : QStringLiteral("x.csv"));
        QVERIFY(read.ok());
        ImportRows rows = ImportParser::parse(read.table, firstDefaultExtension());
        // Has to come before commitImport(), which is given the same rows.
        ListTransfer::classify(rows, target, existingKeys(target, context()));
        const CommitResult result = commitImport(rows, target, *app->state);
        QCOMPARE(result.error, QString());
        QCOMPARE(result.created, before.size() - 1);

        // The columns an import restores are equal; the rest (checks, lookups, dates of
        // creation) start afresh.
        const Table after = table(target);
        QCOMPARE(after.size(), before.size());
        // Indexes into the headers checked in emptyListsExportTheHeaderOnly(). Ideas leave out
        // Created and Status (6, 7); the portfolio skips Nameservers, SSL Expires, Health and
        // Status (6 to 9) and resumes at Tags and Notes.
        const QList<int> restored = target == ExportDataset::ideas       ? QList<int>{0, 1, 2, 3, 4, 5}
                                    : target == ExportDataset::watchlist ? QList<int>{0}
                                                                         : QList<int>{0, 1, 2, 3, 4, 5, 10, 11};
        // Starts past the header and compares row by row, so the order must match too. Case is
        // ignored, so zeta2.com would match Zeta2.com.
        for (int r = 1; r < before.size(); ++r) {
            for (const int c : restored)
                QCOMPARE(after[r][c].toLower(), before[r][c].toLower());
        }
    }

    void failedWritesKeepTheOldFile()
    {
        const QString path = dir.filePath(QStringLiteral("Quillomere Ideas.csv"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old contents");
        }
        // Root may write anywhere, so the disk is made to refuse by a file-size limit.
        std::signal(SIGXFSZ, SIG_IGN);
        // Ignoring the signal matters: by default, exceeding the limit ends the process, whereas
        // now the write fails with an error the export can report.
        rlimit previous{};
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit small = previous;
        // 4096 bytes against the 100000 being written. Only the soft limit is lowered; the hard
        // one stays, so the process may raise it again.
        small.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &small);
        saveExport(QByteArray(100000, 'x'), path, *app->state);
        // Put back before the checks, because the limit applies to the whole process.
        setrlimit(RLIMIT_FSIZE, &previous);

        QVERIFY(app->state->toasts()->toast());
        QVERIFY2(app->state->toasts()->toast()->message.startsWith("Export failed: "), qPrintable(app->state->toasts()->toast()->message));
        QCOMPARE(app->state->toasts()->toast()->icon, QStringLiteral("error"));
        QCOMPARE(app->state->toasts()->toast()->tint, ToastTint::systemRed);
        QCOMPARE(readAll(path), QStringLiteral("old contents"));
        // A partly written or temporary file left behind would show up here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"Quillomere Ideas.csv"});

        saveExport(QByteArray("a,b\r\n"), dir.filePath(QStringLiteral("missing/x.csv")), *app->state);
        QVERIFY(app->state->toasts()->toast()->message.startsWith("Export failed: "));

        // Same path as the failed write, now with the limit lifted, so the old contents give way
        // to the export.
        exportDatasetTo(ExportDataset::ideas, false, path, *app->state);
        QCOMPARE(app->state->toasts()->toast()->message, QStringLiteral("Exported Quillomere Ideas.csv"));
        QCOMPARE(app->state->toasts()->toast()->icon, QStringLiteral("export"));
        QCOMPARE(app->state->toasts()->toast()->tint, ToastTint::systemGreen);
        QVERIFY(readAll(path).startsWith("Name,Description,"));
    }

    void unreadableStoreFailsTheExport()
    {
        fill();
        // Removes the table underneath the context, so reading the rows fails at export time.
        QVERIFY(context().store().exec(QStringLiteral("DROP TABLE owned_domain")));
        const QString path = dir.filePath(QStringLiteral("p.csv"));
        exportDatasetTo(ExportDataset::portfolio, false, path, *app->state);
        QVERIFY(app->state->toasts()->toast()->message.startsWith("Export failed: "));
        QVERIFY(!QFile::exists(path));
    }

    // The menu commands: proposed names, a cancelled panel doing nothing, a chosen file written
    // and reported, a picked import becoming the pending import with the main window in front.
    void panels()
    {
        fill();
        FakeChooser chooser;
        FileTransfer transfer(app->state.get(), &chooser);
        // The commands are given a pointer to an object on this slot's stack, hence the reset to
        // null at the end.
        app->state->commands()->setDataTransfer(&transfer);
        const QString csv = dir.filePath(QStringLiteral("chosen.csv"));
        const QString xlsx = dir.filePath(QStringLiteral("all.xlsx"));
        // In the order of the five commands below: cancel, CSV, workbook of everything, cancel,
        // import file.
        chooser.answers = {QString(), csv, xlsx, QString(), QStringLiteral("/data/list.csv")};

        app->state->commands()->exportDataset(ExportDataset::watchlist, true);
        QVERIFY(!app->state->toasts()->toast());
        app->state->commands()->exportDataset(ExportDataset::watchlist, false);
        QCOMPARE(app->state->toasts()->toast()->message, QStringLiteral("Exported chosen.csv"));
        QVERIFY(readAll(csv).startsWith("Domain,Stage,"));
        app->state->commands()->exportAllWorkbook();
        QCOMPARE(app->state->toasts()->toast()->message, QStringLiteral("Exported all.xlsx"));
        QVERIFY(QFile::exists(xlsx));
        // Compared before the import panels add their own entries.
        QCOMPARE(chooser.proposed, QStringList({"Quillomere Watchlist.xlsx", "Quillomere Watchlist.csv",
                                                "Quillomere Export.xlsx"}));

        app->state->commands()->presentImportPanel();
        QCOMPARE(app->state->navigation()->pendingImport(), QUrl());
        app->windows.calls.clear();
        app->state->commands()->presentImportPanel();
        QCOMPARE(app->state->navigation()->pendingImport(), QUrl::fromLocalFile("/data/list.csv"));
        QVERIFY(app->windows.calls.contains(QStringLiteral("front:main")));
        app->state->commands()->setDataTransfer(nullptr);
    }

    void commitStoresAndChecksInOrder()
    {
        // The second one.com is a duplicate within the table: it creates nothing, and its blank
        // cells do not overwrite the first, which keeps Gandi and 12.5. The cost "free" is not a
        // number and becomes 0.
        ImportRows rows = ImportParser::parse(
            ImportTable(Table{{"Domain", "Registrar", "Renewal Date", "Renewal Cost"},
                                            {"one.com", "Gandi", "2026-03-07", "$12.50"},
                                            {"two.com", "", "", "free"},
                                            {"one.com", "", "", ""}}),
            QStringLiteral("com"));
        ListTransfer::classify(rows, ExportDataset::portfolio, {});
        const CommitResult result = commitImport(rows, ExportDataset::portfolio, *app->state);
        QCOMPARE(result.created, 2);
        const QList<OwnedDomain *> owned = context().fetch<OwnedDomain>();
        QCOMPARE(owned.size(), 2);
        QCOMPARE(owned[0]->registrar(), QStringLiteral("Gandi"));
        QCOMPARE(owned[0]->renewalCost(), 12.5);
        // A date without a time is stored as noon in the clock's zone, here 03:00 UTC.
        QCOMPARE(owned[0]->renewalDate(), at(2026, 3, 7));
        // The table has no column for automatic renewal, so the default stands.
        QCOMPARE(owned[0]->autoRenew(), true);
        QCOMPARE(owned[1]->renewalCost(), 0.0);
        // The lookups may run on after commitImport() returns, so their log is polled until the
        // later name appears before positions are compared.
        QVERIFY(Wait::until([&] { return app->lookups.requests.contains("two.com"); }));
        QCOMPARE(app->lookups.requests.indexOf("one.com") < app->lookups.requests.indexOf("two.com"), true);
    }

    void failedCommitKeepsNothing()
    {
        // Makes SQLite refuse each insert into this table, so it is the save that fails and not
        // the parsing.
        QVERIFY(context().store().exec(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON watched_domain BEGIN SELECT RAISE(ABORT, 'disk is full'); END")));
        ImportRows rows =
            ImportParser::parse(ImportTable(Table{{"Domain"}, {"one.com"}, {"two.com"}}), "com");
        ListTransfer::classify(rows, ExportDataset::watchlist, {});
        const CommitResult result = commitImport(rows, ExportDataset::watchlist, *app->state);
        QCOMPARE(result.created, 0);
        QVERIFY2(result.error.contains("disk is full"), qPrintable(result.error));
        // Refused items must not stay pending in the context, or the next save would try to store
        // them again.
        QVERIFY(!context().hasChanges());
        QVERIFY(context().store().exec(QStringLiteral("DROP TRIGGER refuse")));
        QCOMPARE(context().fetch<WatchedDomain>().size(), 0);
        QVERIFY(app->lookups.requests.isEmpty());
    }
};

QTEST_MAIN(TestListTransfer)
#include "tst_listtransfer.moc"
