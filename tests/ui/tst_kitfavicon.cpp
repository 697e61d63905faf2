/*
 * Tests how icon bytes become a tile: decoding them, judging whether the picture is too light, and
 * loading by domain. The helpers build their pictures in memory and, apart from bitmap(), encode
 * them as PNG so that they pass through the real decoder. Loading uses a source set on the class
 * FaviconImage rather than on one tile, with short sleeps that make the answers arrive late.
 */
#include <QtTest>

#include <QBuffer>
#include <QPainter>

#include "FaviconImage.h"
#include "Wait.h"

#include <QCoro/QCoroTimer>

// The site-icon tile's decoding and its test for icons so light that they need a dark backing.
class TestKitFavicon : public QObject
{
    Q_OBJECT

    // 16×16 pixels: the first `count` in one colour, the rest in another.
    static QImage bitmap(QRgb first, int count, QRgb rest)
    {
        QImage image(16, 16, QImage::Format_ARGB32);
        // Filled row by row: a count of 128 is the upper eight rows.
        for (int i = 0; i < 256; ++i)
            image.setPixel(i % 16, i / 16, i < count ? first : rest);
        return image;
    }

    static QByteArray png(const QImage &image)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    static QByteArray whiteGlyph()
    {
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setBrush(Qt::white);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(8, 8, 48, 48));
        painter.end();
        return png(image);
    }

    static QByteArray blackSquare()
    {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::black);
        return png(image);
    }

private slots:
    void lightBitmap_data()
    {
        QTest::addColumn<QImage>("pixels");
        QTest::addColumn<bool>("light");

        QTest::newRow("all white") << bitmap(qRgba(255, 255, 255, 255), 256, 0) << true;
        QTest::newRow("white on transparent") << bitmap(qRgba(255, 255, 255, 255), 40, qRgba(0, 0, 0, 0)) << true;
        QTest::newRow("black") << bitmap(qRgba(0, 0, 0, 255), 256, 0) << false;
        QTest::newRow("coloured") << bitmap(qRgba(230, 40, 40, 255), 256, 0) << false;
        // Half at 1.0 and half at 0.8: a mean of exactly 0.9.
        QTest::newRow("exactly 0.9") << bitmap(qRgba(255, 255, 255, 255), 128, qRgba(204, 204, 204, 255)) << false;
        // (255 + 205) / 2 / 255 is about 0.902 and over the limit, while 204 gives 0.9, and the
        // limit itself is not light.
        QTest::newRow("just above 0.9") << bitmap(qRgba(255, 255, 255, 255), 128, qRgba(205, 205, 205, 255)) << true;
        QTest::newRow("all at most 30 % opaque") << bitmap(qRgba(255, 255, 255, 76), 256, 0) << false;
        // 77 / 255 is 0.302 and 76 / 255 is 0.298, so the opacity limit of 30 percent falls
        // between these two rows.
        QTest::newRow("just over 30 % opaque") << bitmap(qRgba(255, 255, 255, 77), 256, 0) << true;
        // An alpha of 70 is about 27 percent. If these black pixels counted fully, the mean would
        // fall to 100 / 256, about 0.39.
        QTest::newRow("faint dark pixels are skipped")
            << bitmap(qRgba(255, 255, 255, 255), 100, qRgba(0, 0, 0, 70)) << true;
        // No pixel counts here, so there is no mean to take; the answer is not light.
        QTest::newRow("fully transparent") << bitmap(qRgba(0, 0, 0, 0), 256, 0) << false;
    }

    void lightBitmap()
    {
        QFETCH(QImage, pixels);
        QFETCH(bool, light);
        QCOMPARE(FaviconImage::isLightBitmap(pixels), light);
    }

    void lightImageIsJudgedAt16Pixels()
    {
        QVERIFY(FaviconImage::isLightImage(FaviconImage::decode(whiteGlyph())));
        QVERIFY(!FaviconImage::isLightImage(FaviconImage::decode(blackSquare())));
        QVERIFY(!FaviconImage::isLightImage(QImage()));
    }

    // Bytes that are not an image, or that claim a canvas far beyond the limit, decode to
    // nothing; a big picture is read scaled down.
    void decodeRefusesHostileBytes()
    {
        QVERIFY(FaviconImage::decode(QByteArray()).isNull());
        QVERIFY(FaviconImage::decode("<html>not an icon</html>").isNull());

        QByteArray bmp;
        QDataStream out(&bmp, QIODevice::WriteOnly);
        // A hand-made BMP header, little-endian as the format requires: 14 + 40 = 54 bytes, then
        // 64 bytes of pixels. It claims 60000 * 60000 pixels of 4 bytes, 14.4 GB.
        out.setByteOrder(QDataStream::LittleEndian);
        out.writeRawData("BM", 2);
        out << quint32(54 + 64) << quint32(0) << quint32(54);
        out << quint32(40) << qint32(60000) << qint32(60000) << quint16(1) << quint16(32) << quint32(0)
            << quint32(0) << qint32(2835) << qint32(2835) << quint32(0) << quint32(0);
        bmp.append(64, '\xff');
        QVERIFY(FaviconImage::decode(bmp).isNull());

        QImage big(1024, 512, QImage::Format_ARGB32);
        big.fill(Qt::red);
        const QImage read = FaviconImage::decode(png(big));
        // Both sides are divided by four, which brings the longer one to 256 and keeps the
        // proportions.
        QCOMPARE(read.size(), QSize(256, 128));
    }

    // The backing is known before the picture, a new domain keeps the old picture until its own
    // has decoded, and a domain without an icon changes nothing.
    void tileLoading()
    {
        QHash<QString, QByteArray> icons{{"light.example", whiteGlyph()},
                                         {"dark.example", blackSquare()},
                                         {"broken.example", "GIF89a-truncated"}};
        // The domain is taken by value, because a reference might not outlive the suspension.
        FaviconImage::setSource([&icons](QString domain) -> QCoro::Task<std::optional<QByteArray>> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
            if (!icons.contains(domain))
                co_return std::nullopt;
            co_return icons.value(domain);
        });

        FaviconImage tile;
        QList<bool> lightAtImage;
        // Records the judgement at the moment the picture is announced, so a backing that came
        // later would show as a wrong entry.
        connect(&tile, &FaviconImage::imageChanged, this, [&] { lightAtImage.append(tile.isLight()); });
        tile.setDomain("light.example");
        QVERIFY(!tile.hasImage());
        QVERIFY(Wait::until([&] { return tile.hasImage(); }, 2000));
        QCOMPARE(lightAtImage, QList<bool>{true});

        const QImage first = tile.image();
        tile.setDomain("nothing.example");
        // No signal is expected, so the test simply waits well past the source's 10 ms.
        Wait::processEventsFor(50);
        QCOMPARE(tile.image(), first);
        tile.setDomain("broken.example");
        Wait::processEventsFor(50);
        QCOMPARE(tile.image(), first);
        QVERIFY(tile.isLight());

        tile.setDomain("dark.example");
        QCOMPARE(tile.image(), first);
        // hasImage() is already true from the first icon, so the second change is recognised by
        // its entry in the list.
        QVERIFY(Wait::until([&] { return lightAtImage.size() == 2; }, 2000));
        QCOMPARE(lightAtImage, (QList<bool>{true, false}));

        // A tile that goes away while its icon loads is left alone by the answer.
        auto *gone = new FaviconImage;
        gone->setDomain("light.example");
        delete gone;
        Wait::processEventsFor(40);
        // The source refers to the local `icons`, so it must not stay set once this function
        // returns.
        FaviconImage::resetSource();
    }
};

QTEST_MAIN(TestKitFavicon)
#include "tst_kitfavicon.moc"
