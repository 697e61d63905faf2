/*
 * Runs the user's side of exporting and importing lists: an export is built in memory, a file
 * dialog asks where it goes, and the answer saves it. For an import the chosen file is only handed
 * to the navigation as pending. The dialogs are small QML documents put together as text, created
 * on the engine and answered later through a callback. An empty path means that nothing was
 * chosen, and callers drop the operation on it.
 */
#include "FileTransfer.h"

#include "AppState.h"
#include "ListTransfer.h"
#include "Navigation.h"
#include "Toasts.h"

#include <QDir>
#include <QGuiApplication>
#include <QWindow>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QUrl>

const QString QmlFileChooser::importTitle = QStringLiteral("Import Domains or Ideas");
const QStringList QmlFileChooser::importFilters = {
    QStringLiteral("Spreadsheets and text (*.csv *.tsv *.txt *.xlsx)"),
    QStringLiteral("All files (*)"),
};

namespace {

// Makes a QML string literal of the text. Backslashes are escaped before quotes: in the other
// order the backslash put before a quote would itself be doubled, and the quote would end the
// literal early. For example, a"b becomes "a\"b".
QString quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

// Gives a file URL as text, the form the dialog's currentFolder takes, and falls back to the home
// folder when the platform names no documents folder.
QString documentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QUrl::fromLocalFile(folder.isEmpty() ? QDir::homePath() : folder).toString();
}

} // namespace

QmlFileChooser::QmlFileChooser(QQmlEngine *engine) : m_engine(engine)
{
    Q_ASSERT(engine);
}

// Carries a dialog's answer to the caller's callback, once, and disposes of the dialog.
class DialogAnswer : public QObject
{
    Q_OBJECT
public:
    // Being a child of the dialog, this object is deleted along with it.
    DialogAnswer(QObject *dialog, std::function<void(const QString &path)> chosen)
        : QObject(dialog), m_chosen(std::move(chosen))
    {
    }

public Q_SLOTS:
    void answer(const QUrl &file)
    {
        if (!m_chosen)
            return;
        // Emptying the member first makes a further signal return at the test above, and the local
        // copy keeps the callback alive while it runs.
        const auto chosen = std::exchange(m_chosen, {});
        parent()->deleteLater();
        // A URL that is no local file reaches the caller as an empty path, like a cancelled
        // dialog.
        chosen(file.isLocalFile() ? file.toLocalFile() : QString());
    }

private:
    std::function<void(const QString &path)> m_chosen;
};

// Returns before the user answers, and `chosen` runs later from DialogAnswer. When no dialog can
// be created, `chosen` runs at once with an empty path, so the caller gets an answer in that case
// too.
void QmlFileChooser::open(const QString &qml, std::function<void(const QString &path)> chosen)
{
    QObject *dialog = nullptr;
    if (m_engine) {
        QQmlComponent component(m_engine);
        component.setData(qml.toUtf8(), QUrl());
        dialog = component.create();
        if (!dialog)
            qWarning("FileChooser: %s", qPrintable(component.errorString()));
    }
    if (!dialog) {
        chosen({});
        return;
    }
    // A dialog drawn by Qt Quick needs a window to be drawn in: the one the user works in.
    QWindow *window = QGuiApplication::focusWindow();
    // Without a focused window the first visible one is taken. If none is visible either, the
    // property stays unset.
    if (!window) {
        const QWindowList windows = QGuiApplication::topLevelWindows();
        const auto visible = std::find_if(windows.cbegin(), windows.cend(), [](QWindow *w) { return w->isVisible(); });
        window = visible != windows.cend() ? *visible : nullptr;
    }
    if (window)
        dialog->setProperty("parentWindow", QVariant::fromValue(window));
    auto *answer = new DialogAnswer(dialog, std::move(chosen));
    // The signal is declared in the QML text, so no C++ member pointer exists for it and the
    // connection goes by name. The signature must match the one in the QML, and the connection is
    // made before the dialog opens.
    QObject::connect(dialog, SIGNAL(answered(QUrl)), answer, SLOT(answer(QUrl)));
    m_dialog = dialog;
    QMetaObject::invokeMethod(dialog, "open");
}

void QmlFileChooser::chooseSaveLocation(const QString &fileName, std::function<void(const QString &path)> chosen)
{
    // Both values go into one arg() call, which fills the markers in a single pass: a percent
    // sequence inside a file URL is not taken for another marker.
    open(QStringLiteral("import QtQuick.Dialogs\nFileDialog { signal answered(url file); onAccepted: answered(selectedFile); "
                        "onRejected: answered(\"\"); fileMode: FileDialog.SaveFile; currentFolder: %1; selectedFile: %2 }")
             .arg(quoted(documentsFolder()), quoted(QUrl::fromLocalFile(QDir(QUrl(documentsFolder()).toLocalFile())
                                                                            .filePath(fileName))
                                                        .toString())),
         std::move(chosen));
}

void QmlFileChooser::chooseImportFile(std::function<void(const QString &path)> chosen)
{
    // Each filter becomes its own string literal, and the joined literals form the elements of the
    // QML array.
    QStringList filters;
    for (const QString &filter : importFilters)
        filters.append(quoted(filter));
    open(QStringLiteral("import QtQuick.Dialogs\nFileDialog { signal answered(url file); onAccepted: answered(selectedFile); "
                        "onRejected: answered(\"\"); fileMode: FileDialog.OpenFile; title: %1; currentFolder: %2; "
                        "nameFilters: [%3] }")
             .arg(quoted(importTitle), quoted(documentsFolder()), filters.join(u", ")),
         std::move(chosen));
}

FileTransfer::FileTransfer(AppState *state, FileChooser *chooser) : m_state(state), m_chooser(chooser)
{
    Q_ASSERT(state && chooser);
}

void FileTransfer::save(const std::optional<QByteArray> &bytes, const QString &error, const QString &fileName)
{
    // Without bytes no dialog opens; the error is shown as a toast instead.
    if (!bytes) {
        m_state->toasts()->showToast(QStringLiteral("Export failed: ") + error, QStringLiteral("error"),
                                     ToastTint::systemRed);
        return;
    }
    // The file is built before the panel opens: what is added meanwhile is not in it.
    m_chooser->chooseSaveLocation(fileName, [state = m_state, data = *bytes](const QString &path) {
        // The answer may come long after the export began, so the state is tested again here. The
        // lambda holds the state and the bytes, not this FileTransfer.
        if (path.isEmpty() || !state)
            return;
        ListTransfer::saveExport(data, path, *state);
    });
}

void FileTransfer::exportDataset(ExportDataset dataset, bool asWorkbook)
{
    if (!m_state)
        return;
    QString error;
    const auto bytes = ListTransfer::exportBytes(dataset, asWorkbook, *m_state->context(), &error);
    save(bytes, error, ListTransfer::exportFileName(dataset, asWorkbook));
}

void FileTransfer::exportAllWorkbook()
{
    if (!m_state)
        return;
    QString error;
    const auto bytes = ListTransfer::exportAllBytes(*m_state->context(), &error);
    save(bytes, error, ListTransfer::exportAllFileName());
}

void FileTransfer::presentImportPanel()
{
    m_chooser->chooseImportFile([state = m_state](const QString &path) {
        if (path.isEmpty() || !state)
            return;
        // Brings up the main window first, then leaves the file there as the pending import;
        // nothing is read from it here.
        state->navigation()->showMainWindow();
        state->navigation()->setPendingImport(QUrl::fromLocalFile(path));
    });
}

#include "FileTransfer.moc"
