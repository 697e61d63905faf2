#include "common/LiveListModel.h"

LiveListModel::LiveListModel(ModelContext *context, ModelEntities entities, QObject *parent)
    : QAbstractListModel(parent)
    , m_entities(entities)
{
    // The subclass fetches once it is ready (refresh() at the end of its constructor).
    follow(context);
}

void LiveListModel::follow(ModelContext *context)
{
    if (m_context)
        m_context->disconnect(this);
    m_context = context;
    if (!context)
        return;
    connect(context, &ModelContext::changed, this, [this](ModelEntities touched) {
        if (!(touched & m_entities))
            return;
        contextChanged(touched);
        refresh();
    });
}

void LiveListModel::setStore(ModelContext *store)
{
    if (store == m_context.data())
        return;
    forgetStore();
    follow(store);
    if (store) {
        refresh();
    } else if (!m_reloading) {
        m_reloading = true;
        reload();
        m_reloading = false;
    }
    emit storeChanged();
}

void LiveListModel::refresh()
{
    // A fetch saves what is pending first, and a save reports its change; the fetch that caused
    // it already sees the result.
    if (m_reloading || !m_context)
        return;
    m_reloading = true;
    reload();
    m_reloading = false;
}

void LiveListModel::emitCountChanges(int before)
{
    const int after = rowCount();
    if (after == before)
        return;
    emit countChanged();
    if ((before == 0) != (after == 0))
        emit emptyChanged();
}
