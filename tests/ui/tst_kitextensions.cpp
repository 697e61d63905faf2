/*
 * Checks two pieces of logic that need no window. The picker's ordering and filtering are tested
 * as plain functions over a table of queries, then again through the model, whose source is a
 * coroutine that answers at once, late or after the model is gone. The default-extensions toggle
 * is tested first as a function from stored text to new text, then through two setting objects
 * that share the one stored value and see each other's changes through it.
 */
#include <QtTest>

#include <QAbstractItemModelTester>

#include "DefaultExtensionsSetting.h"
#include "ExtensionPickerModel.h"
#include "Settings.h"
#include "TempSettings.h"
#include "Wait.h"

#include <QCoro/QCoroTimer>

// The extension picker's list and the default-extensions editor's one change, over the stored
// text.
class TestKitExtensions : public QObject
{
    Q_OBJECT

    // A registry that knows these extensions; "xyz" and "in" of the popular ones are missing.
    static QSet<QString> supported()
    {
        return {"com", "net", "org", "co", "io", "ai", "app", "dev", "me", "so", "tech", "studio", "design", "shop",
                "store", "online", "site", "cloud", "agency", "blog", "info", "biz", "pro", "us", "uk", "ca", "de",
                "eu", "fr", "nl", "au", "xyzabc", "coop", "codes", "community", "cologne", "zone", "xn--p1ai"};
    }

    static QStringList popularWithout(const QStringList &missing)
    {
        QStringList result = ExtensionPickerModel::popularExtensions();
        for (const QString &extension : missing)
            result.removeAll(extension);
        return result;
    }

private slots:
    void visible_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("extensions");

        const QStringList popular = ExtensionPickerModel::popularExtensions();
        QTest::newRow("before loading, everything") << false << "" << popular;
        // Before loading there are only popular names, in the table's order; once loaded, the
        // remaining matches follow them sorted, as codes, cologne, community, coop.
        QTest::newRow("before loading, co: table order") << false << "co" << QStringList{"com", "co"};
        QTest::newRow("before loading, no match") << false << "zzz" << QStringList{};
        QTest::newRow("loaded, co: popular first, then code-point order")
            << true << "co" << QStringList{"com", "co", "codes", "cologne", "community", "coop"};
        QTest::newRow("loaded, capitals, dot and spaces") << true << "  .CO  "
                                                          << QStringList{"com", "co", "codes", "cologne", "community",
                                                                         "coop"};
        QTest::newRow("loaded, xyz: the unsupported popular one is gone") << true << "xyz" << QStringList{"xyzabc"};
        QTest::newRow("loaded, a prefix, never a substring") << true << "om" << QStringList{};
        // Dots and spaces around the query are dropped, so a lone dot leaves an empty prefix,
        // which every extension matches.
        QTest::newRow("loaded, a dot is everything")
            << true << "."
            << popularWithout({"xyz", "in"})
                   + QStringList{"codes", "cologne", "community", "coop", "xn--p1ai", "xyzabc", "zone"};
        QTest::newRow("loaded, spaces are everything")
            << true << "   "
            << popularWithout({"xyz", "in"})
                   + QStringList{"codes", "cologne", "community", "coop", "xn--p1ai", "xyzabc", "zone"};
    }

    void visible()
    {
        QFETCH(bool, loaded);
        QFETCH(QString, query);
        QFETCH(QStringList, extensions);
        // An empty set stands for a registry that has not answered.
        const QSet<QString> set = loaded ? supported() : QSet<QString>{};
        QCOMPARE(ExtensionPickerModel::filtered(ExtensionPickerModel::orderedExtensions(set), query), extensions);
    }

    // The model asks its source when told to load, shows the popular list until the answer
    // comes, then the registry's list; the no-match text appears only once loaded, with the
    // query as typed.
    void modelLoadsAndFilters()
    {
        ExtensionPickerModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        bool asked = false;
        // The source starts running inside load(), so `asked` is set when that call returns, while
        // the sleep keeps the answer back long enough to see the unloaded state.
        model.setSource([&asked]() -> QCoro::Task<QSet<QString>> {
            asked = true;
            co_await QCoro::sleepFor(std::chrono::milliseconds(30));
            co_return supported();
        });
        model.setSelected({"com", "zone"});
        model.load();
        QVERIFY(asked);
        QVERIFY(!model.isLoaded());
        QCOMPARE(model.visibleExtensions(), ExtensionPickerModel::popularExtensions());

        model.setQuery(" ZZ ");
        // Nothing popular starts with zz, but the registry might still know something, so no text
        // is shown yet.
        QVERIFY(model.isEmpty());
        QCOMPARE(model.noMatchText(), QString());

        // Watched from here on, so the count covers only the change that loading brings.
        QSignalSpy noMatch(&model, &ExtensionPickerModel::noMatchTextChanged);
        QVERIFY(Wait::forSignal(&model, &ExtensionPickerModel::loadedChanged, 2000));
        QVERIFY(model.isLoaded());
        QCOMPARE(model.noMatchText(), QStringLiteral("No extension matches “ ZZ ”"));
        QCOMPARE(noMatch.count(), 1);

        model.setQuery("z");
        QCOMPARE(model.visibleExtensions(), QStringList{"zone"});
        QCOMPARE(model.noMatchText(), QString());
        // zone is not a popular extension and was selected before it was ever visible: the
        // selection does not depend on the rows.
        QCOMPARE(model.data(model.index(0), ExtensionPickerModel::SelectedRole).toBool(), true);
        model.setSelected({"com"});
        QCOMPARE(model.data(model.index(0), ExtensionPickerModel::SelectedRole).toBool(), false);
    }

    // A registry that cannot be read leaves the popular list, and a load that outlives its model
    // touches nothing.
    void unreachableRegistryAndLateAnswers()
    {
        ExtensionPickerModel model;
        // This source never suspends, so the load is over when load() returns. An empty answer
        // still counts as loaded.
        model.setSource([]() -> QCoro::Task<QSet<QString>> { co_return QSet<QString>{}; });
        model.load();
        QVERIFY(model.isLoaded());
        QCOMPARE(model.visibleExtensions(), ExtensionPickerModel::popularExtensions());

        auto *gone = new ExtensionPickerModel;
        // The lambda captures nothing, so its coroutine can resume without the model that held the
        // lambda.
        gone->setSource([]() -> QCoro::Task<QSet<QString>> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
            co_return supported();
        });
        gone->load();
        delete gone;
        // Longer than the 20 ms sleep, so the late answer arrives here, after the delete.
        Wait::processEventsFor(60);
    }

    void toggle_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("result"); // null: nothing is written

        const QString defaults = QString::fromLatin1(defaultExtensionsText);
        QTest::newRow("add to the defaults") << defaults << "xyz" << defaults + ", xyz";
        QTest::newRow("remove it again") << defaults + ", xyz" << "xyz" << defaults;
        // Parsing folds case, accepts several separators and drops repeats: the stored text reads
        // as com and io, and the new extension is appended and joined with a comma and a space.
        QTest::newRow("a hand-written text is rewritten") << "COM; .io  io" << "ai" << "com, io, ai";
        QTest::newRow("remove from a hand-written text") << "COM; .io  io" << "com" << "io";
        // Removing the only extension left is refused. Two spellings of io still count as one.
        QTest::newRow("the last one stays") << "io" << "io" << QString();
        QTest::newRow("the last one stays, however written") << " .IO; io" << "io" << QString();
        QTest::newRow("nothing parsed, then one") << " ;, . " << "xyz" << "xyz";
    }

    void toggle()
    {
        QFETCH(QString, stored);
        QFETCH(QString, extension);
        QFETCH(QString, result);
        const std::optional<QString> text = toggledExtensionText(stored, extension);
        // A null string marks a refused toggle; an empty one would mean that empty text is
        // written.
        QCOMPARE(text.has_value(), !result.isNull());
        if (text)
            QCOMPARE(*text, result);
    }

    // Two editors on the one setting follow each other; a refused toggle writes nothing.
    void settingIsShared()
    {
        // Declared first, so it exists before the editors read the setting and outlives them.
        TempSettings temp;
        DefaultExtensionsSetting one;
        DefaultExtensionsSetting two;
        QCOMPARE(one.extensions(), QString::fromLatin1(defaultExtensionsText).split(", "));
        QVERIFY(one.canRemove());

        one.toggle("xyz");
        QCOMPARE(two.extensions().last(), QStringLiteral("xyz"));
        QCOMPARE(Settings::instance()->string(SettingsKey::defaultExtensions),
                 QString::fromLatin1(defaultExtensionsText) + ", xyz");

        // Written past both editors, which must still pick it up and read IO as io.
        Settings::instance()->setValue(SettingsKey::defaultExtensions, "IO");
        QCOMPARE(one.extensions(), QStringList{"io"});
        QVERIFY(!two.canRemove());
        // Created after the write above, so that it counts only what the refused toggle might
        // write. The stored IO must keep its capitals, since nothing is rewritten.
        QSignalSpy writes(Settings::instance(), &Settings::changed);
        two.toggle("io");
        QCOMPARE(writes.count(), 0);
        QCOMPARE(Settings::instance()->string(SettingsKey::defaultExtensions), QStringLiteral("IO"));

        // Separators alone parse to an empty list; adding to it leaves no trace of the old text.
        Settings::instance()->setValue(SettingsKey::defaultExtensions, " ; ");
        QCOMPARE(one.extensions(), QStringList{});
        one.toggle("xyz");
        QCOMPARE(Settings::instance()->string(SettingsKey::defaultExtensions), QStringLiteral("xyz"));
    }
};

QTEST_GUILESS_MAIN(TestKitExtensions)
#include "tst_kitextensions.moc"
