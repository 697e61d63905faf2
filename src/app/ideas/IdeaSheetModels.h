#pragma once

#include "common/ProjectListModel.h"
#include "Project.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppState;
class EntryOperations;
class Idea;
class Navigation;

// The new-idea sheet: the domain the typed text would be saved as, the hint under the field, and
// the save that selects the idea. Main thread only.
class NewIdeaSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Saves the idea; none: add() saves nothing.
    Q_PROPERTY(EntryOperations *operations READ operations WRITE setOperations NOTIFY operationsChanged)
    // Where the saved idea is selected; none: nothing is selected.
    Q_PROPERTY(Navigation *navigation READ navigation WRITE setNavigation NOTIFY navigationChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    // The collections of the idea about to be saved, as Project objects (the QML tools know no
    // QList<Project *> property type); the picker writes through setCollectionList().
    Q_PROPERTY(QVariantList collections READ collectionList NOTIFY collectionsChanged)
    // "" while the text is no usable domain.
    Q_PROPERTY(QString domain READ domain NOTIFY nameChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY nameChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY nameChanged)

public:
    // For QML: saves nothing until its creator sets the operations.
    explicit NewIdeaSheetModel(QObject *parent = nullptr);
    // On the state's operations and navigation.
    explicit NewIdeaSheetModel(AppState *state, QObject *parent = nullptr);

    EntryOperations *operations() const { return m_operations.data(); }
    void setOperations(EntryOperations *operations);
    Navigation *navigation() const { return m_navigation.data(); }
    void setNavigation(Navigation *navigation);

    QString name() const { return m_name; }
    void setName(const QString &name);
    QList<Project *> collections() const;
    QVariantList collectionList() const;
    void setCollections(const QList<Project *> &collections);
    Q_INVOKABLE void setCollectionList(const QVariantList &collections);

    QString domain() const;
    bool canAdd() const { return !domain().isEmpty(); }
    // "Will save acme.com", or "Without an extension, .com is used."
    QString hint() const;
    static QString hintFor(const QString &text);

    // Saves the typed text as an idea in the chosen collections and selects it (or the idea that
    // already had the domain). Nothing happens, and false comes back, for an unusable text; the
    // sheet closes on true.
    Q_INVOKABLE bool add();

signals:
    void operationsChanged();
    void navigationChanged();
    void nameChanged();
    void collectionsChanged();

private:
    QPointer<EntryOperations> m_operations;
    QPointer<Navigation> m_navigation;
    QString m_name;
    QList<QPointer<Project>> m_collections;
};

// The collection sheet: the name, description and colour of a new or edited collection, and the
// save that writes them. A refused save keeps the sheet open with the store's reason and
// changes neither the section nor the selection. Main thread only.
class ProjectSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // Without a store the sheet saves nothing; its creator sets it as the sheet is made.
    Q_PROPERTY(ModelContext *store READ store WRITE setStore NOTIFY storeChanged)
    // Where a new collection is shown once saved; none: nothing is shown.
    Q_PROPERTY(Navigation *navigation READ navigation WRITE setNavigation NOTIFY navigationChanged)
    // Null for a new collection. Setting it loads the fields.
    Q_PROPERTY(Project *project READ project WRITE setProject NOTIFY projectChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY notesChanged)
    Q_PROPERTY(int colorIndex READ colorIndex NOTIFY colorChanged)
    Q_PROPERTY(QColor customColor READ customColor NOTIFY colorChanged)
    Q_PROPERTY(bool usesCustomColor READ usesCustomColor NOTIFY colorChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY nameChanged)
    Q_PROPERTY(QString title READ title NOTIFY projectChanged)
    Q_PROPERTY(QString saveTitle READ saveTitle NOTIFY projectChanged)
    // The store's reason after a refused save; "" otherwise.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)

public:
    // For QML: saves nothing until its creator sets the store.
    explicit ProjectSheetModel(QObject *parent = nullptr);
    // On the state's store and navigation.
    explicit ProjectSheetModel(AppState *state, QObject *parent = nullptr);

    ModelContext *store() const { return m_store.data(); }
    void setStore(ModelContext *store);
    Navigation *navigation() const { return m_navigation.data(); }
    void setNavigation(Navigation *navigation);

    Project *project() const { return m_project.data(); }
    void setProject(Project *project);
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString notes() const { return m_notes; }
    void setNotes(const QString &notes);
    int colorIndex() const { return m_colorIndex; }
    QColor customColor() const { return m_customColor; }
    bool usesCustomColor() const { return m_usesCustomColor; }
    bool canSave() const;
    QString title() const;
    QString saveTitle() const;
    QString errorText() const { return m_errorText; }

    // Whether the swatch of a palette index shows as chosen.
    Q_INVOKABLE bool isSwatchSelected(int index) const { return !m_usesCustomColor && index == m_colorIndex; }
    Q_INVOKABLE void selectSwatch(int index);
    // A colour picked in the colour well.
    Q_INVOKABLE void pickCustomColor(const QColor &color);
    // Writes the collection; true when the sheet may close.
    Q_INVOKABLE bool save();

signals:
    void storeChanged();
    void navigationChanged();
    void projectChanged();
    void nameChanged();
    void notesChanged();
    void colorChanged();
    void errorTextChanged();

private:
    void load();
    // A new collection's palette index: the next after the stored collections'.
    int nextColorIndex() const;
    void setErrorText(const QString &text);

    QPointer<ModelContext> m_store;
    QPointer<Navigation> m_navigation;
    QPointer<Project> m_project;
    QString m_name;
    QString m_notes;
    int m_colorIndex = 0;
    QColor m_customColor;
    bool m_usesCustomColor = false;
    QString m_errorText;
};

// The collections a picker offers: every collection by name, with the toggle rule of a picker's
// selection.
class CollectionChoiceModel : public ProjectListModel
{
    Q_OBJECT
    QML_ELEMENT

public:
    // For QML: empty until its creator sets the store.
    explicit CollectionChoiceModel(QObject *parent = nullptr);
    explicit CollectionChoiceModel(ModelContext *context, QObject *parent = nullptr);

    // The selection after clicking `project`: its first entry removed when present, else the
    // collection appended.
    static QList<Project *> toggled(const QList<Project *> &selection, Project *project);
    Q_INVOKABLE QVariantList toggled(const QVariantList &selection, Project *project) const;
};
