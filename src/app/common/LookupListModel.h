#pragma once

#include <QtQml/qqmlregistration.h>

#include "DomainLookup.h"

#include <QAbstractListModel>
#include <QList>
#include <QVariantList>

// Rows of domain lookups for a list view. A new answer replaces its row in place (dataChanged),
// so a delegate can animate the change instead of being rebuilt; a whole new list resets.
class LookupListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by AppState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // What the list says once above its rows when a check found no network, or "": the rows
    // then say "No connection", with their reasons as tips (DomainResultRow.offlineSaidAbove).
    Q_PROPERTY(QString offlineNotice READ offlineNotice NOTIFY offlineNoticeChanged)

public:
    enum Role {
        DomainRole = Qt::UserRole + 1,
        AvailabilityRole, // the case name: "available", "checking", ...
        RegistrarRole,    // empty when none
        CreatedAtRole,    // invalid date when none
        ExpiresAtRole,
        UpdatedAtRole,
        StatusesRole,
        NameserversRole,
        SourceRole,
        MessageRole, // empty when none
        CheckedAtRole,
        LookupRole, // the whole DomainLookup
    };
    Q_ENUM(Role)

    explicit LookupListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_rows.size()); }
    QString offlineNotice() const;
    const QList<DomainLookup> &rows() const { return m_rows; }
    bool isEmpty() const { return m_rows.isEmpty(); }
    DomainLookup at(int row) const { return m_rows.at(row); }
    // Every row's DomainLookup, for QML to hand to AppState.operations.saveIdea.
    Q_INVOKABLE QVariantList lookups() const;

    // An equal list changes nothing and emits nothing.
    bool setRows(const QList<DomainLookup> &rows);
    // Replaces the first row of the same domain; false (nothing changed) when no row has it.
    bool replace(const DomainLookup &lookup);
    void append(const DomainLookup &lookup);

signals:
    void countChanged();
    // Any change of the rows: reset, replacement or append.
    void rowsChanged();
    void offlineNoticeChanged();

private:
    void updateOffline();

    QList<DomainLookup> m_rows;
    bool m_offline = false;
};
