import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillomere.App
import Quillomere.Capture
import Quillomere.Ideas
import Quillomere.Kit
import Quillomere.Portfolio
import Quillomere.Watchlist

// The whole content of the main window: the sidebar and the screen of the current section side
// by side, the toast floating at the bottom, and the collection and import sheets. It decides
// nothing itself: everything it shows is read from AppState.
//
// The screen is made anew when the section changes, so its search, filter, sort and sheets
// start from their initial values; choosing the section already shown keeps it.
Item {
    id: root

    readonly property int section: AppState.navigation.section
    readonly property Item screen: screenLoader.item as Item

    SplitView {
        anchors.fill: parent
        orientation: Qt.Horizontal

        handle: Rectangle {
            implicitWidth: 1
            color: Theme.dark ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(0, 0, 0, 0.1)
        }

        Sidebar {
            id: sidebar
            objectName: "sidebar"
            SplitView.minimumWidth: 210
            SplitView.preferredWidth: 230
            SplitView.maximumWidth: 280
        }

        Item {
            id: detail
            objectName: "detail"
            SplitView.fillWidth: true
            clip: true

            AppBackground {
                anchors.fill: parent
            }

            // The toolbar strip of the detail column: the activity bell for the screens that carry it.
            Item {
                id: toolbar
                width: parent.width
                height: 40

                ActivityButton {
                    id: activityButton
                    objectName: "activityButton"
                    // The capture, watchlist and portfolio screens carry the bell; the ideas screen does not.
                    visible: root.section !== SidebarSections.SidebarSection.ideas
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                }
            }

            Loader {
                id: screenLoader
                objectName: "screenHost"
                anchors.top: toolbar.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                sourceComponent: {
                    switch (root.section) {
                    case SidebarSections.SidebarSection.ideas: return ideasScreen
                    case SidebarSections.SidebarSection.watchlist: return watchlistScreen
                    case SidebarSections.SidebarSection.portfolio: return portfolioScreen
                    default: return captureScreen
                    }
                }
            }
        }
    }

    Component { id: captureScreen; CaptureScreen { objectName: "captureScreen" } }
    Component { id: ideasScreen; IdeasScreen { objectName: "ideasScreen" } }
    Component { id: watchlistScreen; WatchlistScreen { objectName: "watchlistScreen" } }
    Component { id: portfolioScreen; PortfolioScreen { objectName: "portfolioScreen" } }

    ToastHost {
        anchors.fill: parent
        toast: AppState.toasts.toast
    }

    // The import sheet, one per file; inside the collection sheet when both are asked for.
    SheetHost {
        objectName: "importSheetHost"
        key: String(AppState.navigation.pendingImport)
        sheet: Component {
            ImportSheet {
                url: AppState.navigation.pendingImport
            }
        }
        onDismissed: AppState.navigation.dismissPendingImport()
    }

    // The collection sheet, one per request: asking twice for the same collection opens twice.
    SheetHost {
        objectName: "projectSheetHost"
        key: AppState.navigation.projectSheet ? AppState.navigation.projectSheet.id : ""
        sheet: Component {
            ProjectSheet {
                project: AppState.navigation.projectSheet ? AppState.navigation.projectSheet.project : null
            }
        }
        onDismissed: AppState.navigation.dismissProjectSheet()
    }
}
