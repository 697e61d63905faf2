#pragma once

#include "DomainLookup.h"
#include "common/LookupListModel.h"
#include "Idea.h"
#include "Project.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppState;
class ModelContext;
class Monitor;
class Navigation;

// The idea detail panel's model: the domain field and its commit, the extensions checked besides
// the idea's own and their results, the caption, and the edits that ask for another check.
// Notes, tags and collections are written straight into the idea (the context saves them).
//
// An extension change or a rename made while the monitor is checking the idea would be dropped
// by the monitor; the model then asks for one more check as soon as the running one ends, so no
// new domain waits for the next sweep.
//
// Main thread only.
class IdeaDetailModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Without a store the model shows no idea and edits nothing; it fills once one is set.
    Q_PROPERTY(ModelContext *store READ store WRITE setStore NOTIFY storeChanged)
    // Where close() clears the selection; none: close() does nothing.
    Q_PROPERTY(Navigation *navigation READ navigation WRITE setNavigation NOTIFY navigationChanged)
    // Checks the idea after an edit; none: edits ask for no check.
    Q_PROPERTY(Monitor *monitor READ monitor WRITE setMonitor NOTIFY monitorChanged)
    Q_PROPERTY(Idea *idea READ idea WRITE setIdea NOTIFY ideaChanged)
    Q_PROPERTY(QString domainText READ domainText WRITE setDomainText NOTIFY domainTextChanged)
    Q_PROPERTY(QString primaryDomain READ primaryDomain NOTIFY derivedChanged)
    Q_PROPERTY(QString primaryExtension READ primaryExtension NOTIFY derivedChanged)
    Q_PROPERTY(QStringList otherExtensions READ otherExtensions NOTIFY derivedChanged)
    // One row per other extension, in order, placeholders for those not yet checked.
    Q_PROPERTY(LookupListModel *otherLookups READ otherLookupModel CONSTANT)
    // Raw value of the primary lookup's availability ("checking" before the first check).
    Q_PROPERTY(QString primaryAvailability READ primaryAvailability NOTIFY derivedChanged)
    Q_PROPERTY(QString label READ label NOTIFY derivedChanged)
    Q_PROPERTY(Project *firstCollection READ firstCollection NOTIFY derivedChanged)
    // A list of Project objects: the QML tools know no QList<Project *> property type.
    Q_PROPERTY(QVariantList sortedCollections READ sortedCollectionList NOTIFY derivedChanged)
    Q_PROPERTY(QString caption READ caption NOTIFY derivedChanged)

public:
    // For QML: empty until its creator sets the store.
    explicit IdeaDetailModel(QObject *parent = nullptr);
    // On the state's store, navigation and monitor.
    explicit IdeaDetailModel(AppState *state, QObject *parent = nullptr);

    ModelContext *store() const { return m_store.data(); }
    void setStore(ModelContext *store);
    Navigation *navigation() const { return m_navigation.data(); }
    void setNavigation(Navigation *navigation);
    Monitor *monitor() const { return m_monitor.data(); }
    void setMonitor(Monitor *monitor);
    Idea *idea() const { return m_idea.data(); }
    // Loads the domain field with the idea's primary domain.
    void setIdea(Idea *idea);
    QString domainText() const { return m_domainText; }
    void setDomainText(const QString &text);

    QString primaryDomain() const;
    QString primaryExtension() const;
    QStringList otherExtensions() const;
    QList<DomainLookup> otherLookups() const;
    LookupListModel *otherLookupModel() const { return m_otherLookups; }
    QString primaryAvailability() const;
    QString label() const;
    Project *firstCollection() const;
    QList<Project *> sortedCollections() const;
    QVariantList sortedCollectionList() const;
    // The first collection's name (when there is one) and "Added " with the day, joined by " · ".
    QString caption() const;

    // Return in the domain field: a usable text renames the idea (and checks it when the domain
    // changed); an unusable one puts the current domain back.
    Q_INVOKABLE void commitDomain();
    // Stops or starts checking one other extension; the primary one is left alone. A list equal
    // to the defaults (without the primary extension) makes the idea follow the defaults again.
    Q_INVOKABLE void toggleExtension(const QString &extension);
    // The collections picker's write: stored as given.
    Q_INVOKABLE void setCollections(const QList<Project *> &collections);
    Q_INVOKABLE void setCollectionList(const QVariantList &collections);
    Q_INVOKABLE void setTags(const QStringList &tags);
    Q_INVOKABLE void setNotes(const QString &notes);
    // Closes the panel: clears the selected idea.
    Q_INVOKABLE void close();
    // What the idea's last check learnt about one of its domains (the primary or another
    // extension), as a DomainLookup for AppState.operations; an empty QVariant when it has none.
    Q_INVOKABLE QVariant lookupFor(const QString &domain) const;

signals:
    void storeChanged();
    void navigationChanged();
    void monitorChanged();
    void ideaChanged();
    void domainTextChanged();
    void derivedChanged();

private:
    void check();
    void ideaMoved();
    // The domain field and everything derived, from the idea shown.
    void reload();
    // The idea the model shows and edits: none without a store.
    Idea *current() const { return m_store ? m_idea.data() : nullptr; }

    QPointer<ModelContext> m_store;
    QPointer<Navigation> m_navigation;
    QPointer<Monitor> m_monitor;
    QPointer<Idea> m_idea;
    QString m_domainText;
    LookupListModel *m_otherLookups;
};

// Asks the monitor for one more check of an idea once the check under way ends. At most one is
// waiting per idea; it goes away with the monitor or the idea.
class FollowUpCheck : public QObject
{
    Q_OBJECT

public:
    // Checks now when the monitor is idle for the idea; otherwise waits for the running check.
    static void request(Monitor *monitor, Idea *idea);

private:
    FollowUpCheck(Monitor *monitor, Idea *idea);
    void inFlightMoved();
    void checkNow();

    QPointer<Monitor> m_monitor;
    QPointer<Idea> m_idea;
};
