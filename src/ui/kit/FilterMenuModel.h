#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The rows of a list screen's filter menu (the kit FilterMenu draws them): section titles,
// options with their check marks, and separators. Ideas, watchlist and portfolio share one shape:
// "Show" with the filters; "Tag" with "All Tags" and each tag, when the screen has tags; "Sort By"
// with the sorts; "Reset" while the choices differ from the defaults.
//
// The rows are written anew by refresh(), which the menu calls each time it opens, from what the
// owner's source gives at that moment: the menu then shows the tags of the store as it is. A
// choice goes back to the owner through the option's action, never through its label, so the
// labels can be translated freely.
class FilterMenuModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by a list screen's model")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged FINAL)

public:
    // An option is a choice and carries a check mark; a command ("Reset") only acts.
    enum Kind { Section, Option, Command, Separator };
    Q_ENUM(Kind)

    enum Roles {
        KindRole = Qt::UserRole + 1,
        LabelRole,
        ValueRole,   // the option's case (a filter's or sort's number, a tag's text, null for every tag)
        CheckedRole, // the option is the current choice
        NameRole,    // the item's object name: "filterOption-1", "tagOption-all", "resetFilterItem"
    };
    Q_ENUM(Roles)

    struct Entry
    {
        Kind kind = Option;
        QString label;
        QVariant value;
        bool checked = false;
        QString name;
        std::function<void()> action; // what choosing the option does
    };

    // What the shared shape is made of: the labels and current choices, and what each choice does.
    struct Choices
    {
        QStringList filterLabels;
        int filter = 0;
        std::function<void(int)> setFilter;
        // No tags: no tag section. A tag that no item carries any longer may stay chosen.
        QStringList tags;
        std::optional<QString> tag;
        std::function<void(const std::optional<QString> &)> setTag;
        QStringList sortLabels;
        int sort = 0;
        std::function<void(int)> setSort;
        bool filtersActive = false;
        std::function<void()> resetFilters;
    };
    static QList<Entry> entriesFor(const Choices &choices);

    explicit FilterMenuModel(QObject *parent = nullptr);
    // Reads `source` at each refresh().
    FilterMenuModel(std::function<Choices()> source, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QList<Entry> entries() const { return m_entries; }
    void setEntries(const QList<Entry> &entries);

    // The rows again from the source.
    Q_INVOKABLE void refresh();
    // Runs the option's or command's action; a section, a separator or a row out of range does
    // nothing.
    Q_INVOKABLE void choose(int row);

signals:
    void countChanged();

private:
    std::function<Choices()> m_source;
    QList<Entry> m_entries;
};
