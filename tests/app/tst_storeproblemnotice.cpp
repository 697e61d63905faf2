#include <QtTest>

#include "DamagedStore.h"
#include "ModelContext.h"
#include "StoreProblemNotice.h"

#include <QMessageBox>

// The user hears, with the file's path, when the store takes no more writes; a sound store
// shows nothing. The page check runs on its own once the window is up.
class TestStoreProblemNotice : public QObject
{
    Q_OBJECT

private slots:
    void damagedStoreIsToldOnceChecked()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Quillomere.sqlite"));
        QVERIFY(DamagedStore::fill(path));
        QVERIFY(DamagedStore::breakPage(path));
        QString error;
        auto context = ModelContext::open(path, &error);
        QVERIFY2(context, qPrintable(error));

        StoreProblemNotice notice(context.get(), nullptr);
        QVERIFY(!notice.messageBox());
        QTRY_VERIFY(notice.messageBox() && notice.messageBox()->isVisible());
        QVERIFY(!context->isWritable());
        QCOMPARE(notice.messageBox()->text(), context->problem());
        QVERIFY(notice.messageBox()->text().contains(path));
        QCOMPARE(notice.messageBox()->buttons().size(), 1); // OK, and nothing that writes
    }

    void soundStoreShowsNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Quillomere.sqlite"));
        QVERIFY(DamagedStore::fill(path));
        QString error;
        auto context = ModelContext::open(path, &error);
        QVERIFY2(context, qPrintable(error));

        StoreProblemNotice notice(context.get(), nullptr);
        QTest::qWait(100);
        QVERIFY(!notice.messageBox());
        QVERIFY(context->isWritable());
    }
};

QTEST_MAIN(TestStoreProblemNotice)
#include "tst_storeproblemnotice.moc"
