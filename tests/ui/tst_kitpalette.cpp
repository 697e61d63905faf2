/*
 * Checks that the application palette changes with the Theme's appearance and that a stock Qt
 * Quick menu is drawn with it. The desktop's palette is kept first, then KitPalette::follow ties
 * the application palette to the shared Theme once for all tests. One test reads palette colours
 * after switching the appearance, the other grabs a real window and looks at a pixel inside an
 * open menu.
 */
#include <QtTest>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>

#include "KitPalette.h"
#include "Theme.h"

// The application palette follows the appearance, so that stock controls are no white boxes on
// a dark window.
class TestKitPalette : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The style has to be chosen before any QML that imports Qt Quick Controls is loaded.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        // Must come before follow(), which changes the application palette; taken later, the
        // accent checks would no longer compare with the desktop's colours.
        m_desktop = QGuiApplication::palette();
        KitPalette::follow(Theme::instance());
    }

    // The Theme is shared by all tests here, so each one, and each data row, hands it back light.
    void cleanup() { Theme::instance()->setAppearance(QStringLiteral("light")); }

    void followsTheAppearance_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }

    void followsTheAppearance()
    {
        QFETCH(QString, appearance);
        Theme *theme = Theme::instance();
        theme->setAppearance(appearance);
        const bool dark = appearance == QLatin1String("dark");
        // Read straight after the switch with no event loop in between, so the palette has to be
        // updated by the time setAppearance returns.
        const QPalette palette = QGuiApplication::palette();

        QCOMPARE(palette.color(QPalette::Window), theme->windowBackground());
        for (QPalette::ColorRole surface : {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::ToolTipBase})
            QVERIFY2(dark ? palette.color(surface).lightnessF() < 0.3 : palette.color(surface).lightnessF() > 0.8,
                     qPrintable(palette.color(surface).name()));
        for (QPalette::ColorRole ink : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
            QVERIFY2(dark ? palette.color(ink).lightnessF() > 0.7 : palette.color(ink).lightnessF() < 0.3,
                     qPrintable(palette.color(ink).name()));
        // Disabled text stays readable but fainter than the enabled one.
        QVERIFY(palette.color(QPalette::Disabled, QPalette::Text) != palette.color(QPalette::Active, QPalette::Text));
        // The accent is the desktop's own.
        QCOMPARE(palette.color(QPalette::Highlight), m_desktop.color(QPalette::Highlight));
        QCOMPARE(palette.color(QPalette::Link), m_desktop.color(QPalette::Link));
    }

    // The reported fault: a stock menu drew white on a dark window.
    void stockMenuIsDarkInDark()
    {
        Theme::instance()->setAppearance(QStringLiteral("dark"));
        QQuickView view;
        view.setColor(Theme::instance()->windowBackground());
        view.setResizeMode(QQuickView::SizeViewToRootObject);
        QQmlComponent component(view.engine());
        component.setData("import QtQuick\nimport QtQuick.Controls\n"
                          "Item { width: 300; height: 200\n"
                          "  Menu { objectName: \"menu\"; x: 20; y: 20; visible: true\n"
                          "    MenuItem { text: \"One\" } MenuItem { text: \"Two\" } } }\n",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        // A QML error leaves root null, so it is checked before release() hands the object over to
        // the view.
        QVERIFY2(root, qPrintable(component.errorString()));
        view.setContent(QUrl(), &component, root.release());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, 30000));
        QTest::qWait(300);
        const QImage picture = view.grabWindow();
        // The menu's corner is at 20, 20, so at a scale of one this pixel lies 20 inside it from
        // the left and the top.
        const QColor inside = picture.pixelColor(40, 40);
        QVERIFY2(inside.lightnessF() < 0.3, qPrintable(inside.name()));
    }

private:
    QPalette m_desktop;
};

// Palettes and windows need a GUI application, so the guiless main would not do here.
QTEST_MAIN(TestKitPalette)
#include "tst_kitpalette.moc"
