#pragma once

#include "Desktop.h"
#include "DomainLookup.h"
#include "EventKind.h"
#include "Idea.h"
#include "Monitor.h"
#include "OwnedDomain.h"
#include "Project.h"
#include "WatchedDomain.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class ModelContext;
class Navigation;
class PersistentModel;
class Toasts;

// The operations by which every screen puts a domain into one of the three lists, copies or
// opens it, removes entries, and asks the monitor for a check. Duplicates are refused with a
// toast; every addition and deletion is saved at once, and a refused save shows "Couldn't
// save: " and the store's reason instead of the success toast. Every new entry gets its first
// check at once.
//
// Main thread only.
class EntryOperations : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by AppState")

public:
    struct Environment
    {
        ModelContext *context = nullptr;
        Monitor *monitor = nullptr; // null: new entries get no first check
        Navigation *navigation = nullptr;
        Toasts *toasts = nullptr;
        Clipboard *clipboard = nullptr;
        UrlOpener *urlOpener = nullptr;
    };

    explicit EntryOperations(const Environment &environment, QObject *parent = nullptr);

    // From QML: `collections` holds Project objects and `lookups` DomainLookup values (as the
    // capture rows hand them out); anything else in them is skipped.
    Q_INVOKABLE Idea *saveIdea(const QString &input, const QString &notes = {}, const QStringList &tags = {},
                               const QVariantList &collections = {}, const QVariantList &lookups = {},
                               bool quiet = false);
    // The same with typed lists.
    Idea *saveIdea(const QString &input, const QString &notes, const QStringList &tags,
                   const QList<Project *> &collections, const QList<DomainLookup> &lookups = {}, bool quiet = false);
    Q_INVOKABLE Idea *findIdea(const QString &domain);
    Q_INVOKABLE void watch(const QString &domain);
    // From QML: `lookup` is a DomainLookup value or null.
    Q_INVOKABLE void addToPortfolio(const QString &domain, const QVariant &lookup = QVariant());
    void addToPortfolio(const QString &domain, const std::optional<DomainLookup> &lookup);
    Q_INVOKABLE void copy(const QString &text);
    Q_INVOKABLE void openInBrowser(const QString &domain);
    Q_INVOKABLE void unwatch(WatchedDomain *item);
    Q_INVOKABLE void removeFromPortfolio(OwnedDomain *item);
    Q_INVOKABLE void deleteIdea(Idea *idea);
    Q_INVOKABLE void deleteProject(Project *project);

    // The domain an idea typed as `text` would get, or "" when it is no usable domain.
    Q_INVOKABLE QString domainFromText(const QString &text) const;

    // "Check Now" and "Check Availability": the monitor's check of one entry; nothing follows.
    // The monitor ignores an entry it is already checking.
    Q_INVOKABLE void checkIdea(Idea *idea);
    Q_INVOKABLE void checkWatched(WatchedDomain *item);
    Q_INVOKABLE void checkOwned(OwnedDomain *item);
    // "Refresh Everything": a sweep that checks every entry, not only those due.
    Q_INVOKABLE void refreshEverything();

private:
    // Deletes the events of `domain` that came from `source`, and the entry itself.
    void removeEntry(PersistentModel *item, const QString &domain, EventSource source);
    // After a deletion: the monitor stops the checks of those domains that no remaining entry
    // needs.
    void cancelChecksFor(const QStringList &domains);

    Environment m_env;
};
