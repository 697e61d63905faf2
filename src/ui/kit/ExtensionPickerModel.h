#pragma once

#include <QAbstractListModel>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

// The rows of the extension picker: the popular extensions first, then every other extension
// the RDAP registry knows, narrowed by a search text. The picker only reports clicks; the owner
// keeps the selection and hands it back in `selected`.
//
// The supported set is asked for once per `load()` (the picker calls it when it comes on
// screen); the answer arrives asynchronously and is dropped when the model is gone or a newer
// load has started.
class ExtensionPickerModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged FINAL)
    Q_PROPERTY(QStringList selected READ selected WRITE setSelected NOTIFY selectedChanged FINAL)
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged FINAL)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged FINAL)
    // No row is visible.
    Q_PROPERTY(bool empty READ isEmpty NOTIFY countChanged FINAL)
    // The text under an empty list once loading is done ("" while loading or when rows show).
    Q_PROPERTY(QString noMatchText READ noMatchText NOTIFY noMatchTextChanged FINAL)

public:
    enum Roles {
        ExtensionRole = Qt::UserRole + 1, // without the dot
        SelectedRole,
    };
    Q_ENUM(Roles)

    // Where the supported extensions come from; answers an empty set when they cannot be had.
    using Source = std::function<QCoro::Task<QSet<QString>>()>;

    explicit ExtensionPickerModel(QObject *parent = nullptr);
    ~ExtensionPickerModel() override;

    // The source every new model uses: the application sets it to its RDAP registry at
    // start-up. Without one, loading finishes at once with nothing supported.
    static void setDefaultSource(Source source);
    void setSource(Source source);

    static const QStringList &popularExtensions();
    // The whole list for a supported set, then the part a search text leaves visible.
    static QStringList orderedExtensions(const QSet<QString> &supported);
    static QStringList filtered(const QStringList &extensions, const QString &query);

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    QStringList selected() const { return m_selected; }
    void setSelected(const QStringList &selected);
    bool isLoaded() const { return m_loaded; }
    bool isEmpty() const { return m_visible.isEmpty(); }
    QString noMatchText() const;
    QStringList visibleExtensions() const { return m_visible; }

    // Asks the source for the supported set again; `loaded` is false until it answers.
    Q_INVOKABLE void load();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void queryChanged();
    void selectedChanged();
    void loadedChanged();
    void countChanged();
    void noMatchTextChanged();

private:
    void finishLoad(QSet<QString> supported);
    void rebuild();

    Source m_source;
    QString m_query;
    QStringList m_selected;
    QSet<QString> m_supported;
    QStringList m_visible;
    bool m_loaded = false;
    // Counts the loads, so that an answer to an earlier one is told apart.
    int m_generation = 0;
};
