/*
 * Backs the detail view of one idea: it holds the editable domain text, derives the values shown
 * and writes edits back to the idea. A new idea or store runs reload(), which refills the domain
 * text, while changes in the idea itself run only ideaMoved(), which leaves the text alone. Edits
 * of the domain or the extensions end in check(), which passes the idea to FollowUpCheck. That
 * starts a check on the monitor at once, or waits until the one running for this idea has ended.
 */
#include "ideas/IdeaDetailModel.h"

#include "AppState.h"
#include "Clock.h"
#include "common/DomainInput.h"
#include "DomainName.h"
#include "Settings.h"

#include <QLocale>

IdeaDetailModel::IdeaDetailModel(QObject *parent)
    : QObject(parent)
    , m_otherLookups(new LookupListModel(this))
{
}

// Takes the store, navigation and monitor from the state, which must not be null. The idea is set
// separately through setIdea().
IdeaDetailModel::IdeaDetailModel(AppState *state, QObject *parent)
    : IdeaDetailModel(parent)
{
    Q_ASSERT(state);
    setStore(state->context());
    setNavigation(state->navigation());
    setMonitor(state->monitor());
}

void IdeaDetailModel::setStore(ModelContext *store)
{
    if (store == m_store.data())
        return;
    m_store = store;
    emit storeChanged();
    reload();
}

void IdeaDetailModel::setNavigation(Navigation *navigation)
{
    if (navigation == m_navigation.data())
        return;
    m_navigation = navigation;
    emit navigationChanged();
}

void IdeaDetailModel::setMonitor(Monitor *monitor)
{
    if (monitor == m_monitor.data())
        return;
    m_monitor = monitor;
    emit monitorChanged();
}

void IdeaDetailModel::setIdea(Idea *idea)
{
    if (idea == m_idea.data())
        return;
    // Without this the previous idea would go on triggering ideaMoved() after the switch.
    if (m_idea)
        m_idea->disconnect(this);
    m_idea = idea;
    if (idea) {
        // The signals share one pointer type, which the braced list needs. A change of any of them
        // refreshes the derived values but keeps what the user has typed in the domain field.
        for (auto signal : {&Idea::nameChanged, &Idea::usesCustomExtensionsChanged, &Idea::customExtensionsChanged,
                            &Idea::lookupsDataChanged, &Idea::collectionsChanged, &Idea::createdAtChanged})
            connect(idea, signal, this, &IdeaDetailModel::ideaMoved);
    }
    emit ideaChanged();
    reload();
}

void IdeaDetailModel::reload()
{
    Idea *idea = current();
    setDomainText(idea ? DomainName::displayText(idea->primaryDomain()) : QString());
    ideaMoved();
}

void IdeaDetailModel::setDomainText(const QString &text)
{
    if (text == m_domainText)
        return;
    m_domainText = text;
    emit domainTextChanged();
}

void IdeaDetailModel::ideaMoved()
{
    // The rows are replaced before the signal goes out, so whoever reacts to it finds them up to
    // date.
    m_otherLookups->setRows(otherLookups());
    emit derivedChanged();
}

QString IdeaDetailModel::primaryDomain() const
{
    return current() ? current()->primaryDomain() : QString();
}

QString IdeaDetailModel::primaryExtension() const
{
    if (const std::optional<DomainName::Parts> parts = DomainName::split(primaryDomain()))
        return parts->extension;
    return {};
}

QStringList IdeaDetailModel::otherExtensions() const
{
    if (!current())
        return {};
    const QString primary = primaryExtension();
    QStringList list;
    // Keeps the order of the idea's list, which toggleExtension() relies on when it compares
    // lists.
    for (const QString &extension : current()->effectiveExtensions()) {
        if (extension != primary)
            list.append(extension);
    }
    return list;
}

QList<DomainLookup> IdeaDetailModel::otherLookups() const
{
    return current() ? current()->otherLookups() : QList<DomainLookup>();
}

QString IdeaDetailModel::primaryAvailability() const
{
    // Without an idea the availability reads as checking.
    return toText(current() ? current()->primaryLookup().availability : Availability::checking);
}

QVariant IdeaDetailModel::lookupFor(const QString &domain) const
{
    Idea *idea = current();
    if (!idea || domain.isEmpty())
        return {};
    // The local map keeps the found entry alive until it is copied into the result.
    const QMap<QString, DomainLookup> lookups = idea->lookups();
    const auto found = lookups.constFind(domain);
    if (found == lookups.cend())
        return {};
    return QVariant::fromValue(*found);
}

QString IdeaDetailModel::label() const
{
    return current() ? DomainName::displayText(DomainName::label(current()->name())) : QString();
}

QList<Project *> IdeaDetailModel::sortedCollections() const
{
    return current() ? current()->sortedCollections() : QList<Project *>();
}

QVariantList IdeaDetailModel::sortedCollectionList() const
{
    QVariantList list;
    for (Project *project : sortedCollections())
        list.append(QVariant::fromValue(project));
    return list;
}

Project *IdeaDetailModel::firstCollection() const
{
    const QList<Project *> sorted = sortedCollections();
    return sorted.isEmpty() ? nullptr : sorted.first();
}

QString IdeaDetailModel::caption() const
{
    const Idea *idea = current();
    if (!idea)
        return {};
    QLocale locale;
    // The C locale is replaced by US English for the month name.
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    // The day is taken in the user's zone: 23:30 UTC on Mar 4 is "Added Mar 5" one hour further
    // east.
    const QString added = QStringLiteral("Added ")
        + locale.toString(idea->createdAt().toTimeZone(Clock::timeZone()).date(), QStringLiteral("MMM d"));
    const Project *first = firstCollection();
    // With a first collection named Work this reads "Work · Added Mar 5", and without one just
    // "Added Mar 5".
    const QString text = first ? first->name() + QStringLiteral(" \u00B7 ") + added : added;
    // The field shows a name in another script in it: the A-label it is looked up and
    // registered as is written here.
    const QString domain = idea->primaryDomain();
    return DomainName::displayText(domain) == domain ? text : domain + QStringLiteral(" \u00B7 ") + text;
}

// ------------------------------------------------------------------------- edits

void IdeaDetailModel::commitDomain()
{
    Idea *idea = current();
    if (!idea)
        return;
    // The rule every typed idea follows; a text it cannot use puts the current domain back.
    const std::optional<QString> domain = DomainInput::domainFromText(m_domainText);
    if (!domain) {
        setDomainText(DomainName::displayText(idea->primaryDomain()));
        return;
    }
    // The field shows a name in another script in it; it maps back to the same domain.
    setDomainText(DomainName::displayText(*domain));
    // The field has already been tidied here, but an unchanged domain is neither written nor
    // checked again.
    if (*domain == idea->primaryDomain())
        return;
    idea->setName(*domain);
    check();
}

void IdeaDetailModel::toggleExtension(const QString &extension)
{
    Idea *idea = current();
    if (!idea)
        return;
    const QString primary = primaryExtension();
    // The primary extension belongs to the domain itself and cannot be switched off here.
    if (extension == primary)
        return;
    // Say the others are io and dev, as in the defaults. Switching dev off leaves io, which
    // differs, so the idea gets its own list. Switching dev on again appends it, the lists match
    // and the idea drops its own list.
    QStringList list = otherExtensions();
    if (const qsizetype at = list.indexOf(extension); at >= 0)
        list.removeAt(at);
    else
        list.append(extension);

    QStringList defaults = defaultExtensions();
    // The edited list never holds the primary, so it has to leave the defaults too before the two
    // are compared, order included.
    defaults.removeAll(primary);
    if (list == defaults) {
        // The idea follows the user's defaults again, later changes to them included.
        idea->setUsesCustomExtensions(false);
        idea->setCustomExtensions({});
    } else {
        idea->setUsesCustomExtensions(true);
        idea->setCustomExtensions(list);
    }
    check();
}

void IdeaDetailModel::setCollections(const QList<Project *> &collections)
{
    if (Idea *idea = current())
        idea->setCollections(collections);
}

void IdeaDetailModel::setCollectionList(const QVariantList &collections)
{
    QList<Project *> list;
    for (const QVariant &value : collections) {
        // Entries that are not projects are dropped, and the rest keep their order.
        if (auto *project = qobject_cast<Project *>(value.value<QObject *>()))
            list.append(project);
    }
    setCollections(list);
}

void IdeaDetailModel::setTags(const QStringList &tags)
{
    if (Idea *idea = current())
        idea->setTags(tags);
}

void IdeaDetailModel::setNotes(const QString &notes)
{
    // Equal notes are not written again.
    if (Idea *idea = current(); idea && idea->notes() != notes)
        idea->setNotes(notes);
}

void IdeaDetailModel::close()
{
    if (m_store && m_navigation && m_navigation->selectedIdea())
        m_navigation->setSelectedIdea(nullptr);
}

void IdeaDetailModel::check()
{
    if (m_monitor)
        FollowUpCheck::request(m_monitor, current());
}

// ------------------------------------------------------------------------- follow-up check

void FollowUpCheck::request(Monitor *monitor, Idea *idea)
{
    // Checks the idea now if the monitor is free for it, and otherwise leaves one FollowUpCheck
    // behind to do it later.
    if (!monitor || !idea || idea->isDeleted())
        return;
    if (!monitor->isChecking(idea)) {
        monitor->checkIdea(idea);
        return;
    }
    // The monitor's direct children serve as the waiting list. One waiting entry per idea is
    // enough, since it checks the idea as it stands when its turn comes, so several quick edits
    // share one follow-up.
    const auto waiting = monitor->findChildren<FollowUpCheck *>(QString(), Qt::FindDirectChildrenOnly);
    for (const FollowUpCheck *follow : waiting) {
        if (follow->m_idea == idea)
            return;
    }
    // The monitor owns it as its parent, and it deletes itself once it has run or its idea is
    // gone.
    new FollowUpCheck(monitor, idea);
}

FollowUpCheck::FollowUpCheck(Monitor *monitor, Idea *idea)
    : QObject(monitor)
    , m_monitor(monitor)
    , m_idea(idea)
{
    connect(monitor, &Monitor::inFlightChanged, this, &FollowUpCheck::inFlightMoved);
}

void FollowUpCheck::inFlightMoved()
{
    // The idea can be deleted during the wait, and then nothing is left to check.
    if (!m_idea || m_idea->isDeleted() || !m_monitor) {
        deleteLater();
        return;
    }
    // The signal may concern another idea, so this keeps waiting while its own is still being
    // checked.
    if (m_monitor->isChecking(m_idea))
        return;
    // The running check is ending: its key goes back while it winds down. The next check starts
    // from the event loop, once that one is wholly done, and sees the idea as it is then.
    QMetaObject::invokeMethod(this, &FollowUpCheck::checkNow, Qt::QueuedConnection);
}

void FollowUpCheck::checkNow()
{
    // Asked again because things may have changed between queueing the call and running it. A
    // second queued call also ends here, since the first has cleared m_idea.
    if (!m_idea || m_idea->isDeleted() || !m_monitor) {
        deleteLater();
        return;
    }
    if (m_monitor->isChecking(m_idea))
        return; // another check began meanwhile: wait for it
    // Detached before the new check starts, so that signals from that check do not call back into
    // this object.
    disconnect(m_monitor, nullptr, this, nullptr);
    Idea *idea = m_idea;
    // deleteLater() leaves this object among the monitor's children for a while. With m_idea
    // cleared, request() no longer takes it for a waiting entry, and an edit made during the new
    // check gets its own follow-up.
    m_idea = nullptr;
    deleteLater();
    m_monitor->checkIdea(idea);
}
