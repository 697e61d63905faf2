#pragma once

#include <QMessageBox>
#include <QObject>
#include <QPointer>

class ModelContext;

// Tells the user, in a message box naming the file, when the store takes no more writes: it is
// read-only, or it is damaged and Quillomere has stopped writing to it. The box offers nothing
// but OK: nothing here writes into the file.
//
// It also runs the store's full page check, once the main window's first frame is on screen:
// the check reads the whole file (about 100 ms for a large store), too long to hold the window
// back, and damage it finds is told the same way.
class StoreProblemNotice : public QObject
{
    Q_OBJECT

public:
    // window: the main window (a QQuickWindow); with none, the check runs at the next turn of
    // the event loop.
    StoreProblemNotice(ModelContext *context, QObject *window, QObject *parent = nullptr);
    ~StoreProblemNotice() override;

    // The box on screen, if any.
    QMessageBox *messageBox() const { return m_box.data(); }

private:
    void check();
    void show();

    QPointer<ModelContext> m_context;
    QPointer<QMessageBox> m_box;
    QMetaObject::Connection m_firstFrame;
    bool m_checked = false;
};
