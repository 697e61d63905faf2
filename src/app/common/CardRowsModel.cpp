/*
 * Regroups a flat source model into rows of cards by index arithmetic. No card is stored here: the
 * model remembers only how many rows it has announced, and data() reads the source afresh on each
 * call. The source's signals, connected in setSource(), and a new column count lead to follow(),
 * which brings the announced row count in step with the source and tells the view which rows to
 * read again.
 */
#include "CardRowsModel.h"

#include <algorithm>

CardRowsModel::CardRowsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void CardRowsModel::setSource(QAbstractItemModel *source)
{
    // A source that was destroyed keeps its connections and rows here until it is let go.
    if (m_source == source && (source || m_connections.isEmpty()))
        return;
    // The connection handles are kept because a destroyed source leaves m_source null, so it could
    // no longer be named in a disconnect.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    beginResetModel();
    m_source = source;
    m_sourceRoles = source ? source->roleNames() : QHash<int, QByteArray>{};
    m_rows = rowsFor(sourceCount());
    endResetModel();
    if (source) {
        const auto from = [this](int first) { follow(first); };
        m_connections = {
            connect(source, &QAbstractItemModel::dataChanged, this,
                    [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                        // With 3 columns, a change in source rows 4 to 7 becomes rows 1 to 2 here.
                        // The clamp keeps both ends within the announced rows; with no rows it
                        // gives -1 and nothing is emitted.
                        const int first = std::min(rowOf(topLeft.row()), m_rows - 1);
                        const int last = std::min(rowOf(bottomRight.row()), m_rows - 1);
                        if (first >= 0 && last >= first)
                            emit dataChanged(index(first), index(last), {CardsRole});
                    }),
            connect(source, &QAbstractItemModel::rowsInserted, this,
                    [from](const QModelIndex &, int first, int) { from(first); }),
            connect(source, &QAbstractItemModel::rowsRemoved, this,
                    [from](const QModelIndex &, int first, int) { from(first); }),
            connect(source, &QAbstractItemModel::rowsMoved, this,
                    [from](const QModelIndex &, int first, int, const QModelIndex &, int destination) {
                        // A move shifts every item between its two positions, so rewriting starts
                        // at the smaller one.
                        from(std::min(first, destination));
                    }),
            connect(source, &QAbstractItemModel::layoutChanged, this, [from] { from(0); }),
            connect(source, &QAbstractItemModel::modelReset, this, [this, from] {
                // A reset may bring other roles, so the cached names are renewed before the view
                // is told to read again.
                m_sourceRoles = m_source->roleNames();
                from(0);
            }),
            connect(source, &QObject::destroyed, this, [this] { setSource(nullptr); }),
        };
    }
    emit sourceChanged();
}

void CardRowsModel::setColumns(int columns)
{
    // One column at least keeps the divisions in rowOf() and rowsFor() defined.
    columns = std::max(1, columns);
    if (m_columns == columns)
        return;
    m_columns = columns;
    // Every row now holds other cards: rewrite them all rather than reset, so that the view
    // keeps its delegates and its place.
    follow(0);
    emit columnsChanged();
}

int CardRowsModel::sourceCount() const
{
    return m_source ? m_source->rowCount() : 0;
}

// Surplus rows go first, the remaining ones are rewritten, and new ones come last, so dataChanged
// names only rows that exist before and after. With 3 columns, growing from 7 to 10 items at index
// 7 rewrites row 2 and inserts row 3.
void CardRowsModel::follow(int firstTouched)
{
    const int rows = rowsFor(sourceCount());
    if (rows < m_rows) {
        beginRemoveRows({}, rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
    const int first = rowOf(std::max(0, firstTouched));
    if (first < m_rows)
        emit dataChanged(index(first), index(m_rows - 1), {CardsRole});
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    }
}

int CardRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant CardRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || !m_source)
        return {};
    const int first = index.row() * m_columns;
    if (role == FirstIndexRole)
        return first;
    if (role != CardsRole)
        return {};
    // The last row may be short: with 8 items in 3 columns, row 2 covers 6 to 8 and holds two
    // cards.
    const int end = std::min(first + m_columns, sourceCount());
    QVariantList cards;
    cards.reserve(std::max(0, end - first));
    for (int row = first; row < end; ++row) {
        const QModelIndex source = m_source->index(row, 0);
        QVariantMap card;
        for (auto it = m_sourceRoles.cbegin(); it != m_sourceRoles.cend(); ++it)
            card.insert(QString::fromUtf8(it.value()), m_source->data(source, it.key()));
        // Inserted after the source's roles, so it replaces a source role that is also called
        // index.
        card.insert(QStringLiteral("index"), row);
        cards.append(card);
    }
    return cards;
}

QHash<int, QByteArray> CardRowsModel::roleNames() const
{
    return {{CardsRole, "cards"}, {FirstIndexRole, "firstIndex"}};
}
