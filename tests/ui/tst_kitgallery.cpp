#include <QtTest>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include "Theme.h"

Q_IMPORT_QML_PLUGIN(Quillomere_KitPlugin)

// Renders every kit component in the light and the dark appearance to PNG files, so that they
// can be looked at side by side: <build>/kit-gallery/gallery-<appearance>.png, plus one file per
// section.
class TestKitGallery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        QVERIFY(QDir().mkpath(QStringLiteral(KIT_GALLERY_OUTPUT)));
    }

    void renders_data()
    {
        QTest::addColumn<QString>("appearance");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }

    void renders()
    {
        QFETCH(QString, appearance);
        Theme::instance()->setAppearance(appearance);

        QStringList warnings;
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        connect(view.engine(), &QQmlEngine::warnings, this, [&warnings](const QList<QQmlError> &errors) {
            for (const QQmlError &error : errors)
                warnings.append(error.toString());
        });
        view.setResizeMode(QQuickView::SizeViewToRootObject);
        view.setSource(QUrl::fromLocalFile(QStringLiteral(KIT_GALLERY_QML)));
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(warnings.join(u'\n')));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        // Hover one button of each kind so that the lifted, deeper-shadowed state is on the page.
        if (QQuickItem *hovered = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("hoveredPrimary"))) {
            const QPointF centre = hovered->mapToScene(QPointF(hovered->width() / 2, hovered->height() / 2));
            QTest::mouseMove(&view, centre.toPoint());
        }
        // Let images load and animations settle.
        QTest::qWait(600);

        const QImage page = view.grabWindow();
        QVERIFY(!page.isNull());
        const QString folder = QStringLiteral(KIT_GALLERY_OUTPUT);
        QVERIFY(page.save(folder + QStringLiteral("/gallery-%1.png").arg(appearance)));

        // One file per section, cut out of the page.
        const qreal ratio = qreal(page.width()) / view.width();
        const QList<QQuickItem *> items = view.rootObject()->findChildren<QQuickItem *>();
        int sections = 0;
        for (QQuickItem *item : items) {
            const QString name = item->objectName();
            if (!name.startsWith(QStringLiteral("section-")))
                continue;
            const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            const QRect pixels(qRound(rect.x() * ratio), qRound(rect.y() * ratio), qRound(rect.width() * ratio),
                               qRound(rect.height() * ratio));
            QVERIFY(page.copy(pixels).save(folder + QStringLiteral("/%1-%2.png").arg(name.mid(8), appearance)));
            ++sections;
        }
        QVERIFY(sections >= 6);

        // The backdrop behind everything follows the appearance.
        const QColor corner = page.pixelColor(2, 2);
        QVERIFY2(appearance == QLatin1String("dark") ? corner.lightnessF() < 0.3 : corner.lightnessF() > 0.8,
                 qPrintable(corner.name()));
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(u'\n')));
    }
};

int main(int argc, char *argv[])
{
    // Twice the pixels, so that hairlines and small text can be judged on the pictures.
    qputenv("QT_SCALE_FACTOR", "2");
    QGuiApplication app(argc, argv);
    // Money and numbers as most readers know them, whatever the machine's locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TestKitGallery test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_kitgallery.moc"
