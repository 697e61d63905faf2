#include "BoxShadow.h"

#include "PaintedProperty.h"
#include "SharedTexture.h"

#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRendererInterface>
#include <QSGTexture>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <cmath>
#include <vector>

namespace {

// Three successive box blurs approximate a Gaussian closely; the box widths follow from sigma.
std::vector<int> boxRadii(double sigma)
{
    constexpr int passes = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / passes + 1);
    int lower = int(std::floor(ideal));
    if (lower % 2 == 0)
        --lower;
    const int upper = lower + 2;
    const double m = (12 * sigma * sigma - passes * lower * lower - 4 * passes * lower - 3 * passes) / (-4.0 * lower - 4);
    const int smaller = int(std::lround(m));
    std::vector<int> radii;
    for (int i = 0; i < passes; ++i)
        radii.push_back(((i < smaller ? lower : upper) - 1) / 2);
    return radii;
}

// One box blur of radius r along rows (horizontal) or columns, in place, on 8-bit alpha.
void boxBlur(QImage &image, int r, bool horizontal)
{
    if (r <= 0)
        return;
    const int w = image.width();
    const int h = image.height();
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    std::vector<int> line(static_cast<size_t>(length));
    const double scale = 1.0 / (2 * r + 1);
    // Straight into the pixels: scanLine() checks for sharing at every call, which cost more
    // than the blur itself along columns.
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const qsizetype step = horizontal ? 1 : stride;
    for (int l = 0; l < lines; ++l) {
        uchar *start = horizontal ? bits + l * stride : bits + l;
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = start[i * step];
        int sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += (i >= 0 && i < length) ? line[size_t(i)] : 0;
        for (int i = 0; i < length; ++i) {
            start[i * step] = uchar(std::min(int(sum * scale + 0.5), 255));
            const int out = i - r;
            const int in = i + r + 1;
            sum += (in < length ? line[size_t(in)] : 0) - (out >= 0 ? line[size_t(out)] : 0);
        }
    }
}

// Blurred images by shape, shared by every shadow. Scene graphs may render on their own threads.
struct ShadowKey
{
    int radius; // quarter device pixels
    int blur;   // quarter device pixels
    QRgb color;
    QSize size; // empty for a nine-slice image
    friend bool operator==(const ShadowKey &, const ShadowKey &) = default;
};

size_t qHash(const ShadowKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.radius, key.blur, key.color, key.size.width(), key.size.height());
}

int quarters(qreal value)
{
    return int(std::lround(std::max<qreal>(value, 0) * 4));
}

QMutex cacheMutex;
QHash<ShadowKey, QImage> cache;
std::atomic<int> renders{0};

// A hover animation walks through a few dozen blurs; a full cache starts again. Whole shadows
// (software renderer) are larger, hence the limit in bytes as well.
constexpr qsizetype cacheLimit = 256;
constexpr qsizetype cacheByteLimit = 24 * 1024 * 1024;
qsizetype cacheBytes = 0;

QImage cached(const ShadowKey &key, const std::function<QImage()> &make)
{
    {
        QMutexLocker locker(&cacheMutex);
        const auto it = cache.constFind(key);
        if (it != cache.constEnd())
            return *it;
    }
    QImage image = make();
    QMutexLocker locker(&cacheMutex);
    if (cache.size() >= cacheLimit || cacheBytes + image.sizeInBytes() > cacheByteLimit) {
        cache.clear();
        cacheBytes = 0;
    }
    cache.insert(key, image);
    cacheBytes += image.sizeInBytes();
    return image;
}

// Where the nine parts of a shadow go: nine pairs of (texture rectangle, target rectangle).
struct Slice
{
    QRectF source;
    QRectF target;
};

// The middle of a nine-slice image: a few identical pixels, so that filtering at the cut never
// reaches into a corner cell.
constexpr int middle = 4;

// The largest image (device pixels) in which the software renderer draws a shadow whole: a
// card's, not a window-wide panel's.
constexpr qreal wholeUpTo = 512 * 1024;

// A whole shadow of `size` made from the nine-slice image of its shape: the corner cells as they
// are and the middle strips stretched. Their pixels are all alike along the stretch, so this is
// the blur of the whole shape, at the cost of a copy.
QImage stretched(const QImage &nine, int cell, const QSize &size)
{
    QImage whole(size, nine.format());
    whole.fill(Qt::transparent);
    QPainter painter(&whole);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const int side = nine.width();
    const int source[] = {0, cell, side - cell, side};
    const int across[] = {0, cell, size.width() - cell, size.width()};
    const int down[] = {0, cell, size.height() - cell, size.height()};
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            painter.drawImage(QRect(across[column], down[row], across[column + 1] - across[column], down[row + 1] - down[row]),
                              nine,
                              QRect(source[column], source[row], source[column + 1] - source[column],
                                    source[row + 1] - source[row]));
        }
    }
    return whole;
}

} // namespace

int BoxShadow::renderCount()
{
    return renders.load();
}

QImage BoxShadow::nineSlice(qreal radius, qreal blur, const QColor &color, int *corner)
{
    return sliceImage(radius, blur, color, 0, 0, corner);
}

QImage BoxShadow::sliceImage(qreal radius, qreal blur, const QColor &color, int wholeWidth, int wholeHeight,
                             int *corner)
{
    const qreal r = quarters(radius) / 4.0;
    const qreal b = quarters(blur) / 4.0;
    const int m = margin(b);
    // The shape's edge is straight beyond the corner arc; the blur reaches m pixels either way.
    const int cell = 2 * m + int(std::ceil(r));
    if (corner)
        *corner = cell;
    const ShadowKey key{quarters(radius), quarters(blur), color.rgba(), QSize(wholeWidth, wholeHeight)};
    return cached(key, [=] {
        // A whole shadow long enough to slice both ways is the nine-slice image stretched.
        const int side = 2 * cell + middle;
        if (wholeWidth > 0 && wholeHeight > 0 && wholeWidth + 2 * m >= side && wholeHeight + 2 * m >= side)
            return stretched(sliceImage(radius, blur, color, 0, 0, nullptr), cell,
                             QSize(wholeWidth + 2 * m, wholeHeight + 2 * m));
        const qreal sliced = 2 * cell + middle - 2 * m;
        return render(QSizeF(wholeWidth > 0 ? wholeWidth : sliced, wholeHeight > 0 ? wholeHeight : sliced), r, b,
                      color);
    });
}

BoxShadow::BoxShadow(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void BoxShadow::setRadius(qreal value) { setPaintedProperty(this, m_radius, value); }
void BoxShadow::setBlur(qreal value) { setPaintedProperty(this, m_blur, value); }
void BoxShadow::setColor(const QColor &value) { setPaintedProperty(this, m_color, value); }
void BoxShadow::setOffsetX(qreal value) { setPaintedProperty(this, m_offsetX, value); }
void BoxShadow::setOffsetY(qreal value) { setPaintedProperty(this, m_offsetY, value); }

int BoxShadow::margin(qreal blur)
{
    return int(std::ceil(std::max<qreal>(blur, 0) * 3)) + 1;
}

QImage BoxShadow::render(const QSizeF &size, qreal radius, qreal blur, const QColor &color)
{
    ++renders;
    const int m = margin(blur);
    const QSize imageSize(int(std::ceil(size.width())) + 2 * m, int(std::ceil(size.height())) + 2 * m);
    QImage mask(imageSize, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        const qreal r = std::clamp<qreal>(radius, 0, std::min(size.width(), size.height()) / 2);
        path.addRoundedRect(QRectF(QPointF(m, m), size), r, r);
        painter.fillPath(path, Qt::black);
    }
    if (blur > 0) {
        for (int r : boxRadii(blur)) {
            boxBlur(mask, r, true);
            boxBlur(mask, r, false);
        }
    }
    QImage shadow(imageSize, QImage::Format_ARGB32_Premultiplied);
    const QRgb base = color.rgba();
    for (int y = 0; y < imageSize.height(); ++y) {
        const uchar *in = mask.constScanLine(y);
        auto *out = reinterpret_cast<QRgb *>(shadow.scanLine(y));
        for (int x = 0; x < imageSize.width(); ++x) {
            const int a = qAlpha(base) * in[x] / 255;
            out[x] = qPremultiply(qRgba(qRed(base), qGreen(base), qBlue(base), a));
        }
    }
    return shadow;
}

void BoxShadow::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

namespace {

// The image nodes of one shadow (nine, or one for a shadow drawn whole) and the texture they share.
class ShadowNode : public QSGNode
{
public:
    ~ShadowNode() override
    {
        // The parts go first: they refer to the texture.
        removeAllChildNodes();
        qDeleteAll(parts);
    }

    std::shared_ptr<QSGTexture> texture;
    QImage image; // the image the texture was made from
    QList<QSGImageNode *> parts;
};

} // namespace

QSGNode *BoxShadow::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<ShadowNode *>(oldNode);
    if (width() <= 0 || height() <= 0 || m_color.alpha() == 0 || !window()) {
        delete node;
        return nullptr;
    }
    const qreal dpr = window()->effectiveDevicePixelRatio();
    const QSizeF devSize = size() * dpr;
    const qreal devRadius = std::clamp<qreal>(m_radius * dpr, 0, std::min(devSize.width(), devSize.height()) / 2);
    const qreal devBlur = m_blur * dpr;
    const int m = margin(quarters(devBlur) / 4.0);

    // An axis long enough for two corner cells and the middle is sliced; a shorter one is kept
    // whole in the image. The software renderer pays for every node it draws far more than for
    // the pixels of an image, so there a card's shadow is one image of its own size.
    const bool software = window()->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    const bool small = (devSize.width() + 2 * m) * (devSize.height() + 2 * m) <= wholeUpTo;
    int cell = 2 * m + int(std::ceil(quarters(devRadius) / 4.0));
    const bool slicedX = !(software && small) && devSize.width() + 2 * m >= 2 * cell + middle;
    const bool slicedY = !(software && small) && devSize.height() + 2 * m >= 2 * cell + middle;
    const QImage image = sliceImage(devRadius, devBlur, m_color, slicedX ? 0 : int(std::ceil(devSize.width())),
                                    slicedY ? 0 : int(std::ceil(devSize.height())), &cell);

    const qsizetype partCount = slicedX || slicedY ? 9 : 1;
    if (node && node->parts.size() != partCount) {
        delete node;
        node = nullptr;
    }
    if (!node) {
        node = new ShadowNode;
        for (qsizetype i = 0; i < partCount; ++i) {
            QSGImageNode *part = window()->createImageNode();
            // Only whole cells are stretched, along the axis where their pixels are all alike, so
            // the nearest pixel looks the same as a filtered one; the software renderer draws it
            // several times faster.
            part->setFiltering(software ? QSGTexture::Nearest : QSGTexture::Linear);
            part->setOwnsTexture(false);
            part->setFlag(QSGNode::OwnedByParent, false);
            node->appendChildNode(part);
            node->parts.append(part);
        }
    }
    if (!node->texture || node->image.cacheKey() != image.cacheKey()) {
        // The old texture lives until no part refers to it: each part's setTexture() lets the
        // renderer compare its material with the other parts of its batch, which still hold the
        // old texture until their own turn.
        std::shared_ptr<QSGTexture> texture = sharedTexture(window(), image);
        for (QSGImageNode *part : std::as_const(node->parts))
            part->setTexture(texture.get());
        node->texture.swap(texture);
        node->image = image;
    }

    const qreal lm = m / dpr;
    const QRectF outer(m_offsetX - lm, m_offsetY - lm, width() + 2 * lm, height() + 2 * lm);
    // Columns and rows: the corner cell, the stretched middle, the far corner cell; a whole axis
    // is one span between two empty ones.
    const qreal lc = cell / dpr;
    const qreal w = image.width();
    const qreal h = image.height();
    const qreal xSource[4] = {0, slicedX ? qreal(cell) : 0, slicedX ? w - cell : w, w};
    const qreal ySource[4] = {0, slicedY ? qreal(cell) : 0, slicedY ? h - cell : h, h};
    const qreal xCuts[4] = {outer.left(), outer.left() + (slicedX ? lc : 0), outer.right() - (slicedX ? lc : 0),
                            outer.right()};
    const qreal yCuts[4] = {outer.top(), outer.top() + (slicedY ? lc : 0), outer.bottom() - (slicedY ? lc : 0),
                            outer.bottom()};
    if (partCount == 1) {
        node->parts.constFirst()->setSourceRect(QRectF(0, 0, w, h));
        node->parts.constFirst()->setRect(outer);
        return node;
    }
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            QSGImageNode *part = node->parts[row * 3 + column];
            part->setSourceRect(QRectF(QPointF(xSource[column], ySource[row]),
                                       QPointF(xSource[column + 1], ySource[row + 1])));
            part->setRect(QRectF(QPointF(xCuts[column], yCuts[row]), QPointF(xCuts[column + 1], yCuts[row + 1])));
        }
    }
    return node;
}
