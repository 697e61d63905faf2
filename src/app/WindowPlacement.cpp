/*
 * Turns a saved window rectangle and the present screens into the rectangle to open at, and
 * converts rectangles to and from text. place picks a screen by overlap, then fits the size, then
 * moves the position, because the allowed positions depend on the fitted size. The functions share
 * no state.
 */
#include "WindowPlacement.h"

#include <QString>
#include <QStringList>

#include <algorithm>

namespace WindowPlacement {

namespace {
QRect centred(QSize size, const QRect &screen)
{
    QRect rect(QPoint(0, 0), size);
    rect.moveCenter(screen.center());
    return rect;
}

// The size kept within the screen, and at least the minimum where the screen allows it.
QSize fitted(QSize size, QSize minimum, const QRect &screen)
{
    // The screen's limit is applied last and so beats the minimum: under the default minimum a
    // width of 600 becomes 760, but 700 on a 700-wide screen.
    const int width = std::min(std::max(size.width(), minimum.width()), std::max(screen.width(), 1));
    const int height = std::min(std::max(size.height(), minimum.height()), std::max(screen.height(), 1));
    return {width, height};
}

qint64 area(const QRect &rect)
{
    return rect.isEmpty() ? 0 : qint64(rect.width()) * rect.height();
}
} // namespace

QRect place(const std::optional<QRect> &saved, const QList<QRect> &screens, QSize defaultSize, QSize minimumSize)
{
    if (screens.isEmpty())
        return saved && saved->isValid() ? *saved : QRect(QPoint(0, 0), defaultSize);

    const QRect *best = nullptr;
    // Starting at 0 with a strict comparison leaves best null when nothing overlaps, and gives a
    // tie to the earlier screen.
    qint64 bestArea = 0;
    if (saved && saved->isValid()) {
        for (const QRect &screen : screens) {
            const qint64 overlap = area(screen.intersected(*saved));
            if (overlap > bestArea) {
                bestArea = overlap;
                best = &screen;
            }
        }
    }
    if (!best) {
        const QRect &primary = screens.first();
        return centred(fitted(defaultSize, minimumSize, primary), primary);
    }

    QRect rect(saved->topLeft(), fitted(saved->size(), minimumSize, *best));
    // The fitted width is no larger than the screen's, which keeps the clamp's bounds in order. On
    // a screen from 0 to 1919, a 1240-wide window gets a left edge of at most 680.
    rect.moveLeft(std::clamp(rect.left(), best->left(), best->right() + 1 - rect.width()));
    rect.moveTop(std::clamp(rect.top(), best->top(), best->bottom() + 1 - rect.height()));
    return rect;
}

std::optional<QRect> fromText(const QString &text)
{
    // split keeps empty parts, so "1,2,3," has four, and the empty last one fails toInt.
    const QStringList parts = text.split(u',');
    if (parts.size() != 4)
        return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    const QRect rect(values[0], values[1], values[2], values[3]);
    if (rect.width() <= 0 || rect.height() <= 0)
        return std::nullopt;
    return rect;
}

QString toText(const QRect &rect)
{
    return QStringLiteral("%1,%2,%3,%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

} // namespace WindowPlacement
