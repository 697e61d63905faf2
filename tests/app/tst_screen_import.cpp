#include <QtTest>

#include "AppCommands.h"
#include "transfer/FileTransfer.h"
#include "ModelContext.h"
#include "common/Navigation.h"
#include "ScreenHarness.h"
#include "common/Toasts.h"
#include "WatchedDomain.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <QQuickItem>
#include <QQuickWindow>

namespace {

// Answers every open panel with the prepared file.
class PickingChooser : public FileChooser
{
public:
    QString file;
    void chooseSaveLocation(const QString &, std::function<void(const QString &)> chosen) override { chosen({}); }
    void chooseImportFile(std::function<void(const QString &)> chosen) override { chosen(file); }
};

} // namespace

// The import sheet on the real main window: picked by the menu shortcut, reviewed, switched to
// another list and imported by keys; its pictures while reading, ready and failed.
class TestScreenImport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    static QQuickItem *button(QQuickWindow *window)
    {
        return ScreenHarness::waitForItem(window, QStringLiteral("importButton"));
    }

private slots:
    void walk()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        harness.seedWatched(QStringLiteral("taken.com"), QStringLiteral("active"));
        PickingChooser chooser;
        chooser.file = write(QStringLiteral("names.csv"), "Name\nacme.com\nacme\nbright\ntaken.com\n");
        FileTransfer transfer(harness.state(), &chooser);
        harness.state()->commands()->setDataTransfer(&transfer);

        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        QTest::keyClick(main, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        QQuickItem *importButton = button(main);
        QVERIFY(importButton);
        QTRY_COMPARE(importButton->property("text").toString(), QStringLiteral("Import 3 Items"));
        QVERIFY(importButton->isEnabled());

        // The watchlist: the row already there is marked, names that are no domains are invalid.
        ScreenHarness::click(ScreenHarness::waitForItem(main, QStringLiteral("target-Watchlist")));
        QTRY_COMPARE(importButton->property("text").toString(), QStringLiteral("Import 1 Item"));
        QObject *model = ScreenHarness::waitForItem(main, QStringLiteral("importSheet"))->property("model").value<QObject *>();
        QVERIFY(model);
        QCOMPARE(model->property("duplicateCount").toInt(), 1);
        QCOMPARE(model->property("invalidCount").toInt(), 2);

        // Return imports; the sheet closes and the watchlist shows.
        QTest::keyClick(main, Qt::Key_Return);
        QTRY_COMPARE(harness.state()->navigation()->pendingImport(), QUrl());
        QCOMPARE(harness.state()->navigation()->section(), SidebarSection::watchlist);
        QCOMPARE(harness.state()->toasts()->toast()->message, QStringLiteral("Imported 1 into Watchlist"));
        QCOMPARE(harness.context().fetch<WatchedDomain>().size(), 2);
        QTRY_VERIFY(!ScreenHarness::item(main, QStringLiteral("importButton"))
                    || !ScreenHarness::item(main, QStringLiteral("importButton"))->isVisible());

        // A legacy workbook shows only its message; Escape closes.
        chooser.file = write(QStringLiteral("old.xls"), QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 legacy"));
        QTest::keyClick(main, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
        QQuickItem *errorLine = ScreenHarness::waitForItem(main, QStringLiteral("errorText"));
        QVERIFY(errorLine);
        QCOMPARE(errorLine->property("text").toString(),
                 QStringLiteral("Legacy .xls files aren't supported. Save as .xlsx or CSV and try again."));
        QVERIFY(!button(main)->isEnabled());
        QTest::keyClick(main, Qt::Key_Escape);
        QTRY_COMPARE(harness.state()->navigation()->pendingImport(), QUrl());
        QCOMPARE(harness.context().fetch<WatchedDomain>().size(), 2);
        harness.state()->commands()->setDataTransfer(nullptr);
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    // The application's panels are QtQuick.Dialogs file dialogs: an answer reaches the caller
    // once, a cancel as no path.
    void panels()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        QVERIFY(harness.openMain());
        QmlFileChooser chooser(harness.windows()->engine());
        QStringList answers;
        chooser.chooseImportFile([&answers](const QString &path) { answers.append(path); });
        QPointer<QObject> dialog = chooser.currentDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->property("title").toString(), QStringLiteral("Import Domains or Ideas"));
        QCOMPARE(dialog->property("nameFilters").toStringList(), QmlFileChooser::importFilters);
        QVERIFY(QMetaObject::invokeMethod(dialog, "reject"));
        QCOMPARE(answers, QStringList{QString()});
        QTRY_VERIFY(!dialog);

        const QString picked = write(QStringLiteral("picked.csv"), "Domain\n");
        chooser.chooseImportFile([&answers](const QString &path) { answers.append(path); });
        dialog = chooser.currentDialog();
        QVERIFY(dialog);
        // What the dialog says once the user has picked a file in it.
        QVERIFY(QMetaObject::invokeMethod(dialog, "answered", Q_ARG(QUrl, QUrl::fromLocalFile(picked))));
        QCOMPARE(answers, QStringList({QString(), picked}));

        chooser.chooseSaveLocation(QStringLiteral("Quillomere Ideas.csv"), [&answers](const QString &path) { answers.append(path); });
        dialog = chooser.currentDialog();
        QVERIFY(dialog);
        QCOMPARE(dialog->property("fileMode").toInt(), 2); // FileDialog.SaveFile
        QVERIFY(QMetaObject::invokeMethod(dialog, "reject"));
        QCOMPARE(answers, QStringList({QString(), picked, QString()}));

        // Both panels open in the documents folder; in the home folder where it was never made,
        // not in the working directory.
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        const auto restoreHome = qScopeGuard([&oldHome] { qputenv("HOME", oldHome); });
        qputenv("HOME", home.path().toLocal8Bit());
        const auto folderOf = [&chooser] { return chooser.currentDialog()->property("currentFolder").toUrl(); };
        chooser.chooseImportFile([&answers](const QString &path) { answers.append(path); });
        QVERIFY(chooser.currentDialog());
        QCOMPARE(folderOf(), QUrl::fromLocalFile(home.path()));
        QVERIFY(QMetaObject::invokeMethod(chooser.currentDialog(), "reject"));
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Documents")));
        chooser.chooseSaveLocation(QStringLiteral("Quillomere Ideas.csv"), [&answers](const QString &path) { answers.append(path); });
        QVERIFY(chooser.currentDialog());
        QCOMPARE(folderOf(), QUrl::fromLocalFile(QDir(home.path()).filePath(QStringLiteral("Documents"))));
        QVERIFY(QMetaObject::invokeMethod(chooser.currentDialog(), "reject"));
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    // Export and import through the panels Qt Quick draws, by keys as a person uses them: the
    // proposed name is in the name field, Return saves, a new name typed over it saves under that
    // name, an existing file is replaced only after the question; the open panel picks a file.
    void realPanels()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        QTemporaryDir folder;
        QmlFileChooser chooser(harness.windows()->engine());
        chooser.setStartFolder(folder.path());
        FileTransfer transfer(harness.state(), &chooser);
        AppCommands *commands = harness.state()->commands();
        commands->setDataTransfer(&transfer);
        // A step that fails leaves its panel or question open: it goes before the window and the
        // chooser do, so that nothing of it outlives this test.
        const auto closeLeftovers = qScopeGuard([&chooser, commands] {
            commands->setDataTransfer(nullptr);
            if (QObject *left = chooser.currentDialog()) {
                QMetaObject::invokeMethod(left, "close");
                left->deleteLater();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        });
        // Every toast shown, in order.
        QStringList toasts;
        QObject::connect(harness.state()->toasts(), &Toasts::toastChanged, harness.state(), [&harness, &toasts] {
            if (const auto shown = harness.state()->toasts()->toast())
                toasts.append(shown->message);
        });
        auto nameField = [main] { return ScreenHarness::waitForItem(main, QStringLiteral("fileNameTextField")); };
        const QString ideasFile = QDir(folder.path()).filePath(QStringLiteral("Quillomere Ideas.csv"));

        // A new file: the proposed name, "Save" on the button, Return writes it.
        harness.seedIdea(QStringLiteral("firstidea"));
        commands->exportDataset(ExportDataset::ideas, false);
        QQuickItem *field = nameField();
        QVERIFY(field);
        QTRY_COMPARE(field->property("text").toString(), QStringLiteral("Quillomere Ideas.csv"));
        QTRY_COMPARE(main->activeFocusItem(), field);
        QCOMPARE(field->property("selectedText").toString(), QStringLiteral("Quillomere Ideas"));
        QVERIFY(ScreenHarness::object(main, QStringLiteral("fileDialogListView")));
        QTest::keyClick(main, Qt::Key_Return);
        QTRY_COMPARE(toasts, QStringList{QStringLiteral("Exported Quillomere Ideas.csv")});
        QVERIFY(QFileInfo::exists(ideasFile));
        QTRY_VERIFY(!chooser.currentDialog());
        const QByteArray firstBytes = [&] { QFile f(ideasFile); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        QVERIFY(firstBytes.contains("firstidea"));

        // The same name again: the question comes; Cancel brings the panel back, Escape leaves
        // the file as it was.
        harness.seedIdea(QStringLiteral("secondidea"));
        toasts.clear();
        commands->exportDataset(ExportDataset::ideas, false);
        QVERIFY(nameField());
        QTRY_COMPARE(main->activeFocusItem(), nameField());
        QTest::keyClick(main, Qt::Key_Return);
        QQuickItem *keep = ScreenHarness::waitForItem(main, QStringLiteral("keepButton"));
        QVERIFY(keep);
        QTRY_COMPARE(main->activeFocusItem(), keep);
        QTest::keyClick(main, Qt::Key_Space);
        field = nameField();
        QVERIFY(field);
        QTRY_COMPARE(field->property("text").toString(), QStringLiteral("Quillomere Ideas.csv"));
        QTRY_COMPARE(main->activeFocusItem(), field);
        QTest::keyClick(main, Qt::Key_Escape);
        QTRY_VERIFY(!chooser.currentDialog());
        QCOMPARE(toasts, QStringList());
        { QFile f(ideasFile); QVERIFY(f.open(QIODevice::ReadOnly)); QCOMPARE(f.readAll(), firstBytes); }

        // Replace: the file holds both ideas now.
        commands->exportDataset(ExportDataset::ideas, false);
        QVERIFY(nameField());
        QTRY_COMPARE(main->activeFocusItem(), nameField());
        QTest::keyClick(main, Qt::Key_Return);
        keep = ScreenHarness::waitForItem(main, QStringLiteral("keepButton"));
        QVERIFY(keep);
        QTRY_COMPARE(main->activeFocusItem(), keep);
        QVERIFY(harness.grab(main, QStringLiteral("export-replace-question")));
        QCOMPARE(main->activeFocusItem(), keep);
        QTest::keyClick(main, Qt::Key_Tab);
        QTRY_COMPARE(main->activeFocusItem()->objectName(), QStringLiteral("replaceButton"));
        QTest::keyClick(main, Qt::Key_Space);
        QTRY_COMPARE(toasts, QStringList{QStringLiteral("Exported Quillomere Ideas.csv")});
        { QFile f(ideasFile); QVERIFY(f.open(QIODevice::ReadOnly)); QVERIFY(f.readAll().contains("secondidea")); }

        // A name of the user's own, typed over the proposed one.
        toasts.clear();
        commands->exportAllWorkbook();
        QVERIFY(nameField());
        QTRY_COMPARE(main->activeFocusItem(), nameField());
        QTest::keyClick(main, Qt::Key_A, Qt::ControlModifier);
        for (const char c : QByteArrayLiteral("my list.xlsx"))
            QTest::keyClick(main, c);
        QTest::keyClick(main, Qt::Key_Return);
        QTRY_COMPARE(toasts, QStringList{QStringLiteral("Exported my list.xlsx")});
        QVERIFY(QFileInfo(QDir(folder.path()).filePath(QStringLiteral("my list.xlsx"))).size() > 0);
        QVERIFY(!QFileInfo::exists(QDir(folder.path()).filePath(QStringLiteral("Quillomere Export.xlsx"))));

        // The open panel: the files of the folder; Return on the one picked opens the import sheet.
        QDir(folder.path()).remove(QStringLiteral("my list.xlsx"));
        commands->presentImportPanel();
        // The listing is read in the background and may still show the file just removed: wait
        // until its first row is the file that is there.
        const auto firstRow = [main] { return ScreenHarness::item(main, QStringLiteral("fileDialogDelegate0")); };
        QTRY_VERIFY_WITH_TIMEOUT(firstRow() && firstRow()->property("file").toUrl() == QUrl::fromLocalFile(ideasFile),
                                 30000);
        QTRY_COMPARE(main->activeFocusItem(), firstRow());
        QTest::keyClick(main, Qt::Key_Return);
        QTRY_COMPARE(harness.state()->navigation()->pendingImport(), QUrl::fromLocalFile(ideasFile));
        QVERIFY(ScreenHarness::waitForItem(main, QStringLiteral("importSheet")));
        QTest::keyClick(main, Qt::Key_Escape);
        QTRY_COMPARE(harness.state()->navigation()->pendingImport(), QUrl());
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    void gallery_data()
    {
        ScreenHarness::addAppearanceRows();
    }
    void gallery()
    {
        QFETCH(QString, appearance);
        ScreenHarness harness;
        QVERIFY(harness.start());
        harness.setAppearance(appearance);
        harness.seedWatched(QStringLiteral("lumen.io"), QStringLiteral("active"));
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        Navigation *navigation = harness.state()->navigation();

        // Ready: every kind of row.
        navigation->setPendingImport(QUrl::fromLocalFile(write(
            QStringLiteral("Portfolio export.csv"),
            "Domain,Notes,Tags,Registrar,Renewal Cost\n"
            "acme.com,Main brand,\"core, brand\",Gandi,12.50\n"
            "lumen.io,,,,\n"
            "bright-path.dev,Launch in spring,launch,Porkbun,\n"
            "acme.com,second row,,,\n"
            "not a domain,,,,\n"
            ",only notes,,,\n"
            "b\xC3\xBC" "cher.de,Books,,,\n")));
        QQuickItem *importButton = button(main);
        QVERIFY(importButton);
        QTRY_COMPARE(importButton->property("text").toString(), QStringLiteral("Import 3 Items"));
        QVERIFY(harness.grab(main, QStringLiteral("import-ready")));
        // The keyboard reaches the picker first.
        QTest::keyClick(main, Qt::Key_Tab);
        QTRY_VERIFY(main->activeFocusItem() && main->activeFocusItem()->objectName().startsWith(QStringLiteral("target-")));
        QVERIFY(harness.grab(main, QStringLiteral("import-focus")));
        QTest::keyClick(main, Qt::Key_Escape);
        QTRY_COMPARE(navigation->pendingImport(), QUrl());

        // Failed: a legacy workbook.
        navigation->setPendingImport(QUrl::fromLocalFile(write(QStringLiteral("Old list.xls"), "\xD0\xCF\x11\xE0")));
        QVERIFY(ScreenHarness::waitForItem(main, QStringLiteral("errorText")));
        QVERIFY(harness.grab(main, QStringLiteral("import-error")));
        QTest::keyClick(main, Qt::Key_Escape);
        QTRY_COMPARE(navigation->pendingImport(), QUrl());

        // Reading: a file large enough to be grabbed before its rows arrive.
        QByteArray big("Domain,Notes\n");
        for (int i = 0; big.size() < 20 * 1024 * 1024; ++i)
            big.append(QStringLiteral("domain-%1.com,a note of some length for row %1\n").arg(i).toUtf8());
        navigation->setPendingImport(QUrl::fromLocalFile(write(QStringLiteral("Large list.csv"), big)));
        QQuickItem *sheet = ScreenHarness::waitForItem(main, QStringLiteral("importSheet"));
        QVERIFY(sheet);
        QObject *model = sheet->property("model").value<QObject *>();
        if (model->property("loading").toBool())
            QVERIFY(harness.grab(main, QStringLiteral("import-loading")));
        // A few seconds in the normal build; half a minute and more in the sanitizer build.
        QTRY_VERIFY_WITH_TIMEOUT(!model->property("loading").toBool(), 120000);
        QTest::keyClick(main, Qt::Key_Escape);
        QTRY_COMPARE(navigation->pendingImport(), QUrl());
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }
};

QTEST_MAIN(TestScreenImport)
#include "tst_screen_import.moc"
