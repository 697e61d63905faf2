/*
 * Starts the store's check once and shows its current problem in a single message box. The check
 * waits for a swapped frame, or for the event loop without a Quick window; show() runs on each
 * problem change and reuses an open box.
 */
#include "StoreProblemNotice.h"

#include "ModelContext.h"

#include <QMessageBox>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

StoreProblemNotice::StoreProblemNotice(ModelContext *context, QObject *window, QObject *parent)
    : QObject(parent), m_context(context)
{
    Q_ASSERT(context);
    connect(context, &ModelContext::problemChanged, this, &StoreProblemNotice::show);
    if (auto *quickWindow = qobject_cast<QQuickWindow *>(window))
        m_firstFrame = connect(quickWindow, &QQuickWindow::frameSwapped, this, &StoreProblemNotice::check,
                               Qt::QueuedConnection);
    else
        QTimer::singleShot(0, this, &StoreProblemNotice::check);
    // A read-only store is known from the open on.
    if (!context->problem().isEmpty())
        QTimer::singleShot(0, this, &StoreProblemNotice::show);
}

StoreProblemNotice::~StoreProblemNotice()
{
    delete m_box.data();
}

void StoreProblemNotice::check()
{
    // Frames keep coming, and a queued call may already be waiting when the connection is cut, so
    // m_checked is needed as well.
    disconnect(m_firstFrame);
    if (m_checked || !m_context)
        return;
    m_checked = true;
    m_context->verify();
}

void StoreProblemNotice::show()
{
    if (!m_context || m_context->problem().isEmpty())
        return;
    const QString text = m_context->problem();
    std::fprintf(stderr, "%s\n", qPrintable(text));
    if (!m_box) {
        m_box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Quillomere"), QString(), QMessageBox::Ok);
        // Closing deletes the box and clears the QPointer, so a later problem gets a new one.
        m_box->setAttribute(Qt::WA_DeleteOnClose);
        m_box->setTextFormat(Qt::PlainText);
    }
    m_box->setText(text);
    m_box->show();
    m_box->raise();
}
