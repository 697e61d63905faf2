#pragma once

#include <QList>
#include <QQuickItem>
#include <QRectF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// Equal-width columns whose count follows the width: every card in one row when they fit, else two
// columns, else one. The arithmetic is plain functions; StatGridLayoutItem applies it to children.
namespace StatGridMath {

int columnCount(int count, qreal width, qreal minWidth, qreal spacing);

// The height a subview asks for when offered a width (and no height).
using HeightForWidth = std::function<qreal(int index, qreal width)>;

// One rectangle per subview, in subview order, in the grid's own coordinates.
QList<QRectF> frames(int count, const HeightForWidth &heightFor, qreal width, qreal minWidth, qreal spacing);

// The width used when none is proposed: the minimum widths plus one spacing per card.
qreal unconstrainedWidth(int count, qreal minWidth, qreal spacing);

QSizeF sizeThatFits(int count, const HeightForWidth &heightFor, std::optional<qreal> proposedWidth, qreal minWidth,
                    qreal spacing);

} // namespace StatGridMath

class StatGridLayoutItem : public QQuickItem
{
    Q_OBJECT
    QML_NAMED_ELEMENT(StatGridLayout)
    Q_PROPERTY(qreal minWidth READ minWidth WRITE setMinWidth NOTIFY minWidthChanged FINAL)
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged FINAL)
    Q_PROPERTY(int columns READ columns NOTIFY columnsChanged FINAL)

public:
    explicit StatGridLayoutItem(QQuickItem *parent = nullptr);

    qreal minWidth() const { return m_minWidth; }
    void setMinWidth(qreal minWidth);
    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);
    int columns() const { return m_columns; }

signals:
    void minWidthChanged();
    void spacingChanged();
    void columnsChanged();

protected:
    void updatePolish() override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QList<QQuickItem *> laidOutChildren() const;

    qreal m_minWidth = 170;
    qreal m_spacing = 12;
    int m_columns = 1;
    bool m_placing = false;
};
