/*
 * Checks the rows FilterMenuModel builds from a Choices value and what choosing a row calls. The
 * table test passes Choices straight to the static entriesFor and compares a one-line text picture
 * of the result. The other tests build a model around a function that returns Choices, call
 * refresh() to fill it, then read roles or call choose(). Row numbers in those tests count
 * sections and separators too, so adding a row to the menu shifts the numbers after it.
 */
#include <QtTest>

#include "FilterMenuModel.h"

#include <QAbstractItemModelTester>

// The rows of the shared filter menu: which sections, options and commands a screen's choices
// make, which are checked, what their names are, and that choosing a row acts through the
// choice's action, never its label.
class TestKitFilterMenu : public QObject
{
    Q_OBJECT

    static QString shape(const QList<FilterMenuModel::Entry> &entries)
    {
        // Writes a menu as one string so that a failed comparison shows the whole menu: sections
        // in brackets, a dash for a separator, "!" before a command and "*" before a checked
        // option. Rows are joined with "|", so "[Show]|*All|Few" is a section and two options, the
        // first one checked.
        QStringList rows;
        for (const FilterMenuModel::Entry &entry : entries) {
            switch (entry.kind) {
            case FilterMenuModel::Section: rows.append(QStringLiteral("[") + entry.label + QStringLiteral("]")); break;
            case FilterMenuModel::Separator: rows.append(QStringLiteral("—")); break;
            case FilterMenuModel::Command: rows.append(QStringLiteral("!") + entry.label); break;
            case FilterMenuModel::Option: rows.append((entry.checked ? QStringLiteral("*") : QString()) + entry.label); break;
            }
        }
        return rows.join(QLatin1Char('|'));
    }

private slots:
    void rows_data()
    {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QVariant>("tag"); // null: every tag
        QTest::addColumn<int>("filter");
        QTest::addColumn<int>("sort");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("expected");

        QTest::newRow("defaults, no tags") << QStringList() << QVariant() << 0 << 0 << false
                                           << "[Show]|*All|Few|—|[Sort By]|*Name|Date";
        // The Reset row and the separator before it follow the active flag, which each data row
        // states itself; entriesFor is not asked here to work it out from filter, tag or sort.
        QTest::newRow("a filter chosen: Reset") << QStringList() << QVariant() << 1 << 0 << true
                                                << "[Show]|All|*Few|—|[Sort By]|*Name|Date|—|!Reset";
        // Tags add a section of their own between the filters and the sort orders. With no tag
        // chosen the "All Tags" row carries the check.
        QTest::newRow("tags, every tag") << QStringList{"blue", "red"} << QVariant() << 0 << 1 << true
                                         << "[Show]|*All|Few|—|[Tag]|*All Tags|blue|red|—|[Sort By]|Name|*Date|—|!Reset";
        QTest::newRow("a tag chosen") << QStringList{"blue", "red"} << QVariant("red") << 0 << 0 << true
                                      << "[Show]|*All|Few|—|[Tag]|All Tags|blue|*red|—|[Sort By]|*Name|Date|—|!Reset";
        // A tag no item carries any longer stays chosen, though it has no row.
        QTest::newRow("a chosen tag gone") << QStringList{"blue"} << QVariant("red") << 0 << 0 << true
                                           << "[Show]|*All|Few|—|[Tag]|All Tags|blue|—|[Sort By]|*Name|Date|—|!Reset";
    }
    void rows()
    {
        QFETCH(QStringList, tags);
        QFETCH(QVariant, tag);
        QFETCH(int, filter);
        QFETCH(int, sort);
        QFETCH(bool, active);
        QFETCH(QString, expected);

        FilterMenuModel::Choices choices;
        choices.filterLabels = {"All", "Few"};
        choices.filter = filter;
        choices.tags = tags;
        // A null QVariant leaves choices.tag unset, which means every tag. Converting it
        // regardless would give an empty string, and that would count as a chosen tag instead of
        // none.
        if (!tag.isNull())
            choices.tag = tag.toString();
        choices.sortLabels = {"Name", "Date"};
        choices.sort = sort;
        choices.filtersActive = active;
        QCOMPARE(shape(FilterMenuModel::entriesFor(choices)), expected);
    }

    void namesAndRoles()
    {
        FilterMenuModel::Choices choices;
        choices.filterLabels = {"All", "Few"};
        choices.tags = {"blue"};
        choices.sortLabels = {"Name"};
        choices.filtersActive = true;
        // The model gets a function, not a value, so the rows reflect what that function returns
        // when refresh() runs.
        FilterMenuModel model([&] { return choices; });
        // Watches the model through both refreshes below and turns a broken model contract, such
        // as wrong row signals, into a failure of this test.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Nothing is listed until the first refresh, so the spy below sees the count go from 0 to
        // 12 as one change.
        QCOMPARE(model.rowCount(), 0);
        QSignalSpy counts(&model, &FilterMenuModel::countChanged);
        model.refresh();
        QCOMPARE(counts.count(), 1);

        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names.append(model.index(row).data(FilterMenuModel::NameRole).toString());
        // Sections and separators have empty names. Options are named by their position in their
        // own list, not by row or label: the tag "blue" is row 6 but "tagOption-0".
        QCOMPARE(names, (QStringList{"", "filterOption-0", "filterOption-1", "", "", "tagOption-all", "tagOption-0", "",
                                     "", "sortOption-0", "", "resetFilterItem"}));
        // The value is what a choice passes on: the position for a filter, the text for a tag, and
        // null for "All Tags", which stands for no tag.
        QCOMPARE(model.index(2).data(FilterMenuModel::ValueRole), QVariant(1));
        QCOMPARE(model.index(6).data(FilterMenuModel::ValueRole), QVariant("blue"));
        QVERIFY(model.index(5).data(FilterMenuModel::ValueRole).isNull());
        QCOMPARE(model.index(1).data(FilterMenuModel::CheckedRole), QVariant(true));
        QCOMPARE(model.index(1).data(FilterMenuModel::KindRole).toInt(), int(FilterMenuModel::Option));
        QCOMPARE(model.index(11).data(FilterMenuModel::KindRole).toInt(), int(FilterMenuModel::Command));
        QCOMPARE(model.index(0).data(FilterMenuModel::LabelRole), QVariant("Show"));

        // The same rows again: no change of count.
        model.refresh();
        QCOMPARE(counts.count(), 1);
    }

    void choosingActs()
    {
        QStringList calls;
        FilterMenuModel::Choices choices;
        choices.filterLabels = {"All", "Few"};
        choices.setFilter = [&](int filter) { calls.append(QStringLiteral("filter %1").arg(filter)); };
        choices.tags = {"blue"};
        // The missing tag is recorded as "-", so choosing "All Tags" can be told from choosing a
        // tag.
        choices.setTag = [&](const std::optional<QString> &tag) { calls.append(QStringLiteral("tag ") + tag.value_or("-")); };
        choices.sortLabels = {"Name", "Date"};
        choices.setSort = [&](int sort) { calls.append(QStringLiteral("sort %1").arg(sort)); };
        choices.filtersActive = true;
        choices.resetFilters = [&] { calls.append(QStringLiteral("reset")); };
        FilterMenuModel model([&] { return choices; });
        model.refresh();
        // Sections, separators and rows out of range do nothing.
        for (int row : {0, 2, 5, 6, 3, 10, 12, 13, -1, 99})
            model.choose(row);
        // Rows 2, 5, 6, 10 and 12 are Few, All Tags, blue, Date and Reset, and give one call each
        // in that order. Row 13 is the first past the end.
        QCOMPARE(calls, (QStringList{"filter 1", "tag -", "tag blue", "sort 1", "reset"}));
    }

    // An owner whose action refreshes the menu (the choice changed what it shows) is safe.
    void choosingMayRefresh()
    {
        int filter = 0;
        // The function below needs the model's address before the model exists, so it goes through
        // this pointer, which must be set before a filter is chosen.
        FilterMenuModel *model = nullptr;
        FilterMenuModel::Choices choices;
        choices.filterLabels = {"All", "Few"};
        choices.sortLabels = {"Name"};
        FilterMenuModel owned([&] {
            // Builds fresh choices at each call from the current filter, so a refresh after a
            // choice sees the new value.
            FilterMenuModel::Choices now = choices;
            now.filter = filter;
            now.setFilter = [&](int value) {
                filter = value;
                // Runs while choose() is still carrying out this action, so the rows are replaced
                // under the call that started it.
                model->refresh();
            };
            now.filtersActive = filter != 0;
            return now;
        });
        model = &owned;
        owned.refresh();
        owned.choose(2);
        QCOMPARE(filter, 1);
        QCOMPARE(owned.index(2).data(FilterMenuModel::CheckedRole), QVariant(true));
        // Six rows before the choice; the filter is now 1, so a separator and Reset make it eight.
        QCOMPARE(owned.rowCount(), 8);
    }
};

QTEST_GUILESS_MAIN(TestKitFilterMenu)
#include "tst_kitfiltermenu.moc"
