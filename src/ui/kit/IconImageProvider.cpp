/*
 * Serves the kit's SVG resources as images to QML. An id is split into a name and an optional
 * tint, the missing parts of the size are filled in, and the picture is rendered and, if asked,
 * recoloured. Building an id and parsing it are separate methods here, so a change to the id
 * format has to be made in both.
 */
#include "IconImageProvider.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QUrlQuery>

namespace {

constexpr int defaultSide = 24;

// A name with a slash or a leading dot gives an empty path, which the callers treat as no image.
// "hi-star" gives ":/icons/hi-star.svg".
QString resourcePath(const QString &name)
{
    // Names come from QML; only plain file names reach the resource lookup.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    if (!plainName.match(name).hasMatch())
        return {};
    return QStringLiteral(":/icons/") + name + QStringLiteral(".svg");
}

} // namespace

IconImageProvider::IconImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage IconImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const qsizetype query = id.indexOf(u'?');
    const QString name = query < 0 ? id : id.left(query);
    std::optional<QColor> tint;
    if (query >= 0) {
        const QUrlQuery items(id.mid(query + 1));
        const QString value = items.queryItemValue(QStringLiteral("tint"));
        // An id without a usable tint leaves an invalid colour here, so the picture keeps its own
        // colours.
        const QColor color(QStringLiteral("#") + value);
        if (color.isValid())
            tint = color;
    }
    // An unset side arrives as zero or less. It copies the other side, so 32 x 0 becomes 32 x 32;
    // with both unset the result is 24 x 24.
    QSize side = requestedSize;
    if (side.width() <= 0 && side.height() <= 0)
        side = QSize(defaultSide, defaultSide);
    else if (side.width() <= 0)
        side.setWidth(side.height());
    else if (side.height() <= 0)
        side.setHeight(side.width());
    const QImage image = render(name, side, tint);
    if (size)
        *size = image.size();
    return image;
}

QImage IconImageProvider::render(const QString &name, const QSize &size, const std::optional<QColor> &tint)
{
    // At least one pixel each way, since a null image cannot be painted on and Qt Quick takes one
    // as a failed request.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QString path = resourcePath(name);
    if (path.isEmpty() || !QFile::exists(path))
        return image;
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return image;
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    if (tint) {
        // Keep the picture's coverage, replace its colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // SourceIn scales the tint by the alpha already drawn: a pixel covered by half gets the
        // tint at half its alpha, and an empty pixel stays empty.
        painter.fillRect(image.rect(), *tint);
    }
    return image;
}

QString IconImageProvider::idFor(const QString &name, const QColor &tint)
{
    if (!tint.isValid())
        return name;
    // HexArgb gives "#AARRGGBB". The "#" is dropped because it would start a fragment in the image
    // URL, and requestImage puts it back. Opaque red becomes "FFFF0000".
    return name + QStringLiteral("?tint=") + tint.name(QColor::HexArgb).mid(1).toUpper();
}

bool IconImageProvider::hasImage(const QString &name)
{
    const QString path = resourcePath(name);
    return !path.isEmpty() && QFile::exists(path);
}
