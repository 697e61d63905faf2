/*
 * Paints a backdrop from two opaque images, a one-pixel-wide column for the wash and a picture of
 * the glow's corner, both made with QPainter and kept in a small mutex-guarded list shared by all
 * instances. updatePaintNode() converts the item's size and glow radius to device pixels, fetches
 * both images and gives them as textures to two scene graph image nodes. A texture is replaced
 * only when its image has changed. render() puts the same two images together in a plain QImage.
 */
#include "Backdrop.h"

#include "PaintedProperty.h"
#include "SharedTexture.h"

#include <QLinearGradient>
#include <QMutex>
#include <QPainter>
#include <QQuickWindow>
#include <QRadialGradient>
#include <QSGImageNode>
#include <QSGTexture>

#include <algorithm>
#include <cmath>
#include <functional>

Backdrop::Backdrop(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void Backdrop::setBase(const QColor &value) { setPaintedProperty(this, m_base, value); }
void Backdrop::setWashTop(const QColor &value) { setPaintedProperty(this, m_washTop, value); }
void Backdrop::setWashMiddle(const QColor &value) { setPaintedProperty(this, m_washMiddle, value); }
void Backdrop::setWashBottom(const QColor &value) { setPaintedProperty(this, m_washBottom, value); }
void Backdrop::setGlow(const QColor &value) { setPaintedProperty(this, m_glow, value); }
void Backdrop::setGlowRadius(qreal value) { setPaintedProperty(this, m_glowRadius, value); }

void Backdrop::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // The nodes are placed in the item's own coordinates, so a mere move needs no new picture.
    if (newGeometry.size() != oldGeometry.size())
        update();
}

namespace {

// The base and the wash of rows [top, top + image height) of a backdrop `height` high.
void paintWash(QImage &image, int top, int height, const Backdrop::Look &look)
{
    image.fill(look.base.rgb());
    QPainter painter(&image);
    // The gradient spans the whole backdrop, in coordinates of this image. For a corner 300 high
    // in a backdrop of 800, top is 500 and the gradient runs from -500 to 300, so the corner's
    // first row has the colour of row 500 in the column.
    QLinearGradient wash(QPointF(0, -top), QPointF(0, height - top));
    wash.setColorAt(0.0, look.washTop);
    wash.setColorAt(0.5, look.washMiddle);
    wash.setColorAt(1.0, look.washBottom);
    painter.fillRect(image.rect(), wash);
}

// Each field of Look must go in here: two looks with equal keys get the same cached picture.
QString keyOf(const Backdrop::Look &look)
{
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(look.base.rgba())
        .arg(look.washTop.rgba())
        .arg(look.washMiddle.rgba())
        .arg(look.washBottom.rgba())
        .arg(look.glow.rgba())
        .arg(look.glowRadius);
}

// The pictures of the last few looks and sizes: the main window's backdrop and a screen's own,
// in light and dark. Backdrops are made on render threads too.
QImage cached(const QString &key, const std::function<QImage()> &make)
{
    static QMutex mutex;
    static QList<std::pair<QString, QImage>> recent;
    constexpr qsizetype kept = 6;
    {
        const QMutexLocker locker(&mutex);
        for (qsizetype i = 0; i < recent.size(); ++i) {
            if (recent[i].first == key) {
                // A hit moves to the front, so the entry dropped from the end is the one unused
                // for longest.
                recent.move(i, 0);
                return recent.constFirst().second;
            }
        }
    }
    // Painted outside the lock, so other threads can still look up pictures meanwhile. Two threads
    // that miss together both paint.
    QImage image = make();
    const QMutexLocker locker(&mutex);
    recent.prepend({key, image});
    if (recent.size() > kept)
        recent.removeLast();
    return image;
}

} // namespace

QImage Backdrop::washColumn(int height, const Look &look)
{
    return cached(QStringLiteral("column %1 ").arg(height) + keyOf(look), [&] {
        QImage column(1, std::max(height, 1), QImage::Format_RGB32);
        paintWash(column, 0, height, look);
        return column;
    });
}

QImage Backdrop::glowCorner(const QSize &corner, int height, const Look &look)
{
    // The height belongs in the key because the same corner in a taller backdrop lies over another
    // stretch of the wash.
    return cached(QStringLiteral("corner %1 %2 %3 ").arg(corner.width()).arg(corner.height()).arg(height) + keyOf(look),
                  [&] {
        QImage image(corner, QImage::Format_RGB32);
        paintWash(image, height - corner.height(), height, look);
        QPainter painter(&image);
        QRadialGradient glow(QPointF(0, corner.height()), std::max<qreal>(look.glowRadius, 0.001));
        glow.setColorAt(0, look.glow);
        QColor clear = look.glow;
        // The glow fades to nothing at its radius and stays clear beyond it, so the picture's
        // edges there match the column next to them.
        clear.setAlpha(0);
        glow.setColorAt(1, clear);
        painter.fillRect(image.rect(), glow);
        return image;
    });
}

namespace {

// Empty when there is no glow to draw. A radius of 300.4 in a backdrop of 1200 by 200 gives 301 by
// 200.
QSize cornerSize(const QSize &size, const Backdrop::Look &look)
{
    if (look.glow.alpha() == 0)
        return {};
    const int reach = int(std::ceil(look.glowRadius));
    return {std::min(reach, size.width()), std::min(reach, size.height())};
}

} // namespace

QImage Backdrop::render(const QSize &size, const Look &look)
{
    QImage out(size, QImage::Format_RGB32);
    QPainter painter(&out);
    painter.drawImage(out.rect(), washColumn(size.height(), look));
    const QSize corner = cornerSize(size, look);
    if (!corner.isEmpty())
        painter.drawImage(QPoint(0, size.height() - corner.height()), glowCorner(corner, size.height(), look));
    return out;
}

namespace {

// The wash and the corner, each with the texture it draws from.
class BackdropNode : public QSGNode
{
public:
    ~BackdropNode() override
    {
        // The parts go first: they refer to the textures.
        removeAllChildNodes();
        // The parts are not owned by their parent, so they are deleted here. The texture members
        // are released after this body has run.
        delete wash;
        delete corner;
    }

    QSGImageNode *wash = nullptr;
    QSGImageNode *corner = nullptr;
    std::shared_ptr<QSGTexture> washTexture;
    std::shared_ptr<QSGTexture> cornerTexture;
    QImage washImage;
    QImage cornerImage;
};

QSGImageNode *imageNode(QQuickWindow *window, QSGNode *parent)
{
    QSGImageNode *node = window->createImageNode();
    // The column is the same across; the corner is drawn at its own size.
    node->setFiltering(QSGTexture::Nearest);
    node->setOwnsTexture(false);
    node->setFlag(QSGNode::OwnedByParent, false);
    parent->appendChildNode(node);
    return node;
}

void show(QQuickWindow *window, QSGImageNode *node, std::shared_ptr<QSGTexture> &held, QImage &heldImage,
          const QImage &image)
{
    // Copies of one cached image share a cache key, so an unchanged picture keeps its texture.
    if (held && heldImage.cacheKey() == image.cacheKey())
        return;
    std::shared_ptr<QSGTexture> texture = sharedTexture(window, image);
    node->setTexture(texture.get());
    // The old texture ends up in the local pointer and is let go on return, when the node already
    // points to the new one.
    held.swap(texture);
    heldImage = image;
}

} // namespace

QSGNode *Backdrop::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<BackdropNode *>(oldNode);
    if (width() <= 0 || height() <= 0 || !window()) {
        delete node;
        return nullptr;
    }
    const qreal dpr = window()->effectiveDevicePixelRatio();
    const QSize device(int(std::ceil(width() * dpr)), int(std::ceil(height() * dpr)));
    const Look look{m_base, m_washTop, m_washMiddle, m_washBottom, m_glow, m_glowRadius * dpr};
    const QSize corner = cornerSize(device, look);
    // A glow that appears or vanishes rebuilds the node, which keeps the corner after the wash and
    // so drawn over it.
    if (node && bool(node->corner) != !corner.isEmpty()) {
        delete node;
        node = nullptr;
    }
    if (!node) {
        node = new BackdropNode;
        node->wash = imageNode(window(), node);
        if (!corner.isEmpty())
            node->corner = imageNode(window(), node);
    }
    const QImage column = washColumn(device.height(), look);
    show(window(), node->wash, node->washTexture, node->washImage, column);
    node->wash->setSourceRect(QRectF(0, 0, 1, column.height()));
    node->wash->setRect(QRectF(0, 0, width(), height()));
    if (node->corner) {
        const QImage image = glowCorner(corner, device.height(), look);
        show(window(), node->corner, node->cornerTexture, node->cornerImage, image);
        node->corner->setSourceRect(QRectF(QPointF(0, 0), QSizeF(image.size())));
        // Back to logical pixels: a corner 300 device pixels high at a ratio of 1.5 is 200 high
        // and sits on the bottom edge.
        const QSizeF logical = QSizeF(corner) / dpr;
        node->corner->setRect(QRectF(QPointF(0, height() - logical.height()), logical));
    }
    return node;
}
