#pragma once

#include "transfer/DataTransfer.h"

#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

class AppState;
class QQuickItem;
class QQmlEngine;

// Where the user picks files: the save panel of an export and the open panel of an import.
// Behind an interface so tests choose the paths. Both answer through the callback, once, with
// the chosen local path, or with an empty text when the user cancelled.
class FileChooser
{
public:
    virtual ~FileChooser() = default;
    // Proposes `fileName` in the user's documents; any name and extension may be chosen. A file
    // that exists is answered only once the user has agreed to replace it.
    virtual void chooseSaveLocation(const QString &fileName, std::function<void(const QString &path)> chosen) = 0;
    // One CSV, tab-separated, plain-text or XLSX file.
    virtual void chooseImportFile(std::function<void(const QString &path)> chosen) = 0;
};

// The panels as QtQuick.Dialogs FileDialogs made in the application's QML engine, and the
// question before a save replaces a file.
class QmlFileChooser final : public FileChooser
{
public:
    explicit QmlFileChooser(QQmlEngine *engine);
    void chooseSaveLocation(const QString &fileName, std::function<void(const QString &path)> chosen) override;
    void chooseImportFile(std::function<void(const QString &path)> chosen) override;

    static const QString importTitle;        // "Import Domains or Ideas"
    static const QStringList importFilters;  // the file types the open panel offers
    static const QString saveLabel;          // the save panel's button: "Save"

    // The panel on screen (or the question whether to replace a file), until it is answered.
    QObject *currentDialog() const { return m_dialog; }
    // The folder both panels open in; the user's documents unless set.
    void setStartFolder(const QString &folder) { m_startFolder = folder; }

private:
    QObject *create(const QString &qml, const QVariantMap &properties = {});
    QObject *open(const QString &qml, std::function<void(const QString &path)> chosen);
    void openSavePanel(const QString &folder, const QString &fileName, std::function<void(const QString &path)> chosen);
    void askToReplace(const QString &path, std::function<void(bool replace)> answered);
    void whenPanelShows(QObject *dialog, std::function<void(QQuickItem *panel)> prepare, int attempt = 0);
    static void proposeName(QObject *dialog, QQuickItem *panel, const QString &fileName);
    QPointer<QQmlEngine> m_engine;
    QPointer<QObject> m_dialog;
    QString m_startFolder;
};

// The menu commands' import and export: each export builds its file before the save panel
// opens, then writes it where the user chose and reports in a toast; cancelling does nothing.
// The import's open panel makes a chosen file the pending import and shows the main window.
class FileTransfer final : public DataTransfer
{
public:
    FileTransfer(AppState *state, FileChooser *chooser);
    void exportDataset(ExportDataset dataset, bool asWorkbook) override;
    void exportAllWorkbook() override;
    void presentImportPanel() override;

private:
    void save(const std::optional<QByteArray> &bytes, const QString &error, const QString &fileName);

    QPointer<AppState> m_state;
    FileChooser *m_chooser;
};
