/*
 * Mirrors the watched and owned domains of a store in two sets, so lookups need no query. A store
 * change touching either entity runs refresh(), which rereads both and signals only on a real
 * difference.
 */
#include "DomainIndex.h"

#include "ModelContext.h"
#include "OwnedDomain.h"
#include "WatchedDomain.h"

DomainIndex::DomainIndex(ModelContext *context, QObject *parent)
    : QObject(parent)
    , m_context(context)
{
    Q_ASSERT(context);
    connect(context, &ModelContext::changed, this, [this](ModelEntities entities) {
        if (entities & (ModelEntity::WatchedDomain | ModelEntity::OwnedDomain))
            refresh();
    });
    refresh();
}

DomainIndex *DomainIndex::of(ModelContext *context)
{
    if (!context)
        return nullptr;
    // The index is parented to the context, so later calls find it here and it is destroyed with
    // the context.
    if (auto *index = context->findChild<DomainIndex *>(QString(), Qt::FindDirectChildrenOnly))
        return index;
    return new DomainIndex(context, context);
}

void DomainIndex::refresh()
{
    if (!m_context)
        return;
    QSet<QString> watched;
    for (const WatchedDomain *item : m_context->fetch<WatchedDomain>())
        watched.insert(item->domain());
    QSet<QString> owned;
    for (const OwnedDomain *item : m_context->fetch<OwnedDomain>())
        owned.insert(item->domain());
    if (watched == m_watched && owned == m_owned)
        return;
    m_watched = std::move(watched);
    m_owned = std::move(owned);
    // One step even when both sets changed.
    ++m_revision;
    emit revisionChanged();
}
