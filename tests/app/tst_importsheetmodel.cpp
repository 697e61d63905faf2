/*
 * Drives the import sheet model against small files written to a temporary folder, with an app
 * fixture rebuilt around every test. A test writes its bytes, points a model at the resulting URL,
 * starts the read and waits for the loaded signal before checking rows, counts, titles or errors.
 * Import tests then call importRows and look at its effects outside the model: toast, sidebar
 * section, stored domains and lookups. The cancellation test does its own loading, because it has
 * to act while the read is still running.
 */
#include <QtTest>

#include <QAbstractItemModelTester>

#include "AppFixture.h"
#include "common/Navigation.h"
#include "common/Toasts.h"
#include "transfer/ImportSheetModel.h"
#include "ModelContext.h"
#include "Wait.h"
#include "WatchedDomain.h"

namespace {

// Missing data turns into an empty string, so the list keeps one entry per row and positions still
// line up with the file.
QStringList column(const QAbstractItemModel &model, int role)
{
    QStringList values;
    for (int r = 0; r < model.rowCount(); ++r)
        values.append(model.data(model.index(r, 0), role).toString());
    return values;
}

} // namespace

// The import sheet's state: reading off the UI thread, the guessed and chosen target, counts,
// the button's title, the read errors, and the import itself.
class TestImportSheetModel : public QObject
{
    Q_OBJECT

private:
    // Models receive a raw pointer to this fixture's state, so each must be gone before cleanup
    // resets it; being locals of the test functions, they are.
    std::unique_ptr<AppFixture> app;
    // Shared by all tests of the run. Reusing a name such as list.csv is fine because opening with
    // WriteOnly truncates the old content.
    QTemporaryDir dir;

    // A failed or short write aborts the run, since later checks would be meaningless. The
    // buffered bytes reach the disk when the QFile closes on return, before a caller can load the
    // URL.
    QUrl file(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return QUrl::fromLocalFile(path);
    }

    // Returns a model whose read has ended, whether in rows or in an error. On a timeout it only
    // warns and still returns the model, leaving the caller's comparisons to fail.
    std::unique_ptr<ImportSheetModel> loaded(const QUrl &url)
    {
        auto model = std::make_unique<ImportSheetModel>();
        model->setApp(app->state.get());
        model->setUrl(url);
        QSignalSpy done(model.get(), &ImportSheetModel::loaded);
        model->load();
        // While the file is read: nothing to import yet.
        if (model->loading()) {
            // QCOMPARE and QVERIFY leave the enclosing function with a bare return on failure,
            // which does not compile in a function returning a pointer; the void lambda gives them
            // a place to return from.
            [&] {
                QCOMPARE(model->readyCount(), 0);
                QCOMPARE(model->importTitle(), QStringLiteral("Import 0 Items"));
                QVERIFY(!model->canImport());
            }();
        }
        if (!done.wait(5000))
            qWarning("the file was not read in time");
        return model;
    }

private Q_SLOTS:
    void init()
    {
        app = std::make_unique<AppFixture>();
        QVERIFY(app->start());
    }
    void cleanup() { app.reset(); }

    void domainsOpenInTheWatchlistAndFollowTheTarget()
    {
        // Saved before the load so that taken.com counts as already watched when the rows are
        // validated.
        app->context().insert(new WatchedDomain(QStringLiteral("taken.com")));
        QVERIFY(app->context().save());
        auto model = loaded(file(QStringLiteral("list.csv"),
                                 "Domain,Notes,Tags,Registrar\nacme.com,first,\"a;b\",Gandi\ntaken.com,,,\nbright.io,,,\n"
                                 "acme.com,,,\nnot a domain,,,\n"));
        // Stays attached through the target change below, so inconsistent model signals during the
        // switch also fail the test.
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(!model->loading());
        QCOMPARE(model->fileName(), QStringLiteral("list.csv"));
        QCOMPARE(model->target(), ExportDataset::watchlist);
        QCOMPARE(model->nameColumnTitle(), QStringLiteral("Domain"));
        QCOMPARE(column(*model, ImportSheetModel::ValueRole),
                 QStringList({"acme.com", "taken.com", "bright.io", "acme.com", "not a domain"}));
        QCOMPARE(column(*model, ImportSheetModel::ValidationRole),
                 QStringList({"Ready", "Already in Watchlist", "Ready", "Repeated in file", "Not a valid domain"}));
        QCOMPARE(column(*model, ImportSheetModel::StatusRole),
                 QStringList({"ready", "duplicate", "ready", "duplicate", "invalid"}));
        // The quoted tags cell "a;b" splits at the semicolon into two hash tags; notes, tags and
        // registrar are then joined with middle dots.
        QCOMPARE(model->data(model->index(0, 0), ImportSheetModel::DetailsRole).toString(),
                 QStringLiteral("first \u00B7 #a #b \u00B7 Gandi"));
        // The five rows split as 2 + 2 + 1: acme.com and bright.io are ready, taken.com and the
        // second acme.com are duplicates, and one is invalid.
        QCOMPARE(model->readyCount(), 2);
        QCOMPARE(model->duplicateCount(), 2);
        QCOMPARE(model->invalidCount(), 1);
        QCOMPARE(model->importTitle(), QStringLiteral("Import 2 Items"));

        // The ideas read the same rows as names.
        model->setTargetIndex(0);
        QCOMPARE(model->nameColumnTitle(), QStringLiteral("Name"));
        QCOMPARE(column(*model, ImportSheetModel::ValueRole),
                 QStringList({"acme.com", "taken.com", "bright.io", "acme.com", "notadomain.com"}));
        // Four of five: taken.com is no longer held back by the watchlist, and "not a domain" is
        // now usable as notadomain.com.
        QCOMPARE(model->readyCount(), 4);
        QCOMPARE(model->importTitle(), QStringLiteral("Import 4 Items"));
    }

    void oneReadyRow()
    {
        // No header and no dot in the name, so the guess falls on ideas instead of the watchlist.
        auto model = loaded(file(QStringLiteral("names.txt"), "acme\n"));
        QCOMPARE(model->target(), ExportDataset::ideas);
        QCOMPARE(model->importTitle(), QStringLiteral("Import 1 Item"));
        QVERIFY(model->canImport());
    }

    void readErrors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("legacy") << "old.xls" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 rest")
                                << "Legacy .xls files aren't supported. Save as .xlsx or CSV and try again.";
        // Same bytes under a .csv name: the verdict has to come from the content, not the
        // extension.
        QTest::newRow("legacy renamed") << "old.csv" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 rest")
                                        << "Legacy .xls files aren't supported. Save as .xlsx or CSV and try again.";
        // The space before "broken" matters: b is a hex digit and would otherwise be read as part
        // of the \x04 escape.
        QTest::newRow("damaged workbook") << "book.xlsx" << QByteArray("PK\x03\x04 broken")
                                          << "Couldn't read this file: The file couldn\u2019t be opened because it "
                                             "isn\u2019t in the correct format.";
    }
    void readErrors()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        auto model = loaded(file(name, bytes));
        QCOMPARE(model->error(), error);
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(!model->canImport());
        // The picker still answers, and changes nothing.
        model->setTargetIndex(2);
        QCOMPARE(model->error(), error);
        QVERIFY(!model->canImport());
    }

    void missingFileShowsTheSystemsReason()
    {
        auto model = loaded(QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.csv"))));
        QCOMPARE(model->error(), QStringLiteral("Couldn't read this file: No such file or directory"));
    }

    void importAddsShowsAndCloses()
    {
        auto model = loaded(file(QStringLiteral("list.csv"), "Domain\na.com\nb.com\nc.com\n"));
        QSignalSpy finished(model.get(), &ImportSheetModel::finished);
        // finished is emitted before importRows returns, so the count can be checked without
        // running the event loop.
        QVERIFY(model->importRows());
        QCOMPARE(finished.size(), 1);
        QVERIFY(!model->canImport());
        QVERIFY(!model->importRows());
        QCOMPARE(app->state->toasts()->toast()->message, QStringLiteral("Imported 3 into Watchlist"));
        QCOMPARE(app->state->toasts()->toast()->icon, QStringLiteral("import"));
        QCOMPARE(app->state->toasts()->toast()->tint, ToastTint::systemGreen);
        QCOMPARE(app->state->navigation()->section(), SidebarSection::watchlist);
        QCOMPARE(app->context().fetch<WatchedDomain>().size(), 3);
        // The lookups start later, hence the wait; c.com is the last row of the file.
        QVERIFY(Wait::until([&] { return app->lookups.requests.contains("c.com"); }));
    }

    void refusedSaveKeepsTheSheet()
    {
        auto model = loaded(file(QStringLiteral("list.csv"), "Domain\na.com\n"));
        // The trigger makes SQLite abort each insert into the table, so the save fails after the
        // file was read normally.
        QVERIFY(app->context().store().exec(QStringLiteral(
            "CREATE TRIGGER refuse BEFORE INSERT ON watched_domain BEGIN SELECT RAISE(ABORT, 'disk is full'); END")));
        QSignalSpy finished(model.get(), &ImportSheetModel::finished);
        QVERIFY(!model->importRows());
        QCOMPARE(finished.size(), 0);
        QVERIFY(app->state->toasts()->toast()->message.startsWith(QStringLiteral("Import failed: ")));
        QCOMPARE(app->state->toasts()->toast()->tint, ToastTint::systemRed);
        // The rows stay importable after the failure, so the user can try again from the same
        // sheet.
        QVERIFY(model->canImport());
    }

    // Closing the sheet, or the model going away, stops a read in progress: the worker is free
    // again soon, and nothing of the read shows.
    void closingStopsARead_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("cancel") << false;
        QTest::newRow("model destroyed") << true;
    }
    void closingStopsARead()
    {
        QFETCH(bool, destroy);
        QByteArray csv = "Domain,Notes,Tags\n";
        // Grows by size, not row count: at roughly 43 bytes a line, 24 MiB is over half a million
        // rows, enough to keep the read busy when it is interrupted.
        for (int i = 0; csv.size() < 24 * 1024 * 1024; ++i)
            csv += "name" + QByteArray::number(i) + ".com,a note for this row,one;two\n";
        auto model = std::make_unique<ImportSheetModel>();
        model->setApp(app->state.get());
        model->setUrl(file(QStringLiteral("big.csv"), csv));
        QSignalSpy done(model.get(), &ImportSheetModel::loaded);
        QSignalSpy finished(model.get(), &ImportSheetModel::finished);
        model->load();
        // Without a read still in progress here, the rest would prove nothing about stopping one.
        QVERIFY(model->loading());
        if (destroy) {
            model.reset();
        } else {
            model->cancel();
            QCOMPARE(finished.size(), 1);
        }
        QElapsedTimer timer;
        timer.start();
        // Blocks without handling events, so anything the worker queued for this thread is still
        // undelivered afterwards.
        QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
        qInfo("the worker was free %lld ms after the sheet closed", timer.elapsed());
        if (model) {
            // Delivers those queued events first; otherwise a late loaded signal would go
            // unnoticed and the zero count would pass regardless.
            QCoreApplication::processEvents();
            QCOMPARE(done.size(), 0);
            QVERIFY(model->error().isEmpty());
        }
    }
};

QTEST_MAIN(TestImportSheetModel)
#include "tst_importsheetmodel.moc"
