#pragma once

#include "transfer/DataTransfer.h"
#include "common/SidebarSection.h"
#include "Updater.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AppState;

namespace MenuCommandKinds {
Q_NAMESPACE
QML_ELEMENT
// What an item is to the menu that shows it: one command, a divider, or the command over
// everything the others each do one part of (a menu may set it apart). QML names a case with
// both names: MenuCommandKinds.MenuCommandKind.<case>.
enum class MenuCommandKind { entry, divider, everything };
Q_ENUM_NS(MenuCommandKind)
} // namespace MenuCommandKinds
using MenuCommandKinds::MenuCommandKind;

// One item of a command menu, for QML to build the menu from.
struct MenuCommand
{
    Q_GADGET
    QML_VALUE_TYPE(menuCommand)
    Q_PROPERTY(QString title MEMBER title FINAL)
    Q_PROPERTY(QString shortcut MEMBER shortcut FINAL)
    Q_PROPERTY(MenuCommandKinds::MenuCommandKind kind MEMBER kind FINAL)
    Q_PROPERTY(bool isDivider READ isDivider FINAL)
    Q_PROPERTY(int index MEMBER index FINAL)

public:
    QString title;
    QString shortcut; // a QKeySequence text ("Ctrl+1"), or empty
    MenuCommandKind kind = MenuCommandKind::entry;
    int index = -1; // what runGoItem()/runExportItem() takes; -1 for a divider

    bool isDivider() const { return kind == MenuCommandKind::divider; }

    friend bool operator==(const MenuCommand &, const MenuCommand &) = default;
};

// The application's own menu commands: About, the update check, "New Idea…", import and export,
// the welcome window, and the Go menu (sections, "Capture a Domain", "Refresh Everything").
// Each only calls operations of other parts; the menus in QML bind to these.
//
// Main thread only.
class AppCommands : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by AppState")
    // "Check for Updates…" is enabled exactly while this is true.
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    // The Go menu's section items, in sidebar order, with Ctrl+1 to Ctrl+4.
    Q_PROPERTY(QVariantList goItems READ goItems CONSTANT)
    // The Export submenu: six entries, a divider, "Everything as Excel Workbook…" (everything).
    Q_PROPERTY(QVariantList exportItems READ exportItems CONSTANT)
    Q_PROPERTY(QString aboutCredits READ aboutCredits CONSTANT)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    // The About panel's last line.
    Q_PROPERTY(QString copyright READ copyright CONSTANT)

public:
    static const QString aboutCreditsText;
    static const QString copyrightText;

    explicit AppCommands(AppState *state, QObject *parent = nullptr);
    ~AppCommands() override;

    // Null: "Check for Updates…" stays disabled.
    void setUpdater(Updater *updater);
    Updater *updater() const { return m_updater.data(); }
    // Null: the commands reach a transfer that does nothing. The object must outlive its use.
    void setDataTransfer(DataTransfer *transfer);

    bool canCheckForUpdates() const;
    QVariantList goItems() const;
    QVariantList exportItems() const;
    QString aboutCredits() const { return aboutCreditsText; }
    QString versionText() const;
    QString copyright() const { return copyrightText; }

    // "About Quillomere": asks for the About dialog and activates the application.
    Q_INVOKABLE void showAboutPanel();
    // "Check for Updates…"
    Q_INVOKABLE void checkForUpdates();
    // "New Idea…": shows the Quick Capture panel (again, never toggles).
    Q_INVOKABLE void newIdea();
    // "Import…"
    Q_INVOKABLE void presentImportPanel();
    Q_INVOKABLE void exportDataset(ExportDatasets::ExportDataset dataset, bool asWorkbook);
    Q_INVOKABLE void exportAllWorkbook();
    // An item of exportItems by its index.
    Q_INVOKABLE void runExportItem(int index);
    // "Welcome to Quillomere"
    Q_INVOKABLE void showWelcome();
    // A Go section item: that section, no collection, the main window in front.
    Q_INVOKABLE void goToSection(SidebarSections::SidebarSection section);
    // An item of goItems by its index.
    Q_INVOKABLE void runGoItem(int index);
    // "Capture a Domain": the capture section in front, the keyboard in its field.
    Q_INVOKABLE void captureADomain();
    // "Refresh Everything": a forced sweep; returns at once.
    Q_INVOKABLE void refreshEverything();

signals:
    void canCheckForUpdatesChanged();
    void aboutPanelRequested();

private:
    DataTransfer &transfer();

    AppState *m_state;
    QPointer<Updater> m_updater;
    QMetaObject::Connection m_updaterConnection;
    DataTransfer *m_transfer = nullptr;
    std::unique_ptr<DataTransfer> m_noTransfer;
};
