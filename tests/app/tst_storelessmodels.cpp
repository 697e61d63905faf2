/*
 * Runs one data-driven scenario over a table of view models, each described by four callbacks that
 * create it, probe it, edit it and wire it up. The data function makes a row for each name in the
 * table, and the test looks the case up again by that name. A fresh fixture gets stored records,
 * then the model is created, probed and edited with nothing attached, and the store must come out
 * unchanged. Only then are the store and services attached, and the same probe has to turn from
 * false to true.
 */
#include <QtTest>

#include "AppFixture.h"
#include "ideas/IdeaDetailModel.h"
#include "ideas/IdeaSheetModels.h"
#include "ideas/IdeasListModel.h"
#include "Idea.h"
#include "ModelContext.h"
#include "OwnedDomain.h"
#include "portfolio/OwnedDetailModel.h"
#include "portfolio/PortfolioModel.h"
#include "Project.h"
#include "transfer/ImportSheetModel.h"
#include "watchlist/WatchDetailModel.h"
#include "watchlist/WatchlistModel.h"
#include "WatchedDomain.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <functional>
#include <memory>

// A view model is made by QML before its creator's bindings give it the store. Until then it
// shows nothing, reads and writes nothing, warns about nothing; it fills once the store is set.
class TestStorelessModels : public QObject
{
    Q_OBJECT

    struct Case
    {
        // Made as QML makes it, pointed at acme.com.
        std::function<std::unique_ptr<QObject>(Idea *acme)> make;
        // Whether it shows acme.com (a list: the stored rows; a sheet: whether its save goes through).
        std::function<bool(QObject *)> shows;
        // Edits as the user would.
        std::function<void(QObject *)> edit;
        // Hands over through the setters what the creator's bindings would supply. It runs last,
        // because the probe must have failed before it and must succeed after it.
        std::function<void(QObject *, AppState *)> attach;
    };

    // Builds the table anew on each call. An entry holds no model, only the means to make one. The
    // other callbacks get a plain QObject and static_cast it back, so all callbacks of one entry
    // must name the type that its make creates.
    static QHash<QString, Case> cases()
    {
        return {
            {QStringLiteral("watch detail"),
             {[](Idea *) {
                  auto model = std::make_unique<WatchDetailModel>();
                  // Set while there is no store, so the model has to keep the domain and look it
                  // up when setStore() comes; nothing sets it a second time.
                  model->setDomain(QStringLiteral("acme.com"));
                  // The move turns the typed pointer into one to the base; deleting through it
                  // works because QObject's destructor is virtual.
                  return std::unique_ptr<QObject>(std::move(model));
              },
              [](QObject *model) { return static_cast<WatchDetailModel *>(model)->found(); },
              [](QObject *model) { static_cast<WatchDetailModel *>(model)->refresh(); },
              [](QObject *model, AppState *state) {
                  auto *detail = static_cast<WatchDetailModel *>(model);
                  detail->setStore(state->context());
                  detail->setMonitor(state->monitor());
              }}},
            {QStringLiteral("owned detail"),
             {[](Idea *) {
                  auto model = std::make_unique<OwnedDetailModel>();
                  model->setDomain(QStringLiteral("acme.com"));
                  return std::unique_ptr<QObject>(std::move(model));
              },
              [](QObject *model) { return static_cast<OwnedDetailModel *>(model)->found(); },
              [](QObject *model) {
                  auto *detail = static_cast<OwnedDetailModel *>(model);
                  // With no store to write to, commitCost() must report failure. A failing QVERIFY
                  // returns from this lambda only: the failure is recorded, but the test body goes
                  // on with its next statement.
                  QVERIFY(!detail->commitCost(QStringLiteral("12")));
                  detail->setRenewalNow();
              },
              [](QObject *model, AppState *state) {
                  auto *detail = static_cast<OwnedDetailModel *>(model);
                  detail->setStore(state->context());
                  detail->setMonitor(state->monitor());
              }}},
            {QStringLiteral("idea detail"),
             {[](Idea *acme) {
                  auto model = std::make_unique<IdeaDetailModel>();
                  // This model gets the stored Idea itself and not a name, so it has a live object
                  // in hand before any store is set. That is why the test looks at the idea's name
                  // and notes after the edits.
                  model->setIdea(acme);
                  return std::unique_ptr<QObject>(std::move(model));
              },
              [](QObject *model) { return !static_cast<IdeaDetailModel *>(model)->primaryDomain().isEmpty(); },
              [](QObject *model) {
                  auto *detail = static_cast<IdeaDetailModel *>(model);
                  detail->setNotes(QStringLiteral("changed"));
                  detail->setTags({QStringLiteral("changed")});
                  detail->toggleExtension(QStringLiteral("io"));
                  // The text differs from acme.com, so a commit that slipped through would show in
                  // the idea's name.
                  detail->setDomainText(QStringLiteral("other.com"));
                  detail->commitDomain();
                  // Runs before setNavigation(), so the idea selected in the navigation must still
                  // be selected afterwards.
                  detail->close();
              },
              [](QObject *model, AppState *state) {
                  auto *detail = static_cast<IdeaDetailModel *>(model);
                  detail->setStore(state->context());
                  detail->setNavigation(state->navigation());
                  detail->setMonitor(state->monitor());
              }}},
            {QStringLiteral("collections picker"),
             {[](Idea *) { return std::unique_ptr<QObject>(std::make_unique<CollectionChoiceModel>()); },
              [](QObject *model) { return static_cast<CollectionChoiceModel *>(model)->rowCount() > 0; },
              [](QObject *model) { static_cast<CollectionChoiceModel *>(model)->refresh(); },
              [](QObject *model, AppState *state) {
                  static_cast<CollectionChoiceModel *>(model)->setStore(state->context());
              }}},
            {QStringLiteral("new idea sheet"),
             {[](Idea *) {
                  auto model = std::make_unique<NewIdeaSheetModel>();
                  // Not among the records the test inserts, so the later add() does not meet the
                  // stored acme.com.
                  model->setName(QStringLiteral("acme.io"));
                  return std::unique_ptr<QObject>(std::move(model));
              },
              [](QObject *model) { return static_cast<NewIdeaSheetModel *>(model)->add(); },
              [](QObject *) {},
              [](QObject *model, AppState *state) {
                  auto *sheet = static_cast<NewIdeaSheetModel *>(model);
                  // This sheet takes the operations and not the store. Its probe is add() itself:
                  // refused once before this point, then called again with the same name, so the
                  // refused attempt must leave the sheet usable.
                  sheet->setOperations(state->operations());
                  sheet->setNavigation(state->navigation());
              }}},
            {QStringLiteral("collection sheet"),
             {[](Idea *) {
                  auto model = std::make_unique<ProjectSheetModel>();
                  // Differs from the stored project "Shop". The name is entered once and has to
                  // survive the first, refused save().
                  model->setName(QStringLiteral("Brands"));
                  return std::unique_ptr<QObject>(std::move(model));
              },
              [](QObject *model) { return static_cast<ProjectSheetModel *>(model)->save(); },
              [](QObject *model) { static_cast<ProjectSheetModel *>(model)->selectSwatch(2); },
              [](QObject *model, AppState *state) {
                  auto *sheet = static_cast<ProjectSheetModel *>(model);
                  sheet->setStore(state->context());
                  sheet->setNavigation(state->navigation());
              }}},
            {QStringLiteral("ideas list"),
             {[](Idea *) { return listModel(std::make_unique<IdeasListModel>()); },
              [](QObject *model) { return static_cast<IdeasListModel *>(model)->rowCount() > 0; },
              [](QObject *model) {
                  // The list has no rows at this point, so row 0 is out of range for each call
                  // below and has to be ignored without a warning.
                  auto *list = static_cast<IdeasListModel *>(model);
                  list->tap(0);
                  list->toggleFavorite(0);
                  for (const QString &action : {QStringLiteral("archive"), QStringLiteral("check"),
                                                QStringLiteral("openInCapture"), QStringLiteral("delete")})
                      list->runAction(0, action);
                  list->refresh();
              },
              [](QObject *model, AppState *state) {
                  auto *list = static_cast<IdeasListModel *>(model);
                  list->setStore(state->context());
                  list->setNavigation(state->navigation());
                  list->setMonitor(state->monitor());
                  list->setOperations(state->operations());
                  list->setCapture(state->capture());
              }}},
            {QStringLiteral("watchlist"),
             {[](Idea *) { return listModel(std::make_unique<WatchlistModel>()); },
              [](QObject *model) {
                  // Both must hold: there are rows to show, and the total equals the one
                  // WatchedDomain the test inserts.
                  auto *list = static_cast<WatchlistModel *>(model);
                  return list->rowCount() > 0 && list->total() == 1;
              },
              [](QObject *model) { static_cast<WatchlistModel *>(model)->refresh(); },
              [](QObject *model, AppState *state) {
                  auto *list = static_cast<WatchlistModel *>(model);
                  list->setStore(state->context());
                  list->setMonitor(state->monitor());
              }}},
            {QStringLiteral("portfolio"),
             {[](Idea *) { return listModel(std::make_unique<PortfolioModel>()); },
              [](QObject *model) {
                  // As for the watchlist, the total is pinned to the single OwnedDomain the test
                  // inserts.
                  auto *list = static_cast<PortfolioModel *>(model);
                  return list->rowCount() > 0 && list->totalCount() == 1;
              },
              [](QObject *model) { static_cast<PortfolioModel *>(model)->refresh(); },
              [](QObject *model, AppState *state) {
                  auto *list = static_cast<PortfolioModel *>(model);
                  list->setStore(state->context());
                  list->setMonitor(state->monitor());
              }}},
            {QStringLiteral("import sheet"),
             {[](Idea *) {
                  auto model = std::make_unique<ImportSheetModel>();
                  // acme.com is stored already: the sheet offers only the new name.
                  auto *file = new QTemporaryFile(QDir::tempPath() + QStringLiteral("/import-XXXXXX.csv"), model.get());
                  // The file is a child of the model, so it stays on disk until the model is
                  // destroyed. The flush is needed because the model reads it by path and would
                  // miss bytes still in the buffer. qFatal() stands in for QVERIFY, whose bare
                  // return does not fit a lambda that returns a pointer.
                  if (!file->open() || file->write("Name\nacme.com\nfresh.io\n") < 0 || !file->flush())
                      qFatal("cannot write the import file");
                  model->setUrl(QUrl::fromLocalFile(file->fileName()));
                  // Reading starts with no app attached, so the rows can be judged against the
                  // store only after setApp().
                  model->load();
                  return std::unique_ptr<QObject>(std::move(model));
              },
              [](QObject *model) {
                  auto *sheet = static_cast<ImportSheetModel *>(model);
                  // The load may still be running. loading() is asked first because a spy does not
                  // see a signal emitted before it was made, and wait() would then sit out its
                  // five seconds.
                  if (sheet->loading()) {
                      QSignalSpy read(sheet, &ImportSheetModel::loaded);
                      read.wait(5000);
                  }
                  // The file has a header and two names, which gives two rows. One of them,
                  // acme.com, is stored already, so 2 - 1 = 1 is ready.
                  return sheet->rowCount() == 2 && sheet->readyCount() == 1 && sheet->canImport();
              },
              [](QObject *model) { QVERIFY(!static_cast<ImportSheetModel *>(model)->importRows()); },
              [](QObject *model, AppState *state) { static_cast<ImportSheetModel *>(model)->setApp(state); }}},
        };
    }

    // A list model made as QML makes it, checked by the item model tester for as long as it lives.
    static std::unique_ptr<QObject> listModel(std::unique_ptr<QAbstractItemModel> model)
    {
        // The model is the tester's parent, so both go together. In QtTest mode a breach of the
        // item model rules, such as wrong row signals, is recorded as a failure of the running
        // test.
        new QAbstractItemModelTester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest, model.get());
        return std::unique_ptr<QObject>(std::move(model));
    }

private slots:
    void inertUntilTheStoreIsSet_data()
    {
        QTest::addColumn<QString>("model");
        QStringList names = cases().keys();
        // A hash gives its keys in no fixed order; sorting keeps the rows in the same order on
        // each run.
        names.sort();
        for (const QString &name : std::as_const(names))
            QTest::newRow(qPrintable(name)) << name;
    }

    void inertUntilTheStoreIsSet()
    {
        QFETCH(QString, model);
        // value() would return empty functions for an unknown name, but the names come from this
        // same table.
        const Case test = cases().value(model);
        AppFixture app;
        QVERIFY(app.start());
        // One record of each kind that the models look for, so that every probe has something to
        // find once attached.
        auto *acme = new Idea(QStringLiteral("acme.com"), QString(), {});
        app.context().insert(acme);
        app.context().insert(new WatchedDomain(QStringLiteral("acme.com")));
        app.context().insert(new OwnedDomain(QStringLiteral("acme.com")));
        app.context().insert(new Project(QStringLiteral("Shop"), QString(), 0));
        QVERIFY(app.context().save());
        app.state->navigation()->setSelectedIdea(acme);
        // Taken after the save, so the inserts above belong to the baseline and a later difference
        // comes from the model.
        const int written = app.storeChanges();

        // The pattern matches any text and is set before the model exists, so warnings during
        // creation, edits and attaching all fail the row.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        // Declared after the fixture and so destroyed before it: the model does not outlive the
        // state it gets attached to.
        std::unique_ptr<QObject> subject = test.make(acme);
        QVERIFY(!test.shows(subject.get()));
        test.edit(subject.get());
        // hasChanges() catches an edit left pending, and the count below catches one that was
        // already written.
        QVERIFY(!app.context().hasChanges());
        QCOMPARE(app.storeChanges(), written);
        QCOMPARE(acme->name(), QStringLiteral("acme.com"));
        QVERIFY(acme->notes().isEmpty());
        QCOMPARE(app.state->navigation()->selectedIdea(), acme);

        test.attach(subject.get(), app.state.get());
        QVERIFY(test.shows(subject.get()));
    }
};

QTEST_MAIN(TestStorelessModels)
#include "tst_storelessmodels.moc"
