/*
 * Builds the stored lists into CSV or XLSX files, and turns the ready rows of an import into
 * stored items. On the way out, exportRows fetches a list as a table of text cells, exportBytes or
 * exportAllBytes encodes it, and saveExport writes the file and shows the toast. An empty optional
 * carries a failure through the building steps, with its reason in the error string. On the way
 * in, existingKeys and classify mark the rows against the target list; commitImport creates items
 * only from rows marked valid, so classification has to come first and for the same target.
 */
#include "transfer/ListTransfer.h"

#include "AppState.h"
#include "CSVWriter.h"
#include "Clock.h"
#include "Idea.h"
#include "ModelContext.h"
#include "Monitor.h"
#include "common/Navigation.h"
#include "common/Presentation.h"
#include "common/Toasts.h"
#include "OwnedDomain.h"
#include "Settings.h"
#include "Store.h"
#include "WatchedDomain.h"
#include "XLSXWriter.h"

#include <QCollator>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QTimeZone>

#include <algorithm>

#include <sqlite3.h>

namespace ListTransfer {

namespace {

// Joins extensions, nameservers and statuses, while tags and the per-domain lookup words take the
// semicolon below: the tags a and b become "a; b".
const QString listSeparator = QStringLiteral(", ");
const QString tagSeparator = QStringLiteral("; ");

// The models hold a plain QDateTime in which an invalid value means no date; this turns it into
// the empty optional, and so into an empty cell.
QString day(const QDateTime &date)
{
    return exportDayString(date.isValid() ? std::optional(date) : std::nullopt);
}

// The order a file browser shows names in: letter case ignored, digit runs by value.
template<typename T>
void sortByDomain(QList<T *> &items)
{
    // The C locale's collator compares code points and ignores the options; the root order of
    // the Unicode collation stands in for it.
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator(locale);
    // Compares digit runs as numbers, so shop2.com comes before shop10.com.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, so domains the collator holds equal, such as two that differ only in letter case,
    // keep the order they were fetched in.
    std::stable_sort(items.begin(), items.end(),
                     [&collator](const T *a, const T *b) { return collator.compare(a->domain(), b->domain()) < 0; });
}

// The cells match the header in exportRows by position alone, here and in the two row functions
// below. A column added, moved or removed in one place needs the same change in the other.
QStringList ideaRow(const Idea &idea)
{
    // One entry per lookup, as in "quill.com: Taken; quill.net: Available"; an idea without
    // lookups gets an empty cell.
    QStringList status;
    for (const DomainLookup &lookup : idea.allLookups())
        status.append(lookup.domain + QStringLiteral(": ") + availabilityWord(lookup.availability));
    return {
        idea.name(),
        idea.notes(),
        idea.tags().join(tagSeparator),
        idea.usesCustomExtensions() ? idea.customExtensions().join(listSeparator) : QString(),
        yesNo(idea.isFavorite()),
        yesNo(idea.isArchived()),
        day(idea.createdAt()),
        status.join(tagSeparator),
    };
}

QStringList watchedRow(const WatchedDomain &item)
{
    const std::optional<DomainLookup> lookup = item.lookup();
    // Has three outcomes: Yes, No, or an empty cell when no answer is held, so that an unknown
    // result is not exported as No.
    const std::optional<bool> resolves = item.dnsResolves();
    return {
        item.domain(),
        Presentation::stage(item.stageRaw(), false).label,
        lookup ? availabilityWord(lookup->availability) : QString(),
        lookup ? exportDayString(lookup->expiresAt) : QString(),
        lookup ? lookup->registrar.value_or(QString()) : QString(),
        day(item.estimatedAvailableAt()),
        item.dnsNameservers().join(listSeparator),
        resolves ? yesNo(*resolves) : QString(),
        day(item.lastCheckedAt()),
    };
}

QStringList ownedRow(const OwnedDomain &item)
{
    const std::optional<HealthSnapshot> snapshot = item.snapshot();
    QString health;
    std::optional<QDateTime> sslExpires;
    if (snapshot) {
        // A score of 4 out of 5 gives the cell "4/5". Without a snapshot both this cell and the
        // certificate's expiry stay empty, which differs from a score of 0.
        const auto [good, all] = snapshot->score();
        health = QString::number(good) + u'/' + QString::number(all);
        if (snapshot->ssl)
            sslExpires = snapshot->ssl->expiresAt;
    }
    return {
        item.domain(),
        item.registrar(),
        day(item.registeredAt()),
        day(item.renewalDate()),
        costText(item.renewalCost()),
        yesNo(item.autoRenew()),
        item.nameservers().join(listSeparator),
        exportDayString(sslExpires),
        health,
        item.statuses().join(listSeparator),
        item.tags().join(tagSeparator),
        item.notes(),
    };
}

// Every item of a list, or nothing when the store cannot be read to the end: a list cut short
// must not pass for the whole list in a file.
template<typename T>
std::optional<QList<T *>> fetchAll(ModelContext &context, const FetchDescriptor &descriptor, QString *error)
{
    std::optional<QList<T *>> items = context.tryFetch<T>(descriptor);
    // A fixed sentence stands in for an empty store message, so a failed fetch leaves some text in
    // `error` whenever the caller passed one.
    if (!items && error) {
        *error = context.lastError();
        if (error->isEmpty())
            *error = QStringLiteral("The store could not be read.");
    }
    return items;
}

// The coroutine goes on after commitImport has returned, so it takes its parameters by value: they
// are copied into its frame, where references would dangle. The QPointers turn null when their
// objects are destroyed during a check.
QCoro::Task<> checkOneByOne(QPointer<Monitor> monitor, QList<QPointer<PersistentModel>> items)
{
    for (const QPointer<PersistentModel> &item : items) {
        // Each check is awaited before the next; anything may have gone in the meantime.
        if (!monitor)
            co_return;
        // A QPointer notices only a destroyed object; isDeleted covers an item that is still in
        // memory but marked as deleted. Either case skips this one item, whereas a missing monitor
        // ends the whole run.
        if (!item || item->isDeleted())
            continue;
        if (auto *idea = qobject_cast<Idea *>(item.data()))
            co_await monitor->checkIdea(idea);
        else if (auto *watched = qobject_cast<WatchedDomain *>(item.data()))
            co_await monitor->checkWatched(watched);
        else if (auto *owned = qobject_cast<OwnedDomain *>(item.data()))
            co_await monitor->checkOwned(owned);
    }
}

} // namespace

QString exportDayString(const std::optional<QDateTime> &date)
{
    if (!date || !date->isValid())
        return {};
    // The conversion has to come before the date is taken: 23:30 UTC on 1 March is already 2 March
    // for a user at UTC+1, and the cell must show the latter.
    return date->toTimeZone(Clock::timeZone()).date().toString(Qt::ISODate);
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString availabilityWord(Availability availability)
{
    switch (availability) {
    case Availability::available:
        return QStringLiteral("Available");
    case Availability::registered:
        return QStringLiteral("Taken");
    case Availability::unavailable:
        return QStringLiteral("Unavailable");
    case Availability::error:
        return QStringLiteral("Unable to check");
    case Availability::checking:
        return QStringLiteral("Checking\u2026");
    }
    // Reached only by a value that has no case above; the cell is then empty.
    return {};
}

QString costText(double cost)
{
    // Zero is also what commitImport stores for a row without a cost, so it exports as an empty
    // cell, not "0.00". A tiny positive cost such as 0.004 still passes the test and prints as
    // "0.00".
    return cost > 0 ? QString::number(cost, 'f', 2) : QString();
}

std::optional<Table> exportRows(ExportDataset dataset, ModelContext &context, QString *error)
{
    Table table;
    switch (dataset) {
    case ExportDataset::ideas: {
        // The header goes in before the fetch, so an empty list still exports as a table of one
        // row. A failed fetch drops the header along with the table.
        table.append({"Name", "Description", "Tags", "Extensions", "Favorite", "Archived", "Created", "Status"});
        FetchDescriptor oldestFirst;
        oldestFirst.sortBy = {SortDescriptor{"createdAt"}};
        const auto ideas = fetchAll<Idea>(context, oldestFirst, error);
        if (!ideas)
            return std::nullopt;
        for (const Idea *idea : *ideas)
            table.append(ideaRow(*idea));
        break;
    }
    case ExportDataset::watchlist: {
        table.append({"Domain", "Stage", "Availability", "Expires", "Registrar", "Estimated Available", "Nameservers",
                      "Resolves", "Last Checked"});
        // Fetched without a sort order, because sortByDomain below sets the order with the
        // collator.
        auto items = fetchAll<WatchedDomain>(context, {}, error);
        if (!items)
            return std::nullopt;
        sortByDomain(*items);
        // The const view keeps the loop from detaching the list, which could otherwise copy it.
        for (const WatchedDomain *item : std::as_const(*items))
            table.append(watchedRow(*item));
        break;
    }
    case ExportDataset::portfolio: {
        table.append({"Domain", "Registrar", "Registered", "Renewal Date", "Renewal Cost", "Auto Renew", "Nameservers",
                      "SSL Expires", "Health", "Status", "Tags", "Notes"});
        auto items = fetchAll<OwnedDomain>(context, {}, error);
        if (!items)
            return std::nullopt;
        sortByDomain(*items);
        for (const OwnedDomain *item : std::as_const(*items))
            table.append(ownedRow(*item));
        break;
    }
    }
    return table;
}

namespace {
// The one reason given when XLSXWriter::write returns nothing, since its result carries no text of
// its own.
const QString tooLarge = QStringLiteral("The workbook is too large to write.");
}

std::optional<QByteArray> exportBytes(ExportDataset dataset, bool asWorkbook, ModelContext &context, QString *error)
{
    std::optional<Table> table = exportRows(dataset, context, error);
    // fetchAll has already filled `error`, so it is passed on untouched.
    if (!table)
        return std::nullopt;
    if (!asWorkbook)
        return CSVWriter::utf8(*table);
    // The table is moved into the sheet and must not be read after this.
    std::optional<QByteArray> bytes = XLSXWriter::write({Sheet{exportDatasetDisplayName(dataset), std::move(*table)}});
    if (!bytes && error)
        *error = tooLarge;
    return bytes;
}

std::optional<QByteArray> exportAllBytes(ModelContext &context, QString *error)
{
    QList<Sheet> sheets;
    for (const ExportDataset dataset : allExportDatasets()) {
        std::optional<Table> table = exportRows(dataset, context, error);
        // One unreadable list fails the whole workbook, so a file never lacks a sheet without
        // notice.
        if (!table)
            return std::nullopt;
        sheets.append(Sheet{exportDatasetDisplayName(dataset), std::move(*table)});
    }
    std::optional<QByteArray> bytes = XLSXWriter::write(sheets);
    if (!bytes && error)
        *error = tooLarge;
    return bytes;
}

std::optional<QString> writeAtomically(const QByteArray &bytes, const QString &path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // A short count is a failure just like -1, as either would leave a truncated file.
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return reason;
    }
    // Only the commit puts the temporary file in place of `path`; a QSaveFile destroyed without it
    // discards what was written.
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

void saveExport(const QByteArray &bytes, const QString &path, AppState &app)
{
    // The optional holds the reason for a failure, so having a value means the file was not
    // written.
    if (const auto failure = writeAtomically(bytes, path)) {
        app.toasts()->showToast(QStringLiteral("Export failed: ") + *failure, QStringLiteral("error"), ToastTint::systemRed);
        return;
    }
    app.toasts()->showToast(QStringLiteral("Exported ") + QFileInfo(path).fileName(), QStringLiteral("export"),
                  ToastTint::systemGreen);
}

namespace {
void saveOrReport(const std::optional<QByteArray> &bytes, const QString &error, const QString &path, AppState &app)
{
    // The bytes are complete before `path` is opened, so a failed build leaves a file already
    // there untouched.
    if (!bytes) {
        app.toasts()->showToast(QStringLiteral("Export failed: ") + error, QStringLiteral("error"), ToastTint::systemRed);
        return;
    }
    saveExport(*bytes, path, app);
}
} // namespace

void exportDatasetTo(ExportDataset dataset, bool asWorkbook, const QString &path, AppState &app)
{
    QString error;
    const auto bytes = exportBytes(dataset, asWorkbook, *app.context(), &error);
    saveOrReport(bytes, error, path, app);
}

void exportAllTo(const QString &path, AppState &app)
{
    QString error;
    const auto bytes = exportAllBytes(*app.context(), &error);
    saveOrReport(bytes, error, path, app);
}

QSet<QString> existingKeys(ExportDataset target, ModelContext &context)
{
    QSet<QString> keys;
    switch (target) {
    case ExportDataset::ideas: {
        // Read once before the loop, so that every stored name is keyed with the same extension.
        const QString extension = firstDefaultExtension();
        for (const Idea *idea : context.fetch<Idea>())
            keys.insert(ImportParser::storedIdeaKey(idea->name(), extension));
        break;
    }
    // For the two domain lists the stored domain is the key as it stands, with no further
    // normalising here.
    case ExportDataset::watchlist:
        for (const WatchedDomain *item : context.fetch<WatchedDomain>())
            keys.insert(item->domain());
        break;
    case ExportDataset::portfolio:
        for (const OwnedDomain *item : context.fetch<OwnedDomain>())
            keys.insert(item->domain());
        break;
    }
    return keys;
}

void classify(ImportRows &rows, ExportDataset target, const QSet<QString> &existingKeys)
{
    // Ideas are compared by their own kind of key and both other lists by domain, so
    // `existingKeys` must have been collected for this same target.
    ImportParser::classify(rows, target == ExportDataset::ideas ? ImportParser::KeyKind::idea : ImportParser::KeyKind::domain,
                           exportDatasetDisplayName(target), existingKeys);
}

QString exportFileName(ExportDataset dataset, bool asWorkbook)
{
    return QStringLiteral("Quillomere ") + exportDatasetDisplayName(dataset)
        + (asWorkbook ? QStringLiteral(".xlsx") : QStringLiteral(".csv"));
}

QString exportAllFileName()
{
    // A workbook, since a CSV file has no sheets to keep the lists apart.
    return QStringLiteral("Quillomere Export.xlsx");
}

QString firstDefaultExtension()
{
    const QStringList extensions = defaultExtensions();
    // The fallback also keeps first() from being called on an empty list.
    return extensions.isEmpty() ? QStringLiteral("com") : extensions.first();
}

CommitResult commitImport(const ImportRows &rows, ExportDataset target, AppState &app)
{
    ModelContext &context = *app.context();
    QList<PersistentModel *> created;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.status(i).kind != ImportRow::Status::valid)
            continue;
        const ImportRow row = rows.at(i);
        PersistentModel *item = nullptr;
        switch (target) {
        case ExportDataset::ideas: {
            // A row that names no extensions passes nullopt rather than an empty list, which keeps
            // "none given" apart from a custom list.
            auto *idea = new Idea(row.value, row.notes, row.tags,
                                  row.extensions.isEmpty() ? std::nullopt : std::optional(row.extensions));
            idea->setIsFavorite(row.favorite);
            idea->setIsArchived(row.archived);
            item = idea;
            break;
        }
        case ExportDataset::watchlist:
            // Only the domain is carried over; the row's other cells have no use in this list.
            item = new WatchedDomain(row.value);
            break;
        case ExportDataset::portfolio: {
            auto *owned = new OwnedDomain(row.value);
            owned->setRegistrar(row.registrar);
            // Missing cells become the model's own forms of "none", a cost of 0 and invalid dates,
            // which the export writes as empty cells again.
            owned->setRenewalCost(row.renewalCost.value_or(0));
            owned->setRenewalDate(row.renewalDate.value_or(QDateTime()));
            owned->setRegisteredAt(row.registeredAt.value_or(QDateTime()));
            // A file without the column keeps the new entry's automatic renewal on.
            if (row.autoRenew)
                owned->setAutoRenew(*row.autoRenew);
            owned->setNotes(row.notes);
            owned->setTags(row.tags);
            item = owned;
            break;
        }
        }
        // Inserting only makes the item pending; the single save below stores them all. `created`
        // remembers them for the undo and for the checks.
        context.insert(item);
        created.append(item);
    }
    // Gives a count of 0 with an empty error, so a caller must look at the count to learn that
    // nothing was imported.
    if (created.isEmpty())
        return {};

    if (!context.save()) {
        // Nothing of the import stays pending for a later save to write half of.
        const QString reason = context.lastError().isEmpty() ? QStringLiteral("The store refused the changes.")
                                                             : context.lastError();
        // Takes back just the items made here. They are freed later from the event loop, not in
        // the middle of this call.
        for (PersistentModel *item : std::as_const(created)) {
            context.remove(item);
            item->deleteLater();
        }
        return {0, reason};
    }

    if (Monitor *monitor = app.monitor()) {
        QList<QPointer<PersistentModel>> items(created.cbegin(), created.cend());
        // A QCoro task starts at once and keeps running when its handle is dropped, so the result
        // is returned while the checks go on. Without a monitor the items are stored unchecked.
        checkOneByOne(monitor, std::move(items));
    }
    return {int(created.size()), {}};
}

} // namespace ListTransfer
