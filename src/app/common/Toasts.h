#pragma once

#include "common/Scheduler.h"
#include "common/Toast.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>
#include <optional>

class ModelContext;

// The toast on screen: one at a time, hidden after the toast duration; a new toast replaces the
// old one at once and the old one's timer never hides the new one.
//
// `toast` notifies only when it takes a different value (a new toast always differs by its id),
// and again when the kit's appearance flips, so the icon's resolved tint follows it.
//
// Main thread only.
class Toasts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by AppState")
    // A Toast, or null.
    Q_PROPERTY(QVariant toast READ toastValue NOTIFY toastChanged)

public:
    static constexpr std::chrono::milliseconds defaultToastDuration{2400};
    static const QString saveFailurePrefix; // "Couldn't save: "

    Toasts(Scheduler &scheduler, std::chrono::milliseconds duration, QObject *parent = nullptr);
    ~Toasts() override;

    std::optional<Toast> toast() const { return m_toast; }
    QVariant toastValue() const;

    Q_INVOKABLE void showToast(const QString &message, const QString &icon, ToastTint tint);
    // "Couldn't save: " and the store's reason, in orange with the error icon.
    Q_INVOKABLE void showSaveFailure(const QString &reason);

    // Saves the context at once. A refused save shows the save failure instead of leaving the
    // user to believe the change was stored; the changes stay pending for the next save.
    bool saveReporting(ModelContext &context);

signals:
    void toastChanged();

private:
    void setToast(const std::optional<Toast> &toast);

    Scheduler &m_scheduler;
    std::chrono::milliseconds m_duration;
    std::optional<Toast> m_toast;
    std::unique_ptr<ScheduledCall> m_timer;
};
