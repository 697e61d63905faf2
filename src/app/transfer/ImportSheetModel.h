#pragma once

#include "transfer/DataTransfer.h"
#include "ImportParser.h"

#include <QAbstractListModel>
#include <QFutureWatcher>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AppState;

// The import sheet's state: the picked file read and parsed on a worker thread, the target
// list (guessed from the file, then the user's choice), the preview rows classified against
// that list, their counts and the import button's title. A change of target classifies the
// rows again without reading the file again. Main thread.
class ImportSheetModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    // The store the rows are checked against and imported into, with the toasts and the section
    // shown after an import. Without it the sheet reads nothing and imports nothing; a read asked
    // for meanwhile starts once it is set.
    Q_PROPERTY(AppState *app READ app WRITE setApp NOTIFY appChanged)
    Q_PROPERTY(QUrl url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY urlChanged)
    // The position of the target among "Ideas", "Watchlist", "Portfolio".
    Q_PROPERTY(int targetIndex READ targetIndex WRITE setTargetIndex NOTIFY targetChanged)
    Q_PROPERTY(QStringList targetNames READ targetNames CONSTANT)
    // "Name" for the ideas, "Domain" for the other lists.
    Q_PROPERTY(QString nameColumnTitle READ nameColumnTitle NOTIFY targetChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // Why the file could not be read; empty when it was (or is still being read).
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(int readyCount READ readyCount NOTIFY countsChanged)
    Q_PROPERTY(int duplicateCount READ duplicateCount NOTIFY countsChanged)
    Q_PROPERTY(int invalidCount READ invalidCount NOTIFY countsChanged)
    // "Import 3 Items", "Import 1 Item".
    Q_PROPERTY(QString importTitle READ importTitle NOTIFY countsChanged)
    Q_PROPERTY(bool canImport READ canImport NOTIFY countsChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY countsChanged)

public:
    enum Roles {
        IdRole = Qt::UserRole + 1,
        ValueRole,      // the domain the row creates, or its name cell when it makes none
        DetailsRole,    // notes · #tags · .extensions · registrar
        StatusRole,     // "ready", "duplicate" or "invalid"
        ValidationRole, // "Ready" or the reason
    };
    Q_ENUM(Roles)

    static const QString legacyWorkbookMessage;
    static const QString readFailurePrefix; // "Couldn't read this file: "

    explicit ImportSheetModel(QObject *parent = nullptr);
    ~ImportSheetModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    AppState *app() const { return m_app; }
    void setApp(AppState *app);
    QUrl url() const { return m_url; }
    void setUrl(const QUrl &url);
    QString fileName() const;
    ExportDataset target() const { return m_target; }
    void setTarget(ExportDataset target);
    int targetIndex() const { return int(m_target); }
    void setTargetIndex(int index);
    QStringList targetNames() const;
    QString nameColumnTitle() const;
    bool loading() const { return m_loading; }
    QString error() const { return m_error; }
    int readyCount() const { return m_ready; }
    int duplicateCount() const { return m_duplicates; }
    int invalidCount() const { return m_invalid; }
    QString importTitle() const;
    // Once imported, never again: a second Return while the sheet closes must not add the rows twice.
    bool canImport() const { return m_app && !m_loading && !m_imported && m_error.isEmpty() && m_ready > 0; }
    bool empty() const { return m_rows.isEmpty(); }
    const ImportRows &rows() const { return m_rows; }

    // Reads the file on a worker thread; the rows appear when it is done. A read still running
    // stops when the sheet closes, loads again, or the application quits.
    Q_INVOKABLE void load();
    // Imports the ready rows: the toast "Imported N into <list>", the target's section, then
    // finished(). When the store refuses, nothing is imported, a toast says why and the sheet
    // stays. False when nothing was imported.
    Q_INVOKABLE bool importRows();
    // Closes without importing.
    Q_INVOKABLE void cancel();

signals:
    void appChanged();
    void urlChanged();
    void targetChanged();
    void loadingChanged();
    void errorChanged();
    void countsChanged();
    // The sheet is done: imported or cancelled.
    void finished();
    // The read ended (rows or error), for tests and the gallery.
    void loaded();

private:
    struct Loaded
    {
        ImportRows rows;
        bool looksLikeDomains = false;
        std::optional<FileReadFailure> failure;
    };

    void applyLoaded(const Loaded &result);
    // Tells the running read, if any, to stop, and drops its result.
    void stopReading();
    void reclassify();
    void setLoading(bool loading);
    void setError(const QString &error);

    QPointer<AppState> m_app;
    // load() was called before the state was set.
    bool m_loadWanted = false;
    QUrl m_url;
    ExportDataset m_target = ExportDataset::ideas;
    bool m_loading = false;
    bool m_imported = false;
    QString m_error;
    ImportRows m_rows;
    int m_ready = 0;
    int m_duplicates = 0;
    int m_invalid = 0;
    QFutureWatcher<Loaded> *m_watcher = nullptr;
    std::shared_ptr<ReadCancel> m_cancel; // of the running read
};
