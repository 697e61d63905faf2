#include "PersistentModel.h"

#include "ModelContext.h"

void PersistentModel::didChange()
{
    if (m_context && !m_deleted)
        m_context->objectChanged(this);
}
