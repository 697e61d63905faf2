/*
 * Fetches a domain's icon bytes in a coroutine, decodes them within size limits, judges whether
 * the picture is almost white and paints it centred. setDomain() and componentComplete() lead to
 * load(), which starts runLoad(); its answer passes through decode() to show(), and paint() draws
 * what show() stored. All items share one static source, while each has its own load counter,
 * which tells a stale answer from the current one.
 */
#include "FaviconImage.h"

#include "FaviconLoader.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPointer>

namespace {

// The loader is looked up inside the lambda, so building this source does not touch it; the first
// request does.
FaviconImage::Source productionSource()
{
    return [](QString domain) { return FaviconLoader::shared()->icon(std::move(domain)); };
}

FaviconImage::Source &currentSource()
{
    static FaviconImage::Source source = productionSource();
    return source;
}

} // namespace

FaviconImage::FaviconImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

FaviconImage::~FaviconImage()
{
    ++*m_generation;
}

void FaviconImage::setSource(Source source)
{
    // Takes effect from the next load(); a load already waiting runs on its own copy of the
    // source.
    currentSource() = std::move(source);
}

void FaviconImage::resetSource()
{
    currentSource() = productionSource();
}

QImage FaviconImage::decode(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // In Qt 6 this is a static setting of QImageReader, so it holds for the whole process.
    reader.setAllocationLimit(decodeAllocationLimit);
    const QSize size = reader.size();
    // The size comes from the header, before pixels are allocated. A 1024×512 icon is read at
    // 256×128 where the format can scale while reading; otherwise it may go on only if four bytes
    // per pixel fit the limit, so 2048×2048 (exactly 16 MiB) passes and 2049×2048 does not. The
    // 64-bit product cannot wrap for int sides.
    if (size.isValid() && (size.width() > decodeSide || size.height() > decodeSide)) {
        if (reader.supportsOption(QImageIOHandler::ScaledSize))
            reader.setScaledSize(size.scaled(decodeSide, decodeSide, Qt::KeepAspectRatio));
        else if (qint64(size.width()) * size.height() * 4 > qint64(decodeAllocationLimit) * 1024 * 1024)
            return {};
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Catches pictures whose format could not scale while reading or did not report a size
    // beforehand.
    if (image.width() > decodeSide || image.height() > decodeSide)
        image = image.scaled(decodeSide, decodeSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

bool FaviconImage::isLightImage(const QImage &image)
{
    if (image.isNull())
        return false;
    QImage bitmap(16, 16, QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull())
        return false;
    bitmap.fill(Qt::transparent);
    {
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, 16, 16), image);
    }
    return isLightBitmap(bitmap);
}

bool FaviconImage::isLightBitmap(const QImage &bitmap)
{
    // Straight (not premultiplied) samples, and whole numbers throughout, so that a mean of
    // exactly 0.9 is never taken for more.
    const QImage pixels = bitmap.convertToFormat(QImage::Format_ARGB32);
    qint64 weightedSum = 0; // Σ alpha × (299 r + 587 g + 114 b), samples 0…255
    qint64 totalWeight = 0; // Σ alpha
    for (int x = 0; x < pixels.width(); ++x) {
        for (int y = 0; y < pixels.height(); ++y) {
            const QRgb p = pixels.pixel(x, y);
            // Alpha 76 is skipped (760 ≤ 765) and 77 counts (770). If no pixel counts, the total
            // weight stays 0 and the answer is false. An even opaque grey of 230 is light (2300 >
            // 2295), one of 229 is not.
            const int alpha = qAlpha(p);
            // alpha / 255 ≤ 0.3
            if (alpha * 10 <= 3 * 255)
                continue;
            weightedSum += qint64(alpha) * (299 * qRed(p) + 587 * qGreen(p) + 114 * qBlue(p));
            totalWeight += alpha;
        }
    }
    // weightedSum / (totalWeight × 1000 × 255) > 0.9
    return totalWeight > 0 && weightedSum * 10 > totalWeight * 9 * 1000 * 255;
}

void FaviconImage::setDomain(const QString &domain)
{
    if (m_domain == domain)
        return;
    m_domain = domain;
    emit domainChanged();
    // Before completion the domain is only stored; componentComplete() then starts the one initial
    // load.
    if (isComponentComplete())
        load();
}

void FaviconImage::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    load();
}

void FaviconImage::load()
{
    // Counted up before the early return, so that clearing the domain also discards an answer
    // still on its way.
    const int mine = ++*m_generation;
    const Source &source = currentSource();
    if (m_domain.isEmpty() || !source)
        return;
    runLoad(source, m_domain, m_generation, mine);
}

QCoro::Task<> FaviconImage::runLoad(Source source, QString domain, std::shared_ptr<int> generation, int mine)
{
    // The item may be destroyed during the wait, so after co_await nothing of it is touched until
    // `self` has been checked. The counter is held by its own shared pointer and the other
    // parameters are copies in the coroutine's frame.
    QPointer<FaviconImage> self(this);
    const std::optional<QByteArray> bytes = co_await source(std::move(domain));
    if (!self || *generation != mine || !bytes)
        co_return;
    const QImage image = decode(*bytes);
    if (image.isNull())
        co_return;
    self->show(image);
}

void FaviconImage::show(const QImage &image)
{
    const bool light = isLightImage(image);
    if (light != m_isLight) {
        m_isLight = light;
        emit isLightChanged();
    }
    m_image = image;
    emit imageChanged();
    update();
}

void FaviconImage::paint(QPainter *painter)
{
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    // A 256×128 picture in a 32×32 item becomes 32×16 and is drawn 8 down from the top.
    const QSizeF fitted = QSizeF(m_image.size()).scaled(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_image);
}
