#include <QtTest>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

#include "ExtensionPickerModel.h"
#include "FaviconImage.h"
#include "OwnedDomain.h"
#include "TempSettings.h"
#include "TempStore.h"
#include "Theme.h"
#include "WatchedDomain.h"

#include <QBuffer>
#include <QPainter>
#include <QQmlContext>

#include <coroutine>
#include <utility>

Q_IMPORT_QML_PLUGIN(Quillomere_KitPlugin)

namespace {

// An answer that comes only when released, or when it goes: a registry that keeps a picker in its
// loading state for as long as the page is up, yet leaves nothing waiting once the test is over.
class HeldAnswer
{
public:
    HeldAnswer() = default;
    HeldAnswer(const HeldAnswer &) = delete;
    HeldAnswer &operator=(const HeldAnswer &) = delete;
    ~HeldAnswer() { release(); }

    void release()
    {
        m_released = true;
        if (const std::coroutine_handle<> waiter = std::exchange(m_waiter, {}))
            waiter.resume();
    }

    struct Awaiter
    {
        HeldAnswer *held;
        bool await_ready() const noexcept { return held->m_released; }
        void await_suspend(std::coroutine_handle<> waiter) { held->m_waiter = waiter; }
        void await_resume() const noexcept {}
    };
    Awaiter wait() { return Awaiter{this}; }

private:
    bool m_released = false;
    std::coroutine_handle<> m_waiter;
};

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Stand-ins for site icons: a white mark on transparent, a coloured square and a wide banner.
QByteArray icon(const QString &kind)
{
    QImage image(kind == QLatin1String("wide") ? QSize(96, 32) : QSize(64, 64), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (kind == QLatin1String("light")) {
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(6, 6, 52, 52));
        painter.setBrush(QColor(255, 255, 255, 0));
    } else if (kind == QLatin1String("dark")) {
        painter.setBrush(QColor(0x1F, 0x6F, 0xEB));
        painter.drawRoundedRect(QRectF(4, 4, 56, 56), 12, 12);
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(20, 20, 24, 24));
    } else {
        painter.setBrush(QColor(0xE5, 0x48, 0x4D));
        painter.drawRoundedRect(QRectF(0, 4, 96, 24), 6, 6);
    }
    painter.end();
    return png(image);
}

} // namespace

// Renders every kit component in the light and the dark appearance to PNG files, so that they
// can be looked at side by side: <build>/kit-gallery/<page>-<appearance>.png, plus one file per
// section.
class TestKitGallery : public QObject
{
    Q_OBJECT

    TempSettings m_settings;
    std::unique_ptr<TempStore> m_store;

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        QVERIFY(QDir().mkpath(QStringLiteral(KIT_GALLERY_OUTPUT)));
        m_store = std::make_unique<TempStore>();
        QVERIFY(m_store->isValid());
        m_store->context().insert(new WatchedDomain(QStringLiteral("watched-and-owned.com")));
        m_store->context().insert(new OwnedDomain(QStringLiteral("watched-and-owned.com")));
        QVERIFY(m_store->context().save());

        FaviconImage::setSource([](QString domain) -> QCoro::Task<std::optional<QByteArray>> {
            if (!domain.endsWith(QLatin1String(".example")))
                co_return std::nullopt;
            co_return icon(domain.section(u'.', 0, 0));
        });
        ExtensionPickerModel::setDefaultSource([]() -> QCoro::Task<QSet<QString>> {
            QSet<QString> supported;
            for (const QString &extension : ExtensionPickerModel::popularExtensions())
                supported.insert(extension);
            supported.remove(QStringLiteral("in"));
            for (const char *extension : {"codes", "coffee", "cologne", "community", "coop", "zone"})
                supported.insert(QLatin1String(extension));
            co_return supported;
        });
    }

    void cleanupTestCase()
    {
        FaviconImage::resetSource();
        ExtensionPickerModel::setDefaultSource({});
    }

    void renders_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("appearance");
        QTest::addColumn<int>("minimumSections");
        for (const char *appearance : {"light", "dark"}) {
            QTest::addRow("gallery %s", appearance) << QStringLiteral(KIT_GALLERY_QML) << appearance << 6;
            QTest::addRow("results %s", appearance) << QStringLiteral(KIT_RESULTS_GALLERY_QML) << appearance << 5;
        }
    }

    void renders()
    {
        QFETCH(QString, page);
        QFETCH(QString, appearance);
        QFETCH(int, minimumSections);
        Theme::instance()->setAppearance(appearance);
        const QString pageName = QFileInfo(page).baseName() == QLatin1String("Gallery") ? QStringLiteral("gallery")
                                                                                        : QStringLiteral("results");

        QStringList warnings;
        // Made before the page, so it answers only after the page has gone.
        HeldAnswer neverWhileShown;
        QQuickView view;
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.rootContext()->setContextProperty(QStringLiteral("galleryStore"), &m_store->context());
        connect(view.engine(), &QQmlEngine::warnings, this, [&warnings](const QList<QQmlError> &errors) {
            for (const QQmlError &error : errors)
                warnings.append(error.toString());
        });
        view.setResizeMode(QQuickView::SizeViewToRootObject);
        view.setSource(QUrl::fromLocalFile(page));
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(warnings.join(u'\n')));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, 30000));

        // Hover one button of each kind so that the lifted, deeper-shadowed state is on the page.
        if (QQuickItem *hovered = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("hoveredPrimary"))) {
            const QPointF centre = hovered->mapToScene(QPointF(hovered->width() / 2, hovered->height() / 2));
            QTest::mouseMove(&view, centre.toPoint());
        }
        // One picker stays in its loading state: its registry answers only after the page is gone,
        // when the answer finds no model to take it.
        if (auto *loading = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("loadingPicker"))) {
            auto *model = loading->findChild<ExtensionPickerModel *>();
            QVERIFY(model);
            model->setSource([&neverWhileShown]() -> QCoro::Task<QSet<QString>> {
                co_await neverWhileShown.wait();
                co_return QSet<QString>{};
            });
            model->load();
        }
        // One tag editor shows its focused look.
        if (auto *focused = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("focusedTags")))
            focused->forceActiveFocus();
        // Let images load and animations settle.
        QTest::qWait(600);

        // Software GL can fail to draw a grab while the machine is short of time; a later try works.
        QImage image = view.grabWindow();
        for (int attempt = 0; image.isNull() && attempt < 20; ++attempt) {
            QTest::qWait(500);
            image = view.grabWindow();
        }
        QVERIFY(!image.isNull());
        const QString folder = QStringLiteral(KIT_GALLERY_OUTPUT);
        QVERIFY(image.save(folder + QStringLiteral("/%1-%2.png").arg(pageName, appearance)));

        // One file per section, cut out of the page.
        const qreal ratio = qreal(image.width()) / view.width();
        const QList<QQuickItem *> items = view.rootObject()->findChildren<QQuickItem *>();
        int sections = 0;
        for (QQuickItem *item : items) {
            const QString name = item->objectName();
            if (!name.startsWith(QStringLiteral("section-")))
                continue;
            const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            const QRect pixels(qRound(rect.x() * ratio), qRound(rect.y() * ratio), qRound(rect.width() * ratio),
                               qRound(rect.height() * ratio));
            QVERIFY(image.copy(pixels).save(folder + QStringLiteral("/%1-%2.png").arg(name.mid(8), appearance)));
            ++sections;
        }
        QVERIFY(sections >= minimumSections);

        // The backdrop behind everything follows the appearance.
        const QColor corner = image.pixelColor(2, 2);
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
