#include "common/Toasts.h"

#include "ModelContext.h"
#include "Theme.h"

const QString Toasts::saveFailurePrefix = QStringLiteral("Couldn't save: ");

Toasts::Toasts(Scheduler &scheduler, std::chrono::milliseconds duration, QObject *parent)
    : QObject(parent)
    , m_scheduler(scheduler)
    , m_duration(duration)
{
    // The toast carries its tint resolved for the appearance; readers read it again on a flip.
    connect(Theme::instance(), &Theme::darkChanged, this, [this] {
        if (m_toast)
            emit toastChanged();
    });
}

Toasts::~Toasts() = default;

QVariant Toasts::toastValue() const
{
    return m_toast ? QVariant::fromValue(*m_toast) : QVariant();
}

void Toasts::setToast(const std::optional<Toast> &toast)
{
    if (toast == m_toast)
        return;
    m_toast = toast;
    emit toastChanged();
}

void Toasts::showToast(const QString &message, const QString &icon, ToastTint tint)
{
    // The old timer is stopped before the new toast shows, so it can never hide the new one.
    m_timer.reset();
    setToast(Toast::make(message, icon, tint));
    m_timer = m_scheduler.after(m_duration, [this] { setToast(std::nullopt); });
}

void Toasts::showSaveFailure(const QString &reason)
{
    showToast(saveFailurePrefix + reason, QStringLiteral("error"), ToastTint::systemOrange);
}

bool Toasts::saveReporting(ModelContext &context)
{
    if (context.save())
        return true;
    // A save asked for while the context is already saving has no reason of its own: the save
    // under way writes the change.
    if (context.lastError().isEmpty())
        return true;
    showSaveFailure(context.lastError());
    return false;
}
