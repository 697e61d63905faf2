/*
 * Reads a chosen file into rows, previews each as ready, duplicate or invalid, and commits them to
 * one of the exportable lists. load() clears the rows and hands the read to a pool thread; the
 * result comes back through m_watcher to applyLoaded(), which guesses the target and calls
 * reclassify(). A later change of target classifies the same rows again without another read. The
 * rows and counts are touched only on the model's own thread; the worker shares just the cancel
 * token and the promise with it.
 */
#include "transfer/ImportSheetModel.h"

#include "AppState.h"
#include "transfer/ListTransfer.h"
#include "common/Navigation.h"
#include "common/Toasts.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPromise>
#include <QThreadPool>

const QString ImportSheetModel::legacyWorkbookMessage =
    QStringLiteral("Legacy .xls files aren't supported. Save as .xlsx or CSV and try again.");
const QString ImportSheetModel::readFailurePrefix = QStringLiteral("Couldn't read this file: ");

ImportSheetModel::ImportSheetModel(QObject *parent) : QAbstractListModel(parent) { }

// Does not wait for the worker: its lambda holds copies and shared pointers but no pointer to this
// model, so it may finish after the model is gone.
ImportSheetModel::~ImportSheetModel()
{
    stopReading();
}

void ImportSheetModel::stopReading()
{
    // The worker stops at its next look at the token; what it had read goes nowhere.
    if (m_cancel)
        m_cancel->cancel();
    m_cancel.reset();
    // Without this, a read that has already finished could still reach applyLoaded(). The watcher
    // itself stays until load() replaces it or the model, its parent, is destroyed.
    if (m_watcher)
        m_watcher->disconnect(this);
}

int ImportSheetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ImportSheetModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // A row's fields are worked out when asked for; the roles a delegate binds most are taken
    // without building the whole row.
    const int row = index.row();
    switch (role) {
    case IdRole:
        return row;
    case Qt::DisplayRole:
    case ValueRole: {
        const QString value = m_rows.value(row);
        // An empty value falls back to raw(), so that a row that gave no value can still be
        // recognised.
        return value.isEmpty() ? m_rows.raw(row) : value;
    }
    case DetailsRole:
        return m_rows.at(row).detailsText();
    case StatusRole:
        switch (m_rows.status(row).kind) {
        case ImportRow::Status::valid:
            return QStringLiteral("ready");
        case ImportRow::Status::duplicate:
            return QStringLiteral("duplicate");
        case ImportRow::Status::invalid:
            return QStringLiteral("invalid");
        }
        return {};
    case ValidationRole: {
        const ImportRow::Status status = m_rows.status(row);
        return status.kind == ImportRow::Status::valid ? QStringLiteral("Ready") : status.reason;
    }
    }
    return {};
}

// Replaces the base class's names instead of adding to them: data() answers Qt::DisplayRole, but
// QML has no name for it.
QHash<int, QByteArray> ImportSheetModel::roleNames() const
{
    return {
        {IdRole, "rowId"},
        {ValueRole, "value"},
        {DetailsRole, "details"},
        {StatusRole, "status"},
        {ValidationRole, "validation"},
    };
}

// A load() asked for before there was an app is carried out here. Otherwise rows already read are
// only classified again.
void ImportSheetModel::setApp(AppState *app)
{
    if (m_app == app)
        return;
    m_app = app;
    emit appChanged();
    if (app && m_loadWanted)
        load();
    else if (!m_loading && !m_rows.isEmpty())
        reclassify(); // the duplicates are those of the new store
    else
        emit countsChanged(); // canImport follows
}

// Only stores the address. load() takes its own copy of the path, so a change during a read does
// not affect that read.
void ImportSheetModel::setUrl(const QUrl &url)
{
    if (m_url == url)
        return;
    m_url = url;
    emit urlChanged();
}

QString ImportSheetModel::fileName() const
{
    return m_url.isLocalFile() ? QFileInfo(m_url.toLocalFile()).fileName() : m_url.fileName();
}

void ImportSheetModel::setTarget(ExportDataset target)
{
    if (target == m_target)
        return;
    m_target = target;
    emit targetChanged();
    // While the file is read there is nothing to classify; the rows will follow the target.
    if (!m_loading)
        reclassify();
}

// Positions follow allExportDatasets(), as targetNames() does: 1 selects the watchlist, while -1
// or 3 is ignored.
void ImportSheetModel::setTargetIndex(int index)
{
    const QList<ExportDataset> all = allExportDatasets();
    if (index >= 0 && index < all.size())
        setTarget(all.at(index));
}

QStringList ImportSheetModel::targetNames() const
{
    QStringList names;
    for (const ExportDataset dataset : allExportDatasets())
        names.append(exportDatasetDisplayName(dataset));
    return names;
}

QString ImportSheetModel::nameColumnTitle() const
{
    return m_target == ExportDataset::ideas ? QStringLiteral("Name") : QStringLiteral("Domain");
}

QString ImportSheetModel::importTitle() const
{
    return QStringLiteral("Import ") + QString::number(m_ready)
        + (m_ready == 1 ? QStringLiteral(" Item") : QStringLiteral(" Items"));
}

void ImportSheetModel::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
    emit countsChanged(); // canImport follows
}

void ImportSheetModel::setError(const QString &error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
    emit countsChanged();
}

void ImportSheetModel::load()
{
    // Without an app the request is only remembered, and setApp() calls load() again; with one,
    // the same assignment clears the flag.
    m_loadWanted = !m_app;
    if (m_loadWanted)
        return;
    beginResetModel();
    m_rows.clear();
    m_ready = m_duplicates = m_invalid = 0;
    endResetModel();
    emit countsChanged();
    // The old error has to go before new rows arrive, because reclassify() returns at once while
    // one is set.
    setError({});
    setLoading(true);

    // Read and parse are pure and may take seconds for a large file: a worker does them, and
    // only the result comes back to this thread.
    const QString path = m_url.isLocalFile() ? m_url.toLocalFile() : m_url.toString();
    const QString extension = ListTransfer::firstDefaultExtension();
    // Must come before m_cancel is replaced below, or the earlier read's token would be lost with
    // that read still running.
    stopReading();
    auto cancel = std::make_shared<ReadCancel>();
    m_cancel = cancel;
    auto promise = std::make_shared<QPromise<Loaded>>();
    QFuture<Loaded> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path, extension, cancel] {
        Loaded loaded;
        ImportParser::ReadResult read = ImportParser::read(path, cancel.get());
        if (read.ok()) {
            loaded.looksLikeDomains = ImportParser::looksLikeDomains(read.table);
            loaded.rows = ImportParser::parse(read.table, extension, cancel.get());
            // A cancel during the parse may leave only part of the rows, so they are dropped and
            // the read counts as cancelled.
            if (cancel->isCancelled()) {
                loaded.rows.clear();
                loaded.failure = FileReadFailure{FileReadError::Cancelled, {}};
            }
        } else {
            loaded.failure = read.failure;
        }
        promise->addResult(std::move(loaded));
        promise->finish();
    });

    if (m_watcher)
        m_watcher->deleteLater();
    m_watcher = new QFutureWatcher<Loaded>(this);
    // Quitting waits for the thread pool's workers: the read must not hold the exit.
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, m_watcher, [cancel] { cancel->cancel(); });
    // Connected before setFuture(), so that a read that ends at once is still noticed. The
    // captured watcher lets a signal from a replaced one be told apart and ignored.
    connect(m_watcher, &QFutureWatcherBase::finished, this, [this, watcher = m_watcher] {
        if (watcher != m_watcher)
            return;
        applyLoaded(watcher->result());
    });
    m_watcher->setFuture(future);
}

// On failure the rows stay empty, as load() left them, and the target is kept. On success the
// guess is the watchlist or ideas; the portfolio has to be chosen through setTarget().
void ImportSheetModel::applyLoaded(const Loaded &result)
{
    if (result.failure) {
        setError(result.failure->error == FileReadError::UnsupportedFormat
                     ? legacyWorkbookMessage
                     : readFailurePrefix + result.failure->description());
        setLoading(false);
        emit loaded();
        return;
    }
    m_rows = result.rows;
    const ExportDataset guessed = result.looksLikeDomains ? ExportDataset::watchlist : ExportDataset::ideas;
    if (guessed != m_target) {
        m_target = guessed;
        emit targetChanged();
    }
    // Cleared without setLoading(), so that countsChanged from reclassify() already finds the
    // loading over and loadingChanged goes out once the counts are right.
    m_loading = false;
    reclassify();
    emit loadingChanged();
    emit loaded();
}

// Works out the rows' statuses for the current target and counts them afresh. Five rows with three
// valid, one duplicate and one invalid give 3, 1 and 1, and importTitle() then reads "Import 3
// Items".
void ImportSheetModel::reclassify()
{
    if (!m_error.isEmpty())
        return;
    AppState *app = m_app.data();
    // Without an app there are no stored keys to compare with.
    const QSet<QString> existing = app && app->context() ? ListTransfer::existingKeys(m_target, *app->context())
                                                         : QSet<QString>();
    beginResetModel();
    ListTransfer::classify(m_rows, m_target, existing);
    endResetModel();
    m_ready = m_duplicates = m_invalid = 0;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        switch (m_rows.status(i).kind) {
        case ImportRow::Status::valid:
            ++m_ready;
            break;
        case ImportRow::Status::duplicate:
            ++m_duplicates;
            break;
        case ImportRow::Status::invalid:
            ++m_invalid;
            break;
        }
    }
    emit countsChanged();
}

// Returns true only when the commit succeeded. A failed commit shows a toast and leaves finished()
// unsent, with the rows kept for another try.
bool ImportSheetModel::importRows()
{
    AppState *app = m_app.data();
    if (!canImport() || !app)
        return false;
    const ListTransfer::CommitResult result = ListTransfer::commitImport(m_rows, m_target, *app);
    if (!result.error.isEmpty()) {
        app->toasts()->showToast(QStringLiteral("Import failed: ") + result.error, QStringLiteral("error"), ToastTint::systemRed);
        return false;
    }
    m_imported = true;
    emit countsChanged();
    app->toasts()->showToast(QStringLiteral("Imported ") + QString::number(result.created) + QStringLiteral(" into ")
                       + exportDatasetDisplayName(m_target),
                   QStringLiteral("import"), ToastTint::systemGreen);
    switch (m_target) {
    case ExportDataset::ideas:
        app->navigation()->setSection(SidebarSection::ideas);
        break;
    case ExportDataset::watchlist:
        app->navigation()->setSection(SidebarSection::watchlist);
        break;
    case ExportDataset::portfolio:
        app->navigation()->setSection(SidebarSection::portfolio);
        break;
    }
    emit finished();
    return true;
}

// Ends with the same finished() as a successful import. The read is stopped first, so that no late
// result changes the model afterwards.
void ImportSheetModel::cancel()
{
    stopReading();
    emit finished();
}
