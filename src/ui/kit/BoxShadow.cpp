#include "BoxShadow.h"

#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

#include <algorithm>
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
    for (int l = 0; l < lines; ++l) {
        const auto at = [&](int i) -> uchar & {
            return horizontal ? image.scanLine(l)[i] : image.scanLine(i)[l];
        };
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = at(i);
        int sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += (i >= 0 && i < length) ? line[size_t(i)] : 0;
        for (int i = 0; i < length; ++i) {
            at(i) = uchar(std::clamp(int(std::lround(sum * scale)), 0, 255));
            const int out = i - r;
            const int in = i + r + 1;
            sum += (in < length ? line[size_t(in)] : 0) - (out >= 0 ? line[size_t(out)] : 0);
        }
    }
}

} // namespace

BoxShadow::BoxShadow(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

template<typename T>
void BoxShadow::assign(T &member, const T &value)
{
    if (member == value)
        return;
    member = value;
    m_imageDirty = true;
    emit changed();
    update();
}

void BoxShadow::setRadius(qreal value) { assign(m_radius, value); }
void BoxShadow::setBlur(qreal value) { assign(m_blur, value); }
void BoxShadow::setColor(const QColor &value) { assign(m_color, value); }
void BoxShadow::setOffsetX(qreal value) { assign(m_offsetX, value); }
void BoxShadow::setOffsetY(qreal value) { assign(m_offsetY, value); }

int BoxShadow::margin(qreal blur)
{
    return int(std::ceil(std::max<qreal>(blur, 0) * 3)) + 1;
}

QImage BoxShadow::render(const QSizeF &size, qreal radius, qreal blur, const QColor &color)
{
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
    if (newGeometry.size() != oldGeometry.size()) {
        m_imageDirty = true;
        update();
    }
}

QSGNode *BoxShadow::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(oldNode);
    if (width() <= 0 || height() <= 0 || m_color.alpha() == 0 || !window()) {
        delete node;
        return nullptr;
    }
    const qreal dpr = window()->effectiveDevicePixelRatio();
    const int m = margin(m_blur * dpr);
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        m_imageDirty = true;
    }
    if (m_imageDirty) {
        const QImage image = render(size() * dpr, m_radius * dpr, m_blur * dpr, m_color);
        node->setTexture(window()->createTextureFromImage(image));
        m_imageDirty = false;
    }
    const QSizeF textureSize = QSizeF(node->texture()->textureSize()) / dpr;
    const qreal logicalMargin = m / dpr;
    node->setRect(QRectF(QPointF(m_offsetX - logicalMargin, m_offsetY - logicalMargin), textureSize));
    return node;
}
