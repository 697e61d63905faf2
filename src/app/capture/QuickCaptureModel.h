#pragma once

#include <QtQml/qqmlregistration.h>

#include "common/LookupListModel.h"
#include "common/Scheduler.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <chrono>
#include <memory>

class DomainLookupService;
class EntryOperations;
class LookupStream;

// The card of the Quick Capture panel: the typed name, the domain it would be saved as, a
// preview of that name under the user's extensions, and the quiet save that closes the card.
//
// Each showing of the panel is a new card (startCard): what was typed, the preview and the
// saved state start afresh, and whatever the previous card still had running (its preview
// lookups, its close after a save) is cancelled, so nothing of it lands on the new card.
// Hiding the panel discards the card the same way.
//
// Main thread only.
class QuickCaptureModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the Quick Capture panel")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString candidate READ candidate NOTIFY candidateChanged)
    Q_PROPERTY(LookupListModel *preview READ preview CONSTANT)
    Q_PROPERTY(bool isPreviewing READ isPreviewing NOTIFY isPreviewingChanged)
    Q_PROPERTY(bool saved READ saved NOTIFY savedChanged)
    Q_PROPERTY(QString refusal READ refusal NOTIFY refusalChanged)
    Q_PROPERTY(int card READ card NOTIFY cardChanged)

public:
    static constexpr std::chrono::milliseconds previewDelay{450};
    static constexpr std::chrono::milliseconds closeDelay{650};
    static constexpr std::chrono::milliseconds focusDelay{50};
    static constexpr int previewWidth = 6;
    static constexpr qreal cardWidth = 560;

    // `service` and `operations` must outlive the model.
    QuickCaptureModel(DomainLookupService *service, EntryOperations *operations,
                      Scheduler &scheduler = Scheduler::system(), QObject *parent = nullptr);
    ~QuickCaptureModel() override;

    QString name() const { return m_name; }
    void setName(const QString &name);
    // The domain the card would save, "" when the name gives none.
    QString candidate() const { return m_candidate; }
    LookupListModel *preview() const { return m_preview; }
    // Some preview entry has no answer yet.
    bool isPreviewing() const { return m_isPreviewing; }
    bool saved() const { return m_saved; }
    // Why the last save stored nothing; "" otherwise.
    QString refusal() const { return m_refusal; }
    // Counts the cards; a new value means a new, empty card.
    int card() const { return m_card; }

    // A fresh card; the previous one's work is cancelled.
    Q_INVOKABLE void startCard();
    // The panel was hidden: the card's work is cancelled and what it held dropped.
    Q_INVOKABLE void discardCard();
    // Saves the candidate quietly with the finished preview entries, shows the saved state and
    // asks to close a moment later. Without a candidate nothing happens; when nothing could be
    // saved the card stays open and says why.
    Q_INVOKABLE void save();
    // Escape: asks the panel to hide.
    Q_INVOKABLE void close() { emit closeRequested(); }

    // The chip of one preview entry: ".ext" (or "." for a domain that does not split), its tone
    // by availability and its tool tip "<domain> · <status>".
    Q_INVOKABLE static QString chipText(const QString &domain);
    Q_INVOKABLE static QString chipTone(const QString &availability);
    Q_INVOKABLE static QString chipToolTip(const QString &domain, const QString &availability);

    // The panel's top-left corner on a screen whose available area is `available`: centred
    // across, its top 18 % of the area's height below the area's top.
    static QPointF placement(const QRectF &available, const QSizeF &card);

signals:
    void nameChanged();
    void candidateChanged();
    void isPreviewingChanged();
    void savedChanged();
    void refusalChanged();
    void cardChanged();
    void closeRequested();

private:
    void schedulePreview();
    void runPreview(const QString &candidate, const QString &label, const QString &extension);
    void takePreview(quint64 generation);
    void cancelPreview();
    void setSaved(bool saved);
    void setRefusal(const QString &refusal);
    void updatePreviewing();

    QPointer<DomainLookupService> m_service;
    QPointer<EntryOperations> m_operations;
    Scheduler &m_scheduler;

    QString m_name;
    QString m_candidate;
    LookupListModel *m_preview = nullptr;
    bool m_isPreviewing = false;
    bool m_saved = false;
    QString m_refusal;
    int m_card = 0;

    std::unique_ptr<ScheduledCall> m_previewCall;
    std::unique_ptr<ScheduledCall> m_closeCall;
    std::unique_ptr<LookupStream> m_stream;
    quint64 m_generation = 0;
};
