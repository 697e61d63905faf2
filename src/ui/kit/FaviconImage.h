#pragma once

#include <QByteArray>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// A domain's site icon, fitted into the item with its aspect ratio kept. It asks the icon source
// when it is completed and whenever `domain` changes; until an icon has been decoded it draws
// nothing (`hasImage` false), and a changed domain keeps the previous icon until a new one has
// been decoded. `isLight` is set before the image, so the first frame with an icon already has
// the right backing.
class FaviconImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString domain READ domain WRITE setDomain NOTIFY domainChanged FINAL)
    Q_PROPERTY(bool isLight READ isLight NOTIFY isLightChanged FINAL)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged FINAL)

public:
    // The icon file's bytes for a domain, or nothing.
    using Source = std::function<QCoro::Task<std::optional<QByteArray>>(QString domain)>;

    // Icons larger than this on either side are read scaled down to it.
    static constexpr int decodeSide = 256;
    // The most memory one decode may take, in MiB.
    static constexpr int decodeAllocationLimit = 16;

    explicit FaviconImage(QQuickItem *parent = nullptr);
    ~FaviconImage() override;

    // Every tile's source; by default the shared site-icon loader. Tests put a fake in its place.
    static void setSource(Source source);
    static void resetSource();

    // The decoded picture of an icon file: read under an allocation limit and scaled down to
    // `decodeSide`, so that a small file claiming a huge canvas costs nothing. Null when the
    // bytes do not decode.
    static QImage decode(const QByteArray &bytes);
    // Whether an icon is almost white: drawn into 16×16 pixels, the alpha-weighted mean of the
    // luma of the pixels more than 30 % opaque is above 0.9.
    static bool isLightImage(const QImage &image);
    // The same test on pixels already drawn at the size they are judged at.
    static bool isLightBitmap(const QImage &bitmap);

    QString domain() const { return m_domain; }
    void setDomain(const QString &domain);
    bool isLight() const { return m_isLight; }
    bool hasImage() const { return !m_image.isNull(); }
    QImage image() const { return m_image; }

    void paint(QPainter *painter) override;

signals:
    void domainChanged();
    void isLightChanged();
    void imageChanged();

protected:
    void componentComplete() override;

private:
    void load();
    QCoro::Task<> runLoad(Source source, QString domain, std::shared_ptr<int> generation, int mine);
    void show(const QImage &image);

    QString m_domain;
    QImage m_image;
    bool m_isLight = false;
    std::shared_ptr<int> m_generation = std::make_shared<int>(0);
};
