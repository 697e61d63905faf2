/*
 * Runs domain checks for a typed text in two stages and keeps the rows they fill. setQuery or
 * submit leads to run, which lays out placeholder rows and opens a stream for them; when that
 * finishes, resultsFinished opens a second stream for alternative names under the same Check.
 * Callbacks carry the generation number and look the check up through current, so a replaced or
 * cancelled check finds nothing to write to. Streams are given up through dropStream, which defers
 * their deletion.
 */
#include "capture/CaptureModel.h"

#include "DomainLookupService.h"
#include "DomainName.h"
#include "LookupStream.h"
#include "Settings.h"

// One check in progress. It owns the stream it is reading; the generation tells its results
// apart from those of a check that was replaced.
struct CaptureModel::Check
{
    quint64 generation = 0;
    // Tells whether run has already put the query into the recent searches; if not,
    // resultsFinished does.
    bool record = false;
    QString query;
    QString label;
    QString firstExtension;
    QSet<QString> tried;
    std::unique_ptr<LookupStream> stream;
};

CaptureModel::CaptureModel(DomainLookupService *service, Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_scheduler(scheduler)
    , m_results(new LookupListModel(this))
    , m_suggestions(new LookupListModel(this))
    , m_recent(loadRecent())
{
    connect(m_results, &LookupListModel::rowsChanged, this, &CaptureModel::updateDerived);
}

CaptureModel::~CaptureModel()
{
    m_liveCall.reset();
    if (m_check && m_check->stream)
        dropStream(std::move(m_check->stream));
}

QStringList CaptureModel::loadRecent()
{
    const QVariant stored = Settings::instance()->value(SettingsKey::recentSearches);
    switch (stored.typeId()) {
    case QMetaType::QString:
        // The settings file gives back a one-entry list as a plain text.
        return {stored.toString()};
    case QMetaType::QStringList:
        return stored.toStringList();
    case QMetaType::QVariantList: {
        QStringList texts;
        const QVariantList items = stored.toList();
        for (const QVariant &item : items) {
            // One entry that is not a text voids the whole list.
            if (item.typeId() != QMetaType::QString)
                return {};
            texts.append(item.toString());
        }
        return texts;
    }
    default:
        return {};
    }
}

void CaptureModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    scheduleLiveCheck();
}

bool CaptureModel::isChecking() const
{
    return m_isChecking;
}

int CaptureModel::availableCount() const
{
    return m_availableCount;
}

void CaptureModel::submit()
{
    m_liveCall.reset();
    run(true);
}

void CaptureModel::submit(const QString &text)
{
    // setQuery schedules a live check for the text; submit drops it again, so the text is not run
    // a second time after the delay.
    if (text != m_query)
        setQuery(text);
    submit();
}

void CaptureModel::scheduleLiveCheck()
{
    m_liveCall.reset();
    // Text of spaces only counts as empty and clears the rows without waiting for the delay.
    if (m_query.trimmed().isEmpty()) {
        reset();
        return;
    }
    m_liveCall = m_scheduler.after(m_liveCheckDelay, [this] { run(false); });
}

void CaptureModel::run(bool record)
{
    const QString q = m_query.trimmed();
    QString compact = q;
    compact.remove(QLatin1Char(' '));
    const QString label = DomainName::label(compact);
    // Text without a valid label changes nothing: the earlier rows and a running check stay.
    if (!DomainName::isValidLabel(label))
        return;
    // Comes before the shortcut below, so submitting a text whose rows are already shown still
    // moves it to the front of the recent searches.
    if (record)
        addRecent(q);
    if (q == m_submittedQuery && !m_results->isEmpty())
        return;

    QStringList extensions = defaultExtensions();
    // The text with its inner spaces: "my shop.io" names no domain, so .io is not taken. A name in
    // another script may end in an ideographic full stop ("bücher。de").
    if (const auto full = DomainName::fullDomain(q)) {
        if (const auto parts = DomainName::split(*full)) {
            // Removing before prepending lists the typed extension once and first: with defaults
            // com, io, net, "shop.io" gives io, com, net.
            extensions.removeAll(parts->extension);
            extensions.prepend(parts->extension);
        }
    }
    QStringList domains;
    QList<DomainLookup> placeholders;
    for (const QString &extension : std::as_const(extensions)) {
        const QString domain = label + QLatin1Char('.') + extension;
        domains.append(domain);
        placeholders.append(DomainLookup::pending(domain));
    }

    setLabel(label);
    setSubmittedQuery(q);
    // While the old check is current its answers would be accepted, and one for the same domain
    // would match a new row.
    cancelCheck();
    m_results->setRows(placeholders);
    m_suggestions->setRows({});

    auto check = std::make_unique<Check>();
    check->generation = ++m_generation;
    check->record = record;
    check->query = q;
    check->label = label;
    check->firstExtension = extensions.value(0);
    check->tried = QSet<QString>(domains.cbegin(), domains.cend());
    m_check = std::move(check);
    if (!m_service)
        return;
    m_check->stream = m_service->lookups(domains, resultsWidth, false);
    const quint64 generation = m_check->generation;
    // The callbacks capture the number and not the Check, which may be destroyed by the time they
    // run.
    connect(m_check->stream.get(), &LookupStream::resultAvailable, this, [this, generation] { takeResults(generation); });
    connect(m_check->stream.get(), &LookupStream::finished, this, [this, generation] { resultsFinished(generation); });
}

// Null means the check has ended or been replaced, and callers then stop.
CaptureModel::Check *CaptureModel::current(quint64 generation) const
{
    return m_check && m_check->generation == generation ? m_check.get() : nullptr;
}

void CaptureModel::takeResults(quint64 generation)
{
    Check *check = current(generation);
    if (!check || !check->stream)
        return;
    const QList<DomainLookup> results = check->stream->takeAvailable();
    for (const DomainLookup &result : results)
        m_results->replace(result); // a result whose domain has no row is dropped
}

void CaptureModel::resultsFinished(quint64 generation)
{
    Check *check = current(generation);
    if (!check)
        return;
    // Collects answers still waiting in the stream, which is dropped below.
    takeResults(generation);
    if (!check->record)
        addRecent(check->query);
    dropStream(std::move(check->stream));

    const QStringList alternatives =
        DomainLookupService::suggestions(check->query, check->label, check->firstExtension, check->tried);
    setIsCheckingSuggestions(true);
    if (!m_service)
        return;
    // The Check and its generation carry over, so cancelCheck and current cover this stage as they
    // did the first.
    check->stream = m_service->lookups(alternatives, suggestionsWidth, false);
    connect(check->stream.get(), &LookupStream::resultAvailable, this, [this, generation] { takeSuggestions(generation); });
    connect(check->stream.get(), &LookupStream::finished, this, [this, generation] { suggestionsFinished(generation); });
}

void CaptureModel::takeSuggestions(quint64 generation)
{
    Check *check = current(generation);
    if (!check || !check->stream)
        return;
    const QList<DomainLookup> results = check->stream->takeAvailable();
    for (const DomainLookup &result : results) {
        // Other outcomes are discarded, so this list holds no placeholders.
        if (result.availability == Availability::available)
            m_suggestions->append(result);
    }
}

void CaptureModel::suggestionsFinished(quint64 generation)
{
    if (!current(generation))
        return;
    // The last answers are taken before the flag falls, so a listener to the flag sees the
    // complete list.
    takeSuggestions(generation);
    setIsCheckingSuggestions(false);
    dropStream(std::move(m_check->stream));
    m_check.reset();
}

void CaptureModel::cancelCheck()
{
    if (!m_check)
        return;
    if (m_check->stream)
        dropStream(std::move(m_check->stream));
    m_check.reset();
    // The spinner belonged to the check that was just stopped.
    setIsCheckingSuggestions(false);
}

void CaptureModel::dropStream(std::unique_ptr<LookupStream> stream)
{
    if (!stream)
        return;
    // Disconnecting first keeps anything emitted during cancel from reaching this model.
    disconnect(stream.get(), nullptr, this, nullptr);
    // Stops the lookups still running behind the stream. The stream may be the sender of the
    // signal being handled, so it goes away on the next turn of the event loop.
    stream->cancel();
    stream.release()->deleteLater();
}

// Leaves the query, the label and the recent searches alone. With the submitted text and the rows
// emptied, run checks the same text again instead of taking its shortcut.
void CaptureModel::reset()
{
    cancelCheck();
    setSubmittedQuery(QString());
    m_results->setRows({});
    m_suggestions->setRows({});
    setIsCheckingSuggestions(false);
}

void CaptureModel::clear()
{
    m_liveCall.reset();
    // For a non-empty query this already resets by way of scheduleLiveCheck; the call after it
    // covers a query that was empty before.
    setQuery(QString());
    reset();
}

void CaptureModel::addRecent(const QString &query)
{
    const QString entry = query.toLower();
    // The new entry leads and its older copy is left out: adding "Shop" to a.com, shop gives shop,
    // a.com.
    QStringList recent{entry};
    for (const QString &existing : std::as_const(m_recent)) {
        if (existing != entry)
            recent.append(existing);
    }
    setRecent(recent);
}

void CaptureModel::setRecent(const QStringList &recent)
{
    if (recent != m_recent) {
        m_recent = recent;
        emit recentChanged();
    }
    persistRecent();
}

void CaptureModel::persistRecent()
{
    // The list in memory is not shortened; the stored copy is cut to its first 12 entries.
    Settings::instance()->setValue(SettingsKey::recentSearches, QStringList(m_recent.mid(0, storedRecentCount)));
}

void CaptureModel::setSubmittedQuery(const QString &text)
{
    if (text == m_submittedQuery)
        return;
    m_submittedQuery = text;
    emit submittedQueryChanged();
}

void CaptureModel::setLabel(const QString &label)
{
    if (label == m_label)
        return;
    m_label = label;
    emit labelChanged();
}

void CaptureModel::setIsCheckingSuggestions(bool checking)
{
    if (checking == m_isCheckingSuggestions)
        return;
    m_isCheckingSuggestions = checking;
    emit isCheckingSuggestionsChanged();
}

void CaptureModel::updateDerived()
{
    // Worked out afresh from the rows, so code that replaces or empties them need not keep these
    // values in step.
    bool checking = false;
    int available = 0;
    for (const DomainLookup &row : m_results->rows()) {
        checking = checking || row.availability == Availability::checking;
        if (row.availability == Availability::available)
            ++available;
    }
    if (checking != m_isChecking) {
        m_isChecking = checking;
        emit isCheckingChanged();
    }
    if (available != m_availableCount) {
        m_availableCount = available;
        emit availableCountChanged();
    }
}
