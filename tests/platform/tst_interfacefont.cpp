/*
 * Checks which font families the application asks for. InterfaceFont::choose() gets a made-up list
 * of installed families, so its rows do not depend on the machine; apply() is then tried on the
 * fonts really present.
 */
#include <QtTest>

#include <QFontDatabase>
#include <QFontInfo>

#include "InterfaceFont.h"

class TestInterfaceFont : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void choose_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QStringList>("families");
        // DejaVu Sans is installed in both rows and expected in neither: the result holds only
        // Inter and the family the desktop's font already names.
        QTest::newRow("Inter installed: first, the desktop's font behind it")
            << QStringList{"Cantarell", "Inter", "DejaVu Sans"} << QStringList{"Inter", "Cantarell"};
        QTest::newRow("without Inter: the desktop's font alone")
            << QStringList{"Cantarell", "DejaVu Sans"} << QStringList{"Cantarell"};
    }
    void choose()
    {
        QFETCH(QStringList, installed);
        QFETCH(QStringList, families);
        QFont desktop(QStringLiteral("Cantarell"), 11);
        const QFont chosen = InterfaceFont::choose(desktop, installed);
        QCOMPARE(chosen.families(), families);
        QCOMPARE(chosen.pointSize(), 11); // the desktop's size is kept
    }

    // With the run set-up's fonts, text in the application really is drawn in Inter.
    void appliedToTheApplication()
    {
        if (!QFontDatabase::families().contains(InterfaceFont::preferredFamily))
            QSKIP("Inter is not installed (fonts-inter)");
        InterfaceFont::apply();
        // QFontInfo reports the family matched for drawing; QFont::family() would only repeat the
        // one requested.
        QCOMPARE(QFontInfo(QGuiApplication::font()).family(), InterfaceFont::preferredFamily);
    }
};

QTEST_MAIN(TestInterfaceFont)
#include "tst_interfacefont.moc"
