/*
 * Handles one quick-capture card: a typed name becomes a candidate domain, is previewed under
 * several extensions and saved. setName leads through schedulePreview to runPreview after a pause,
 * and the answers arrive in takePreview. cancelPreview ends both the pause and the running
 * lookups, and discardCard and save call it before they change the rows. The generation number
 * marks which preview may still write.
 */
#include "capture/QuickCaptureModel.h"

#include "common/DomainInput.h"
#include "DomainLookupService.h"
#include "DomainName.h"
#include "common/EntryOperations.h"
#include "LookupStream.h"
#include "Settings.h"

QuickCaptureModel::QuickCaptureModel(DomainLookupService *service, EntryOperations *operations,
                                     Scheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_operations(operations)
    , m_scheduler(scheduler)
    , m_preview(new LookupListModel(this))
{
    connect(m_preview, &LookupListModel::rowsChanged, this, &QuickCaptureModel::updatePreviewing);
}

QuickCaptureModel::~QuickCaptureModel()
{
    m_closeCall.reset();
    cancelPreview();
}

void QuickCaptureModel::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
    // Any edit takes back the message about the previous text, even if the candidate stays the
    // same.
    setRefusal(QString());
    // The shared rule: a full domain, or the label under the first default extension; nothing
    // for a name that has no valid label. A name in another script gives its A-label.
    const QString candidate = DomainInput::domainFromText(name).value_or(QString());
    // Edits that lead to the same candidate leave a waiting or running preview undisturbed.
    if (candidate == m_candidate)
        return;
    m_candidate = candidate;
    emit candidateChanged();
    schedulePreview();
}

void QuickCaptureModel::schedulePreview()
{
    cancelPreview();
    const auto parts = m_candidate.isEmpty() ? std::nullopt : DomainName::split(m_candidate);
    if (!parts) {
        m_preview->setRows({});
        return;
    }
    const QString candidate = m_candidate;
    const QString label = parts->label;
    const QString extension = parts->extension;
    m_previewCall = m_scheduler.after(previewDelay, [this, candidate, label, extension] {
        runPreview(candidate, label, extension);
    });
}

void QuickCaptureModel::runPreview(const QString &candidate, const QString &label, const QString &extension)
{
    QStringList domains{candidate};
    const QStringList extensions = defaultExtensions();
    for (const QString &other : extensions) {
        // The candidate is already first, so its extension is skipped: shop.io with defaults com,
        // io, net gives shop.io, shop.com, shop.net.
        if (other != extension)
            domains.append(label + QLatin1Char('.') + other);
    }
    QList<DomainLookup> placeholders;
    for (const QString &domain : std::as_const(domains))
        placeholders.append(DomainLookup::pending(domain));
    m_preview->setRows(placeholders);
    if (!m_service)
        return;
    m_stream = m_service->lookups(domains, previewWidth, false);
    // A fresh number, as cancelPreview also advances the counter; callbacks holding an older one
    // are ignored.
    const quint64 generation = ++m_generation;
    connect(m_stream.get(), &LookupStream::resultAvailable, this, [this, generation] { takePreview(generation); });
    connect(m_stream.get(), &LookupStream::finished, this, [this, generation] {
        takePreview(generation);
        // Handlers run during takePreview may have started another preview, which must not be
        // cancelled here.
        if (generation == m_generation)
            cancelPreview();
    });
}

void QuickCaptureModel::takePreview(quint64 generation)
{
    if (generation != m_generation || !m_stream)
        return;
    const QList<DomainLookup> results = m_stream->takeAvailable();
    for (const DomainLookup &result : results)
        m_preview->replace(result); // a result without an entry is dropped
}

void QuickCaptureModel::cancelPreview()
{
    m_previewCall.reset();
    // Advanced even without a stream, so every number handed out before is now out of date.
    ++m_generation;
    if (!m_stream)
        return;
    disconnect(m_stream.get(), nullptr, this, nullptr);
    // Stops the lookups still running; the stream may be the sender of the signal being
    // handled, so it goes on the next turn of the event loop.
    m_stream->cancel();
    m_stream.release()->deleteLater();
}

void QuickCaptureModel::startCard()
{
    // The old card is emptied before cardChanged, so its listeners meet a blank one.
    discardCard();
    ++m_card;
    emit cardChanged();
}

void QuickCaptureModel::discardCard()
{
    // A close left over from a saved card would otherwise shut the next one.
    m_closeCall.reset();
    cancelPreview();
    if (!m_name.isEmpty()) {
        // Cleared directly and not through setName, which would go on to derive a candidate from
        // the empty text.
        m_name.clear();
        emit nameChanged();
    }
    if (!m_candidate.isEmpty()) {
        m_candidate.clear();
        emit candidateChanged();
    }
    m_preview->setRows({});
    setSaved(false);
    setRefusal(QString());
}

void QuickCaptureModel::save()
{
    // m_saved makes a second save of the same card do nothing until discardCard clears it.
    if (m_candidate.isEmpty() || m_saved)
        return;
    // Stopped first so that no answer changes the rows while they are filtered. With four rows and
    // one pending, three are kept and passed to saveIdea.
    cancelPreview();
    QList<DomainLookup> finished;
    for (const DomainLookup &entry : m_preview->rows()) {
        if (entry.availability != Availability::checking)
            finished.append(entry);
    }
    // Entries still spinning were stopped with the preview; the chips show what was passed.
    m_preview->setRows(finished);
    Idea *idea = m_operations ? m_operations->saveIdea(m_name, QString(), {}, QList<Project *>{}, finished, true)
                              : nullptr;
    // A null m_operations ends here too. The card stays unsaved, so save can be called again. The
    // name is parsed once more to choose the message: one that gives a domain was refused by the
    // save, any other is reported as unusable.
    if (!idea) {
        setRefusal(DomainInput::domainFromText(m_name)
                       ? QStringLiteral("Couldn\u2019t save ") + DomainName::displayText(m_candidate)
                       : QStringLiteral("\u201C") + m_name.trimmed() + QStringLiteral("\u201D isn't a usable domain"));
        return;
    }
    setSaved(true);
    // Belongs to this card: a new card or hiding the panel cancels it.
    m_closeCall = m_scheduler.after(closeDelay, [this] { emit closeRequested(); });
}

void QuickCaptureModel::setSaved(bool saved)
{
    if (saved == m_saved)
        return;
    m_saved = saved;
    emit savedChanged();
}

void QuickCaptureModel::setRefusal(const QString &refusal)
{
    if (refusal == m_refusal)
        return;
    m_refusal = refusal;
    emit refusalChanged();
}

void QuickCaptureModel::updatePreviewing()
{
    // No rows means no preview, so emptying the list also lowers the flag.
    bool checking = false;
    for (const DomainLookup &entry : m_preview->rows())
        checking = checking || entry.availability == Availability::checking;
    if (checking == m_isPreviewing)
        return;
    m_isPreviewing = checking;
    emit isPreviewingChanged();
}

QString QuickCaptureModel::chipText(const QString &domain)
{
    const auto parts = DomainName::split(DomainName::displayText(domain));
    // Splits the display form, so the extension appears as displayText writes it: shop.io gives
    // .io, and text that cannot be split gives a lone dot.
    return parts ? QStringLiteral(".") + parts->extension : QStringLiteral(".");
}

QString QuickCaptureModel::chipTone(const QString &availability)
{
    const auto value = availabilityFromText(availability);
    // Text that names no availability is treated as an error and shares "neutral" with a pending
    // check.
    switch (value.value_or(Availability::error)) {
    case Availability::available:
        return QStringLiteral("green");
    case Availability::registered:
        return QStringLiteral("orange");
    case Availability::unavailable:
        return QStringLiteral("amber");
    case Availability::error:
    case Availability::checking:
        break;
    }
    return QStringLiteral("neutral");
}

QString QuickCaptureModel::chipToolTip(const QString &domain, const QString &availability)
{
    QString status;
    switch (availabilityFromText(availability).value_or(Availability::error)) {
    case Availability::available:
        status = QStringLiteral("Available");
        break;
    case Availability::registered:
        status = QStringLiteral("Taken");
        break;
    case Availability::unavailable:
        status = QStringLiteral("Unavailable");
        break;
    case Availability::error:
        status = QStringLiteral("Unable to check");
        break;
    case Availability::checking:
        status = QStringLiteral("Checking\u2026");
        break;
    }
    return domain + QStringLiteral(" \u00B7 ") + status;
}

QPointF QuickCaptureModel::placement(const QRectF &available, const QSizeF &card)
{
    // The card's height plays no part: for a 1920 by 1080 area at the origin, a 600-wide card
    // lands at x 660, y 194.4.
    return {available.center().x() - card.width() * 0.5, available.top() + available.height() * 0.18};
}
