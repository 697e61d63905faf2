#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

class ModelContext;

// Which domains are on the watchlist and which are in the portfolio, as two sets kept in step
// with the store. Rows ask it instead of running two queries each, and bind to `revision` so
// that every row flips the moment a domain is watched or owned, wherever that happened.
//
// One per context (`of`), a child of the context it serves. Main thread only.
class DomainIndex : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Use Kit.domainIndex(context)")
    // Grows by one whenever either set changes.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged FINAL)

public:
    explicit DomainIndex(ModelContext *context, QObject *parent = nullptr);

    // The index of a context, made on first use.
    static DomainIndex *of(ModelContext *context);

    int revision() const { return m_revision; }
    // Exact, case-sensitive equality with the stored domain, as the stored entries are written.
    Q_INVOKABLE bool isWatched(const QString &domain) const { return m_watched.contains(domain); }
    Q_INVOKABLE bool isOwned(const QString &domain) const { return m_owned.contains(domain); }

    // Reads both sets again.
    void refresh();

signals:
    void revisionChanged();

private:
    QPointer<ModelContext> m_context;
    QSet<QString> m_watched;
    QSet<QString> m_owned;
    int m_revision = 0;
};
