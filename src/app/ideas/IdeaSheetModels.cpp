/*
 * Holds the drafts behind the new-idea sheet and the collection sheet, and the choices of the
 * collections picker. Typed text, colour and chosen collections stay in the models' own fields;
 * they reach the store only through add(), by way of the operations, or save(), by way of the
 * context. Each setter returns early when nothing changed, so a two-way binding settles instead of
 * looping. Lists cross into QML as QVariantList and come back through projectsOf(). After a
 * successful creation the navigation, when there is one, selects the new object.
 */
#include "ideas/IdeaSheetModels.h"

#include "AppState.h"
#include "ColorTokens.h"
#include "common/DomainInput.h"
#include "DomainName.h"
#include "ProjectColor.h"
#include "Settings.h"
#include "Theme.h"

namespace {

// Entries that hold no Project are dropped without notice, so the result may be shorter than the
// input; order and duplicates stay.
QList<Project *> projectsOf(const QVariantList &values)
{
    QList<Project *> list;
    for (const QVariant &value : values) {
        if (auto *project = qobject_cast<Project *>(value.value<QObject *>()))
            list.append(project);
    }
    return list;
}

// White space and line ends off both ends.
QString trimmed(const QString &text)
{
    return text.trimmed();
}

} // namespace

// ------------------------------------------------------------------------- new idea

NewIdeaSheetModel::NewIdeaSheetModel(QObject *parent) : QObject(parent) { }

// Goes through the public setters, so an instance made here and one filled by QML end up in the
// same state.
NewIdeaSheetModel::NewIdeaSheetModel(AppState *state, QObject *parent)
    : NewIdeaSheetModel(parent)
{
    Q_ASSERT(state);
    setOperations(state->operations());
    setNavigation(state->navigation());
}

void NewIdeaSheetModel::setOperations(EntryOperations *operations)
{
    if (operations == m_operations.data())
        return;
    m_operations = operations;
    emit operationsChanged();
}

void NewIdeaSheetModel::setNavigation(Navigation *navigation)
{
    if (navigation == m_navigation.data())
        return;
    m_navigation = navigation;
    emit navigationChanged();
}

void NewIdeaSheetModel::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

// Filters on each read: a QPointer turns null when its collection is destroyed, and isDeleted()
// catches one that still exists as an object but was removed. m_collections itself may therefore
// hold more entries than this returns.
QList<Project *> NewIdeaSheetModel::collections() const
{
    QList<Project *> list;
    for (const QPointer<Project> &project : m_collections) {
        if (project && !project->isDeleted())
            list.append(project.data());
    }
    return list;
}

QVariantList NewIdeaSheetModel::collectionList() const
{
    QVariantList list;
    for (Project *project : collections())
        list.append(QVariant::fromValue(project));
    return list;
}

// Compared with the living collections only, and in order: the same collections in another order
// count as a change.
void NewIdeaSheetModel::setCollections(const QList<Project *> &collections)
{
    if (collections == this->collections())
        return;
    m_collections.clear();
    for (Project *project : collections)
        m_collections.append(project);
    emit collectionsChanged();
}

void NewIdeaSheetModel::setCollectionList(const QVariantList &collections)
{
    setCollections(projectsOf(collections));
}

// Empty stands for unusable text; canAdd() tests just that, so the button and the domain shown
// cannot disagree.
QString NewIdeaSheetModel::domain() const
{
    return DomainInput::domainFromText(m_name).value_or(QString());
}

QString NewIdeaSheetModel::hint() const
{
    return hintFor(m_name);
}

// The first default extension is the one named: with defaults "io" and "com", unusable text gives
// "Without an extension, .io is used." An empty list of defaults falls back to "com".
QString NewIdeaSheetModel::hintFor(const QString &text)
{
    if (const std::optional<QString> domain = DomainInput::domainFromText(text))
        return QStringLiteral("Will save ") + DomainName::displayText(*domain);
    const QStringList defaults = defaultExtensions();
    return QStringLiteral("Without an extension, .") + (defaults.isEmpty() ? QStringLiteral("com") : defaults.first())
        + QStringLiteral(" is used.");
}

bool NewIdeaSheetModel::add()
{
    if (!canAdd() || !m_operations)
        return false;
    // The operation forms the same domain from the text as typed.
    Idea *idea = m_operations->saveIdea(m_name, QString(), QStringList(), collections());
    // The selection moves only when the operation hands back an idea.
    if (idea && m_navigation)
        m_navigation->setSelectedIdea(idea);
    return true;
}

// ------------------------------------------------------------------------- collection sheet

ProjectSheetModel::ProjectSheetModel(QObject *parent) : QObject(parent)
{
    // Runs before any store or project is set, so it leaves empty texts, palette index 0 and the
    // accent as custom colour; setStore() then corrects the index.
    load();
}

ProjectSheetModel::ProjectSheetModel(AppState *state, QObject *parent)
    : ProjectSheetModel(parent)
{
    Q_ASSERT(state);
    setStore(state->context());
    setNavigation(state->navigation());
}

void ProjectSheetModel::setStore(ModelContext *store)
{
    if (store == m_store.data())
        return;
    m_store = store;
    emit storeChanged();
    // A new collection's colour follows the stored ones; the fields typed so far stay.
    if (!m_project && !m_usesCustomColor) {
        m_colorIndex = nextColorIndex();
        emit colorChanged();
    }
}

void ProjectSheetModel::setNavigation(Navigation *navigation)
{
    if (navigation == m_navigation.data())
        return;
    m_navigation = navigation;
    emit navigationChanged();
}

// The remainder keeps the index inside the palette: were it 8 colours long, 10 stored collections
// would give 10 % 8 = 2. Without a store it is 0.
int ProjectSheetModel::nextColorIndex() const
{
    // Consecutive new collections walk through the palette.
    return m_store ? int(m_store->fetchCount<Project>() % ProjectColor::paletteSize) : 0;
}

// Loading replaces whatever was typed. Setting the same collection again returns early and so
// keeps the typed edits.
void ProjectSheetModel::setProject(Project *project)
{
    if (project == m_project.data())
        return;
    m_project = project;
    emit projectChanged();
    load();
}

// The custom colour is reset to the accent first, so the colour well has a valid colour even for a
// collection that uses the palette. A stored hex that cannot be parsed leaves m_usesCustomColor
// false, and the sheet falls back to the palette index.
void ProjectSheetModel::load()
{
    Project *project = m_project.data();
    setName(project ? project->name() : QString());
    m_customColor = Theme::instance() ? Theme::instance()->appAccent() : QColor(0x5B, 0x5B, 0xD6);
    m_usesCustomColor = false;
    if (project) {
        setNotes(project->notes());
        m_colorIndex = project->colorIndex();
        if (const std::optional<QString> hex = project->colorHex()) {
            if (const std::optional<ProjectColor> color = ProjectColor::fromHex(*hex)) {
                m_customColor = color->bottom;
                m_usesCustomColor = true;
            }
        }
    } else {
        setNotes(QString());
        m_colorIndex = nextColorIndex();
    }
    emit colorChanged();
}

void ProjectSheetModel::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

void ProjectSheetModel::setNotes(const QString &notes)
{
    if (notes == m_notes)
        return;
    m_notes = notes;
    emit notesChanged();
}

bool ProjectSheetModel::canSave() const
{
    return !trimmed(m_name).isEmpty();
}

QString ProjectSheetModel::title() const
{
    return m_project ? QStringLiteral("Edit Collection") : QStringLiteral("New Collection");
}

QString ProjectSheetModel::saveTitle() const
{
    return m_project ? QStringLiteral("Save") : QStringLiteral("Create Collection");
}

// The custom colour is kept, so the well still shows it after a swatch was chosen. The index is
// stored as given, without a range check; callers pass a palette index.
void ProjectSheetModel::selectSwatch(int index)
{
    m_colorIndex = index;
    m_usesCustomColor = false;
    emit colorChanged();
}

// The palette index is left as it was, and save() writes it along with the hex. An invalid colour
// changes nothing.
void ProjectSheetModel::pickCustomColor(const QColor &color)
{
    if (!color.isValid())
        return;
    m_customColor = color;
    m_usesCustomColor = true;
    emit colorChanged();
}

void ProjectSheetModel::setErrorText(const QString &text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

bool ProjectSheetModel::save()
{
    const QString name = trimmed(m_name);
    ModelContext *context = m_store.data();
    if (name.isEmpty() || !context)
        return false;
    const QString notes = trimmed(m_notes);
    // With a swatch chosen this is nullopt, and setColorHex() below then takes away a custom
    // colour the collection had before.
    const std::optional<QString> hex = m_usesCustomColor ? hexString(m_customColor) : std::nullopt;

    // An edit writes into the live object before saving, and it returns from this branch on
    // success and failure alike, so the creation below never runs for it.
    if (Project *project = m_project.data()) {
        project->setName(name);
        project->setNotes(notes);
        project->setColorIndex(m_colorIndex);
        project->setColorHex(hex);
        if (!context->save()) {
            // The edit stays pending; the context tries again with its next save.
            setErrorText(QStringLiteral("Couldn't save: ") + context->lastError());
            return false;
        }
        setErrorText(QString());
        return true;
    }

    auto *project = new Project(name, notes, m_colorIndex);
    project->setColorHex(hex);
    context->insert(project);
    if (!context->save()) {
        // Nothing of the refused collection may reach the store later behind the user's back,
        // and a second try must not make a second one.
        context->remove(project);
        setErrorText(QStringLiteral("Couldn't save: ") + context->lastError());
        return false;
    }
    setErrorText(QString());
    // Reached only for a new collection: saving an edit leaves the section and the selection where
    // they are.
    if (m_navigation) {
        m_navigation->setSection(SidebarSection::ideas);
        m_navigation->setSelectedProject(project);
    }
    return true;
}

// ------------------------------------------------------------------------- collections picker

CollectionChoiceModel::CollectionChoiceModel(QObject *parent)
    : ProjectListModel(nullptr, ModelEntity::Project, "name", parent)
{
}

CollectionChoiceModel::CollectionChoiceModel(ModelContext *context, QObject *parent)
    : ProjectListModel(context, ModelEntity::Project, "name", parent)
{
    Q_ASSERT(context);
    refresh();
}

// Switching off and on again moves a collection to the end: from A, B, toggling A gives B, and
// toggling it once more gives B, A. A null project returns the selection unchanged.
QList<Project *> CollectionChoiceModel::toggled(const QList<Project *> &selection, Project *project)
{
    QList<Project *> list = selection;
    if (!project)
        return list;
    if (const qsizetype at = list.indexOf(project); at >= 0)
        list.removeAt(at);
    else
        list.append(project);
    return list;
}

// The selection passes through projectsOf(), so entries that are no collections vanish even when
// nothing is toggled.
QVariantList CollectionChoiceModel::toggled(const QVariantList &selection, Project *project) const
{
    QVariantList list;
    for (Project *entry : toggled(projectsOf(selection), project))
        list.append(QVariant::fromValue(entry));
    return list;
}
