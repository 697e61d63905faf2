#include "transfer/FileTransfer.h"

#include "AppState.h"
#include "transfer/ListTransfer.h"
#include "common/Navigation.h"
#include "common/Toasts.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QWindow>

const QString QmlFileChooser::importTitle = QStringLiteral("Import Domains or Ideas");
const QStringList QmlFileChooser::importFilters = {
    QStringLiteral("Spreadsheets and text (*.csv *.tsv *.txt *.xlsx)"),
    QStringLiteral("All files (*)"),
};

namespace {

QString quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + escaped + u'"';
}

QString documentsFolder()
{
    // Qt names ~/Documents even where no such folder was ever made (no desktop session ran
    // xdg-user-dirs), and the panel then opens in the working directory, often the source tree
    // the app was started from.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

// The window a dialog drawn by Qt Quick is drawn in: the one the user works in.
QWindow *workingWindow()
{
    if (QWindow *focused = QGuiApplication::focusWindow())
        return focused;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    const auto visible = std::find_if(windows.cbegin(), windows.cend(), [](QWindow *w) { return w->isVisible(); });
    return visible != windows.cend() ? *visible : nullptr;
}

QQuickItem *findItem(QQuickItem *root, const std::function<bool(QQuickItem *)> &matches)
{
    if (!root)
        return nullptr;
    if (matches(root))
        return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *found = findItem(child, matches))
            return found;
    }
    return nullptr;
}

bool isClass(QQuickItem *item, const char *prefix)
{
    return QByteArray(item->metaObject()->className()).startsWith(prefix);
}

// The panel Qt Quick draws: the popup item that holds the file name field.
QQuickItem *panelItem(QQuickWindow *window)
{
    QQuickItem *root = window ? window->contentItem() : nullptr;
    QQuickItem *field = findItem(root, [](QQuickItem *item) {
        return item->objectName() == QLatin1String("fileNameTextField");
    });
    for (QQuickItem *item = field; item; item = item->parentItem()) {
        if (isClass(item, "QQuickPopupItem"))
            return item;
    }
    return nullptr;
}

// The path bar of Qt's own panel paints a white background whatever the palette says;
// it takes the field colours of the appearance in use.
void tintPathBar(QQuickItem *panel)
{
    QQuickItem *bar = findItem(panel, [](QQuickItem *item) { return isClass(item, "FolderBreadcrumbBar"); });
    auto *background = bar ? bar->property("background").value<QQuickItem *>() : nullptr;
    if (!background)
        return;
    const QPalette palette = QGuiApplication::palette();
    background->setProperty("color", palette.color(QPalette::Base));
    if (QObject *border = background->property("border").value<QObject *>())
        border->setProperty("color", palette.color(QPalette::Mid));
}

} // namespace

const QString QmlFileChooser::saveLabel = QStringLiteral("Save");

QmlFileChooser::QmlFileChooser(QQmlEngine *engine) : m_engine(engine)
{
    Q_ASSERT(engine);
}

// Carries a dialog's answer to the caller's callback, once, and disposes of the dialog.
class DialogAnswer : public QObject
{
    Q_OBJECT
public:
    DialogAnswer(QObject *dialog, std::function<void(const QString &path)> chosen)
        : QObject(dialog), m_chosen(std::move(chosen))
    {
    }
    DialogAnswer(QObject *dialog, std::function<void(bool replace)> replaced)
        : QObject(dialog), m_replaced(std::move(replaced))
    {
    }
    // The panel's Save button, for Return in its name field.
    QPointer<QQuickItem> saveButton;

public Q_SLOTS:
    void answer(const QUrl &file)
    {
        if (!m_chosen)
            return;
        const auto chosen = std::exchange(m_chosen, {});
        parent()->deleteLater();
        // Qt Quick's own panel answers a typed name as a bare path, without the file scheme.
        QString path;
        if (file.isLocalFile())
            path = file.toLocalFile();
        else if (file.scheme().isEmpty() && QDir::isAbsolutePath(file.path()))
            path = file.path();
        chosen(path);
    }
    void replace(bool replace)
    {
        if (!m_replaced)
            return;
        const auto replaced = std::exchange(m_replaced, {});
        parent()->deleteLater();
        replaced(replace);
    }
    // Return in the name field saves under that name, as the Save button would. The field
    // tells the panel its text after this, so the click waits for the next turn of the loop.
    void saveByReturn()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (saveButton && saveButton->isVisible() && saveButton->isEnabled())
                    QMetaObject::invokeMethod(saveButton, "clicked");
            },
            Qt::QueuedConnection);
    }

private:
    std::function<void(const QString &path)> m_chosen;
    std::function<void(bool replace)> m_replaced;
};

QObject *QmlFileChooser::create(const QString &qml, const QVariantMap &properties)
{
    if (!m_engine)
        return nullptr;
    QQmlComponent component(m_engine);
    component.setData(qml.toUtf8(), QUrl());
    QObject *object = component.createWithInitialProperties(properties);
    if (!object)
        qWarning("FileChooser: %s", qPrintable(component.errorString()));
    return object;
}

QObject *QmlFileChooser::open(const QString &qml, std::function<void(const QString &path)> chosen)
{
    QObject *dialog = create(qml);
    if (!dialog) {
        chosen({});
        return nullptr;
    }
    if (QWindow *window = workingWindow())
        dialog->setProperty("parentWindow", QVariant::fromValue(window));
    auto *answer = new DialogAnswer(dialog, std::move(chosen));
    QObject::connect(dialog, SIGNAL(answered(QUrl)), answer, SLOT(answer(QUrl)));
    m_dialog = dialog;
    QMetaObject::invokeMethod(dialog, "open");
    whenPanelShows(dialog, [](QQuickItem *panel) { tintPathBar(panel); });
    return dialog;
}

// Qt Quick's panel comes on screen a little after it is asked to open: `prepare` runs once it
// is there. A panel of the desktop's own never shows here, and the wait ends.
void QmlFileChooser::whenPanelShows(QObject *dialog, std::function<void(QQuickItem *panel)> prepare, int attempt)
{
    QPointer<QObject> guard(dialog);
    QTimer::singleShot(attempt == 0 ? 0 : 20, dialog, [this, guard, prepare, attempt] {
        if (!guard)
            return;
        auto *window = qobject_cast<QQuickWindow *>(guard->property("parentWindow").value<QWindow *>());
        if (QQuickItem *panel = panelItem(window)) {
            prepare(panel);
            return;
        }
        if (attempt < 100)
            whenPanelShows(guard, prepare, attempt + 1);
    });
}

void QmlFileChooser::chooseSaveLocation(const QString &fileName, std::function<void(const QString &path)> chosen)
{
    openSavePanel(m_startFolder.isEmpty() ? documentsFolder() : m_startFolder, fileName, std::move(chosen));
}

void QmlFileChooser::openSavePanel(const QString &folder, const QString &fileName,
                                   std::function<void(const QString &path)> chosen)
{
    // A chosen file that exists is replaced only when the user says so; otherwise the panel
    // comes back with the same folder and name.
    auto confirmed = [this, fileName, chosen](const QString &path) {
        if (path.isEmpty() || !QFileInfo::exists(path)) {
            chosen(path);
            return;
        }
        askToReplace(path, [this, path, chosen](bool replace) {
            if (replace)
                chosen(path);
            else
                openSavePanel(QFileInfo(path).absolutePath(), QFileInfo(path).fileName(), chosen);
        });
    };
    // Qt Quick's panel takes no proposed name that is not yet a file: the name goes into its
    // name field once it is open.
    QObject *dialog = open(QStringLiteral("import QtQuick.Dialogs\nFileDialog { signal answered(url file); "
                                          "onAccepted: answered(selectedFile); onRejected: answered(\"\"); "
                                          "fileMode: FileDialog.SaveFile; acceptLabel: %1; currentFolder: %2 }")
                               .arg(quoted(saveLabel), quoted(QUrl::fromLocalFile(folder).toString())),
                           std::move(confirmed));
    if (!dialog)
        return;
    whenPanelShows(dialog, [dialog, fileName](QQuickItem *panel) { proposeName(dialog, panel, fileName); });
}

void QmlFileChooser::proposeName(QObject *dialog, QQuickItem *panel, const QString &fileName)
{
    QQuickItem *field = findItem(panel, [](QQuickItem *item) {
        return item->objectName() == QLatin1String("fileNameTextField");
    });
    if (!field)
        return;
    field->setProperty("text", fileName);
    // The panel learns a typed name when the field finishes editing.
    QMetaObject::invokeMethod(field, "editingFinished");
    field->forceActiveFocus(Qt::OtherFocusReason);
    const QString suffix = QFileInfo(fileName).suffix();
    const qsizetype baseLength = suffix.isEmpty() ? fileName.size() : fileName.size() - suffix.size() - 1;
    QMetaObject::invokeMethod(field, "select", Q_ARG(int, 0), Q_ARG(int, int(baseLength)));
    auto *answer = dialog->findChild<DialogAnswer *>();
    answer->saveButton = findItem(panel, [](QQuickItem *item) {
        return isClass(item, "Button") && item->property("text").toString() == saveLabel;
    });
    QObject::connect(field, SIGNAL(accepted()), answer, SLOT(saveByReturn()));
}

void QmlFileChooser::askToReplace(const QString &path, std::function<void(bool replace)> answered)
{
    auto *window = qobject_cast<QQuickWindow *>(workingWindow());
    QObject *question = window ? create(QStringLiteral(R"(import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
Dialog {
    id: question
    objectName: "replaceQuestion"
    signal answered(bool replace)
    property string fileName
    property string folderName
    property bool done: false
    function finish(replace) {
        if (!done) {
            done = true
            answered(replace)
        }
    }
    modal: true
    anchors.centerIn: parent
    width: Math.min(440, parent.width - 40)
    padding: 20
    contentItem: ColumnLayout {
        spacing: 8
        Label {
            Layout.fillWidth: true
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.bold: true
            text: "\u201C" + question.fileName + "\u201D already exists. Do you want to replace it?"
        }
        Label {
            Layout.fillWidth: true
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            text: "A file with the same name already exists in \u201C" + question.folderName
                  + "\u201D. Replacing it will overwrite its current contents."
        }
    }
    // A plain row, not a DialogButtonBox: the box sorts its buttons by role when it lays them
    // out, and its list then hands the keyboard to whichever button came first, which was
    // Replace whenever the layout ran after the keyboard had gone to Cancel.
    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Button {
            id: keep
            objectName: "keepButton"
            Layout.bottomMargin: 20
            text: "Cancel"
            focus: true
            onClicked: question.reject()
        }
        Button {
            objectName: "replaceButton"
            Layout.rightMargin: 20
            Layout.bottomMargin: 20
            text: "Replace"
            onClicked: question.accept()
        }
    }
    // The safe answer has the keyboard.
    onOpened: keep.forceActiveFocus(Qt.TabFocusReason)
    onAccepted: finish(true)
    onRejected: finish(false)
    onClosed: finish(false)
})"),
                                              {{QStringLiteral("parent"), QVariant::fromValue(window->contentItem())},
                                               {QStringLiteral("fileName"), QFileInfo(path).fileName()},
                                               {QStringLiteral("folderName"), QFileInfo(QFileInfo(path).absolutePath()).fileName()}})
                                     : nullptr;
    if (!question) {
        answered(false);
        return;
    }
    auto *answer = new DialogAnswer(question, std::move(answered));
    QObject::connect(question, SIGNAL(answered(bool)), answer, SLOT(replace(bool)));
    m_dialog = question;
    QMetaObject::invokeMethod(question, "open");
}

void QmlFileChooser::chooseImportFile(std::function<void(const QString &path)> chosen)
{
    QStringList filters;
    for (const QString &filter : importFilters)
        filters.append(quoted(filter));
    open(QStringLiteral("import QtQuick.Dialogs\nFileDialog { signal answered(url file); onAccepted: answered(selectedFile); "
                        "onRejected: answered(\"\"); fileMode: FileDialog.OpenFile; title: %1; currentFolder: %2; "
                        "nameFilters: [%3] }")
             .arg(quoted(importTitle),
                  quoted(QUrl::fromLocalFile(m_startFolder.isEmpty() ? documentsFolder() : m_startFolder).toString()),
                  filters.join(u", ")),
         std::move(chosen));
}

FileTransfer::FileTransfer(AppState *state, FileChooser *chooser) : m_state(state), m_chooser(chooser)
{
    Q_ASSERT(state && chooser);
}

void FileTransfer::save(const std::optional<QByteArray> &bytes, const QString &error, const QString &fileName)
{
    if (!bytes) {
        m_state->toasts()->showToast(QStringLiteral("Export failed: ") + error, QStringLiteral("error"),
                                     ToastTint::systemRed);
        return;
    }
    // The file is built before the panel opens: what is added meanwhile is not in it.
    m_chooser->chooseSaveLocation(fileName, [state = m_state, data = *bytes](const QString &path) {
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
        state->navigation()->showMainWindow();
        state->navigation()->setPendingImport(QUrl::fromLocalFile(path));
    });
}

#include "FileTransfer.moc"
