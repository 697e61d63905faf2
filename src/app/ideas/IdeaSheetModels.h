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
class Idea;

// The new-idea sheet: the domain the typed text would be saved as, the hint under the field, and
// the save that selects the idea. Main thread only.
class NewIdeaSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    // The collections of the idea about to be saved, as Project objects (the QML tools know no
    // QList<Project *> property type); the picker writes through setCollectionList().
    Q_PROPERTY(QVariantList collections READ collectionList NOTIFY collectionsChanged)
    // "" while the text is no usable domain.
    Q_PROPERTY(QString domain READ domain NOTIFY nameChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY nameChanged)
    Q_PROPERTY(bool canAdd READ canAdd NOTIFY nameChanged)

public:
    // For QML: on the running application's state.
    explicit NewIdeaSheetModel(QObject *parent = nullptr);
    NewIdeaSheetModel(AppState *state, QObject *parent = nullptr);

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
    void nameChanged();
    void collectionsChanged();

private:
    AppState *m_state;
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
    // For QML: on the running application's state.
    explicit ProjectSheetModel(QObject *parent = nullptr);
    ProjectSheetModel(AppState *state, QObject *parent = nullptr);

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
    void projectChanged();
    void nameChanged();
    void notesChanged();
    void colorChanged();
    void errorTextChanged();

private:
    void load();
    void setErrorText(const QString &text);

    AppState *m_state;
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
    // For QML: on the running application's store.
    explicit CollectionChoiceModel(QObject *parent = nullptr);
    CollectionChoiceModel(ModelContext *context, QObject *parent = nullptr);

    // The selection after clicking `project`: its first entry removed when present, else the
    // collection appended.
    static QList<Project *> toggled(const QList<Project *> &selection, Project *project);
    Q_INVOKABLE QVariantList toggled(const QVariantList &selection, Project *project) const;
};
