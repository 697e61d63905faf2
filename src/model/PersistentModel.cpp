/*
 * Passes changes and the first use of encoded data on to the object's context.
 */
#include "PersistentModel.h"

#include "ModelContext.h"

void PersistentModel::didChange()
{
    if (m_context && !m_deleted)
        m_context->objectChanged(this);
}

void PersistentModel::loadEncoded() const
{
    if (!m_encodedPending)
        return;
    // Cleared before the call, so encoded access during the load cannot start it again.
    m_encodedPending = false;
    if (m_context)
        m_context->loadEncoded(const_cast<PersistentModel *>(this));
}
