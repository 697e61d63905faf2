/*
 * Turns menu choices into calls on the application state's parts, the updater and a replaceable
 * data transfer. The Go and Export menus are lists of items that carry an index; running an item
 * rebuilds the underlying list and looks the index up, so building and running must keep the same
 * order. Import and export go through one accessor that falls back to a transfer that does
 * nothing. The update check depends on an updater that may be absent.
 */
#include "AppCommands.h"

#include "AppState.h"
#include "Updater.h"

#include <QCoreApplication>

namespace {
// Until the import and export code is in place, its commands do nothing rather than fail.
class NoDataTransfer final : public DataTransfer
{
public:
    void exportDataset(ExportDataset, bool) override {}
    void exportAllWorkbook() override {}
    void presentImportPanel() override {}
};

struct ExportItem
{
    ExportDataset dataset;
    bool asWorkbook;
};

// Both exportItems() and runExportItem() number their entries by this order. Each dataset takes
// two places, CSV first: the one at position 2 has index 4 as CSV and 5 as Excel.
QList<ExportItem> exportItemList()
{
    QList<ExportItem> items;
    for (ExportDataset dataset : allExportDatasets()) {
        items.append({dataset, false});
        items.append({dataset, true});
    }
    return items;
}
} // namespace

const QString AppCommands::copyrightText = QStringLiteral("Copyright \u00A9 2026 Quillomere");
const QString AppCommands::aboutCreditsText = QStringLiteral(
    "A modern domain management and discovery app for organizing domain ideas, researching availability, "
    "monitoring domains, and discovering curated Drops of premium, launch-ready domain opportunities.");

AppCommands::AppCommands(AppState *state, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_noTransfer(std::make_unique<NoDataTransfer>())
{
    // Commands dereference the state without a null check, and the assertion is active only in
    // debug builds.
    Q_ASSERT(state);
}

AppCommands::~AppCommands() = default;

void AppCommands::setUpdater(Updater *updater)
{
    if (updater == m_updater.data())
        return;
    // Read before the swap, so that the signal goes out only if the answer really differs:
    // replacing one ready updater with another emits nothing.
    const bool could = canCheckForUpdates();
    // Without this the replaced updater would go on announcing changes through this object.
    disconnect(m_updaterConnection);
    m_updater = updater;
    if (updater)
        m_updaterConnection = connect(updater, &Updater::canCheckForUpdatesChanged, this,
                                      &AppCommands::canCheckForUpdatesChanged);
    if (could != canCheckForUpdates())
        emit canCheckForUpdatesChanged();
}

void AppCommands::setDataTransfer(DataTransfer *transfer)
{
    m_transfer = transfer;
}

DataTransfer &AppCommands::transfer()
{
    return m_transfer ? *m_transfer : *m_noTransfer;
}

bool AppCommands::canCheckForUpdates() const
{
    return m_updater && m_updater->canCheckForUpdates();
}

QVariantList AppCommands::goItems() const
{
    QVariantList items;
    const QList<SidebarSection> sections = allSidebarSections();
    for (int i = 0; i < sections.size(); ++i) {
        // The shortcut counts from one but the index from zero: the first section gets Ctrl+1 and
        // index 0.
        items.append(QVariant::fromValue(
            MenuCommand{sidebarSectionTitle(sections[i]), QStringLiteral("Ctrl+") + QString::number(i + 1),
                        MenuCommandKind::entry, i}));
    }
    return items;
}

QVariantList AppCommands::exportItems() const
{
    QVariantList items;
    const QList<ExportItem> list = exportItemList();
    for (int i = 0; i < list.size(); ++i) {
        const QString suffix = list[i].asWorkbook ? QStringLiteral(" as Excel\u2026") : QStringLiteral(" as CSV\u2026");
        items.append(QVariant::fromValue(MenuCommand{exportDatasetDisplayName(list[i].dataset) + suffix, {},
                                                     MenuCommandKind::entry, i}));
    }
    // The divider's -1 matches no branch of runExportItem(). It is not counted either, so the
    // entry after it takes the list's size as its index, 6 when there are three datasets.
    items.append(QVariant::fromValue(MenuCommand{{}, {}, MenuCommandKind::divider, -1}));
    items.append(QVariant::fromValue(
        MenuCommand{QStringLiteral("Everything as Excel Workbook\u2026"), {}, MenuCommandKind::everything, int(list.size())}));
    return items;
}

QString AppCommands::versionText() const
{
    return Updater::versionText();
}

void AppCommands::showAboutPanel()
{
    emit aboutPanelRequested();
    m_state->windows()->activateApplication();
}

void AppCommands::checkForUpdates()
{
    // Checked here too, since a call can arrive without the menu item; it also guards the pointer
    // against null.
    if (canCheckForUpdates())
        m_updater->checkNow();
}

void AppCommands::newIdea()
{
    m_state->showQuickCapturePanel();
}

void AppCommands::presentImportPanel()
{
    transfer().presentImportPanel();
}

void AppCommands::exportDataset(ExportDataset dataset, bool asWorkbook)
{
    transfer().exportDataset(dataset, asWorkbook);
}

void AppCommands::exportAllWorkbook()
{
    transfer().exportAllWorkbook();
}

void AppCommands::runExportItem(int index)
{
    const QList<ExportItem> list = exportItemList();
    // Indexes below zero or above the list's size are ignored; the size itself means everything.
    if (index >= 0 && index < list.size())
        exportDataset(list[index].dataset, list[index].asWorkbook);
    else if (index == list.size())
        exportAllWorkbook();
}

void AppCommands::showWelcome()
{
    m_state->navigation()->openWindow(QStringLiteral("welcome"));
}

void AppCommands::goToSection(SidebarSection section)
{
    // Also for the ideas section: a collection filter ends.
    m_state->navigation()->selectSection(section);
    m_state->navigation()->showMainWindow();
}

void AppCommands::runGoItem(int index)
{
    const QList<SidebarSection> sections = allSidebarSections();
    if (index >= 0 && index < sections.size())
        goToSection(sections[index]);
}

void AppCommands::captureADomain()
{
    goToSection(SidebarSection::capture);
    // The focus request comes last, after the section is selected and the main window asked for.
    m_state->navigation()->requestCaptureFocus();
}

void AppCommands::refreshEverything()
{
    m_state->operations()->refreshEverything();
}
