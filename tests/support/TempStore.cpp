/*
 * Opens one database file through ModelContext; m_context is null after a failed open or after
 * close().
 */
#include "TempStore.h"

TempStore::TempStore()
    : m_path(m_dir.filePath(QStringLiteral("Quillomere.sqlite")))
{
    if (!m_dir.isValid()) {
        m_errorText = QStringLiteral("no temporary directory");
        return;
    }
    m_context = ModelContext::open(m_path, &m_errorText);
}

TempStore::~TempStore() = default;

ModelContext &TempStore::reopen()
{
    // Reset first: the assignment alone would open the file again before the old context is
    // destroyed.
    m_context.reset();
    m_context = ModelContext::open(m_path, &m_errorText);
    return *m_context;
}

void TempStore::close()
{
    m_context.reset();
}

std::unique_ptr<ModelContext> TempStore::openSecond()
{
    QString error;
    auto second = ModelContext::open(m_path, &error);
    if (second)
        second->setAutosaveEnabled(false);
    return second;
}
