/*
 * Derives the capture screen's texts from a CaptureModel and passes its rows on for saving.
 * pillText, pillTone and waitingText are worked out on each read, and stateChanged tells QML to
 * read them again. The extension list is cached instead and reread when its setting changes. Both
 * collaborators are held as guarded pointers and may be null, which turns the saves into no-ops.
 */
#include "capture/CaptureScreenModel.h"

#include "capture/CaptureModel.h"
#include "DomainName.h"
#include "common/EntryOperations.h"
#include "Settings.h"

CaptureScreenModel::CaptureScreenModel(QObject *parent)
    : QObject(parent)
{
    readExtensions();
    connect(Settings::instance(), &Settings::changed, this, [this](const QString &key) {
        if (key == SettingsKey::defaultExtensions)
            readExtensions();
    });
}

void CaptureScreenModel::setCapture(CaptureModel *capture)
{
    if (capture == m_capture)
        return;
    // Without this the former model would go on raising stateChanged here.
    if (m_capture)
        disconnect(m_capture, nullptr, this, nullptr);
    m_capture = capture;
    if (m_capture) {
        connect(m_capture, &CaptureModel::isCheckingChanged, this, &CaptureScreenModel::stateChanged);
        connect(m_capture, &CaptureModel::availableCountChanged, this, &CaptureScreenModel::stateChanged);
        connect(m_capture, &CaptureModel::isCheckingSuggestionsChanged, this, &CaptureScreenModel::stateChanged);
        // The row count is part of the pill text, so a change in it must also refresh the pill.
        connect(m_capture->results(), &LookupListModel::countChanged, this, &CaptureScreenModel::stateChanged);
    }
    emit captureChanged();
    emit stateChanged();
}

void CaptureScreenModel::setOperations(EntryOperations *operations)
{
    if (operations == m_operations)
        return;
    m_operations = operations;
    emit operationsChanged();
}

void CaptureScreenModel::readExtensions()
{
    const QStringList chips = DomainName::parseExtensionList(Settings::instance()->string(SettingsKey::defaultExtensions));
    // Compares the parsed lists, so a setting rewritten with the same extensions emits nothing.
    if (chips == m_extensionChips)
        return;
    m_extensionChips = chips;
    emit extensionChipsChanged();
}

QString CaptureScreenModel::pillText() const
{
    if (!m_capture)
        return {};
    const int rows = m_capture->results()->count();
    // The number covers all rows, answered or not: five rows with one pending read "Checking 5
    // extensions", and later perhaps "2 of 5 available".
    if (m_capture->isChecking())
        return QStringLiteral("Checking %1 extensions").arg(rows);
    return QStringLiteral("%1 of %2 available").arg(m_capture->availableCount()).arg(rows);
}

QString CaptureScreenModel::pillTone() const
{
    if (!m_capture || m_capture->isChecking() || m_capture->availableCount() < 1)
        return QStringLiteral("neutral");
    return QStringLiteral("green");
}

QString CaptureScreenModel::waitingText() const
{
    // The first stage counts too, since the alternatives are looked up after it.
    if (m_capture && (m_capture->isCheckingSuggestions() || m_capture->isChecking()))
        return QStringLiteral("Looking for close alternatives\u2026");
    return QStringLiteral("No available variations found.");
}

QString CaptureScreenModel::captureMenuLabel(const QString &domain)
{
    return QStringLiteral("Capture ") + DomainName::displayText(DomainName::label(domain));
}

void CaptureScreenModel::saveResults()
{
    if (!m_capture || !m_operations || m_capture->results()->isEmpty())
        return;
    // Every row goes along, even one still being checked.
    const QList<DomainLookup> rows = m_capture->results()->rows();
    m_operations->saveIdea(rows.first().domain, QString(), {}, QList<Project *>{}, rows, false);
}

void CaptureScreenModel::saveSuggestion(int row)
{
    // The row number comes from the caller and is held against the list as it is now.
    if (!m_capture || !m_operations || row < 0 || row >= m_capture->suggestions()->count())
        return;
    const DomainLookup lookup = m_capture->suggestions()->at(row);
    m_operations->saveIdea(lookup.domain, QString(), {}, QList<Project *>{}, {lookup}, false);
}

void CaptureScreenModel::clearRecent()
{
    if (m_capture)
        m_capture->setRecent({});
}
