#pragma once

#include "ModelContext.h"

#include <QTemporaryDir>

#include <memory>

// A store in a temporary directory, removed with the object. The context has autosave on with
// its production delay unless a test changes it.
class TempStore
{
public:
    TempStore();
    ~TempStore();
    TempStore(const TempStore &) = delete;
    TempStore &operator=(const TempStore &) = delete;

    // False when the store could not be opened; errorText() says why.
    bool isValid() const { return m_context != nullptr; }
    QString errorText() const { return m_errorText; }
    QString path() const { return m_path; }

    ModelContext &context() { return *m_context; }
    ModelContext *operator->() { return m_context.get(); }

    // Closes the context (which saves what is pending) and opens the file again, so every
    // object comes back from the disk. Pointers into the old context are gone afterwards.
    ModelContext &reopen();
    // Closes the context without reopening it.
    void close();
    // A second, independent connection to the same file: shows what the disk holds while the
    // main context stays open.
    std::unique_ptr<ModelContext> openSecond();

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_errorText;
    std::unique_ptr<ModelContext> m_context;
};
