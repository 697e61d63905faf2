#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class DomainLookupService;
class EntryOperations;
class QQmlEngine;
#include <QQuickWindow>
class QuickCaptureModel;
class Scheduler;

// The one Quick Capture panel of the process: a frameless card that stays above other windows,
// made from QuickCapturePanel.qml (Quillomere.Capture) on its first showing and kept, hidden or
// shown, from then on. Every showing puts a new, empty card in it, places it near the top of
// the screen under the pointer and gives it the keyboard; Escape, a save, the hot key and the
// loss of focus hide it again.
//
// Main thread only.
class QuickCapturePanel : public QObject
{
    Q_OBJECT
public:
    // `engine`, `service` and `operations` must outlive the panel.
    QuickCapturePanel(QQmlEngine *engine, DomainLookupService *service, EntryOperations *operations,
                      Scheduler &scheduler, QObject *parent = nullptr);
    ~QuickCapturePanel() override;

    QuickCaptureModel *model() const { return m_model.get(); }
    // Null until the first showing, or when the panel's file did not load.
    QQuickWindow *window() const { return m_window; }
    bool isShown() const;

public slots:
    // Shows a new card, also when one is shown already.
    void show();
    void hide();
    // The hot key: hides a shown panel, otherwise shows it.
    void toggle();

private:
    bool ensureWindow();
    void place();
    void shape();

    QQmlEngine *m_engine = nullptr;
    std::unique_ptr<QuickCaptureModel> m_model;
    QPointer<QQuickWindow> m_window;
    // The panel hides when it loses the focus, but only once it has had it: a window manager
    // that is slow to hand it over must not close it at once.
    bool m_hadFocus = false;
};
