/*
 * Holds domain lookups as rows and hands their fields to a view by role. The rows change through
 * setRows(), replace() and append(), which tell the view by a reset, a dataChanged or an
 * insertion. Whenever one of them changes something, it sends the row signals first and then runs
 * updateOffline(), which derives the notice above the list from the rows. The notice is therefore
 * never set by hand, and a new way of changing the rows has to end in the same call.
 */
#include "common/LookupListModel.h"

#include "DomainLookupService.h"

#include <algorithm>

namespace {
// A missing date becomes an invalid QDateTime instead of an empty variant, so the role has the
// same type in every row.
QVariant optionalDate(const std::optional<QDateTime> &date)
{
    return date ? QVariant(*date) : QVariant(QDateTime());
}
} // namespace

LookupListModel::LookupListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int LookupListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant LookupListModel::data(const QModelIndex &index, int role) const
{
    // Turns away an index that is invalid, out of range or below another row, so at() gets a row
    // that exists.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DomainLookup &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case DomainRole:
        return row.domain;
    case AvailabilityRole:
        return toText(row.availability);
    case RegistrarRole:
        return row.registrar.value_or(QString());
    case CreatedAtRole:
        return optionalDate(row.createdAt);
    case ExpiresAtRole:
        return optionalDate(row.expiresAt);
    case UpdatedAtRole:
        return optionalDate(row.updatedAt);
    case StatusesRole:
        return row.statuses;
    case NameserversRole:
        return row.nameservers;
    case SourceRole:
        return row.source;
    case MessageRole:
        return row.message.value_or(QString());
    case CheckedAtRole:
        return row.checkedAt;
    case LookupRole:
        return QVariant::fromValue(row);
    default:
        return {};
    }
}

QHash<int, QByteArray> LookupListModel::roleNames() const
{
    return {
        {DomainRole, "domain"},
        {AvailabilityRole, "availability"},
        {RegistrarRole, "registrar"},
        {CreatedAtRole, "createdAt"},
        {ExpiresAtRole, "expiresAt"},
        {UpdatedAtRole, "updatedAt"},
        {StatusesRole, "statuses"},
        {NameserversRole, "nameservers"},
        {SourceRole, "source"},
        {MessageRole, "message"},
        {CheckedAtRole, "checkedAt"},
        {LookupRole, "lookup"},
    };
}

bool LookupListModel::setRows(const QList<DomainLookup> &rows)
{
    if (rows == m_rows)
        return false;
    // Compared before the assignment, which makes both sizes equal: three rows replaced by three
    // others emit rowsChanged() but not countChanged().
    const bool countDiffers = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = rows;
    endResetModel();
    if (countDiffers)
        emit countChanged();
    emit rowsChanged();
    updateOffline();
    return true;
}

bool LookupListModel::replace(const DomainLookup &lookup)
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).domain != lookup.domain)
            continue;
        // The result says whether the domain has a row, not whether anything changed, so an
        // identical answer returns true without a signal.
        if (m_rows.at(row) == lookup)
            return true;
        m_rows[row] = lookup;
        const QModelIndex changed = index(row);
        emit dataChanged(changed, changed);
        emit rowsChanged();
        updateOffline();
        return true;
    }
    return false;
}

void LookupListModel::append(const DomainLookup &lookup)
{
    // The size before the append is the new row's number: with 4 rows held, row 4 is announced and
    // then filled.
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.append(lookup);
    endInsertRows();
    emit countChanged();
    emit rowsChanged();
    updateOffline();
}

QVariantList LookupListModel::lookups() const
{
    QVariantList values;
    values.reserve(m_rows.size());
    for (const DomainLookup &row : m_rows)
        values.append(QVariant::fromValue(row));
    return values;
}

QString LookupListModel::offlineNotice() const
{
    return m_offline ? LookupText::offline : QString();
}

void LookupListModel::updateOffline()
{
    // One row is enough to raise the notice: an error whose message offlineReason() recognises. An
    // empty list gives false, so clearing the rows also clears the notice.
    const bool offline = std::any_of(m_rows.cbegin(), m_rows.cend(), [](const DomainLookup &row) {
        return row.availability == Availability::error && row.message
            && LookupText::offlineReason(*row.message).has_value();
    });
    // Only a flip is reported; a second offline row joining the first stays silent.
    if (offline == m_offline)
        return;
    m_offline = offline;
    emit offlineNoticeChanged();
}
