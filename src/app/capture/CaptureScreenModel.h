#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class CaptureModel;
class EntryOperations;

// What the capture screen shows beside the capture model's own state: the extension line read
// from the settings, the results pill, the suggestions panel's waiting text and the layout for a
// width; and the screen's saves, which hand the right rows to the entry operations.
//
// Main thread only.
class CaptureScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CaptureModel *capture READ capture WRITE setCapture NOTIFY captureChanged)
    Q_PROPERTY(EntryOperations *operations READ operations WRITE setOperations NOTIFY operationsChanged)
    Q_PROPERTY(QStringList extensionChips READ extensionChips NOTIFY extensionChipsChanged)
    Q_PROPERTY(QString pillText READ pillText NOTIFY stateChanged)
    Q_PROPERTY(QString pillTone READ pillTone NOTIFY stateChanged)
    Q_PROPERTY(QString waitingText READ waitingText NOTIFY stateChanged)

public:
    // The width a screen assumes until it has measured itself.
    static constexpr qreal defaultViewWidth = 1000;
    // From this width on the suggestions stand beside the results instead of under them.
    static constexpr qreal sideBySideWidth = 820;

    explicit CaptureScreenModel(QObject *parent = nullptr);

    CaptureModel *capture() const { return m_capture; }
    void setCapture(CaptureModel *capture);
    EntryOperations *operations() const { return m_operations; }
    void setOperations(EntryOperations *operations);

    // The stored extension list as written, each once, lower case, without dots, in first-seen
    // order; an empty list stays empty (no fallback to "com": the line shows what is stored).
    QStringList extensionChips() const { return m_extensionChips; }
    // "Checking N extensions" while a row is unanswered, else "A of N available".
    QString pillText() const;
    // "neutral" while checking or with nothing available, "green" otherwise.
    QString pillTone() const;
    // The suggestions panel's line while it has no rows.
    QString waitingText() const;

    Q_INVOKABLE static bool stacked(qreal width) { return width < sideBySideWidth; }
    // "Capture " and the label of the domain.
    Q_INVOKABLE static QString captureMenuLabel(const QString &domain);

    // "Save Idea" of the results: the first row's domain, with every row as its lookups.
    Q_INVOKABLE void saveResults();
    // "Save Idea" of one suggestion: its domain with its own lookup only.
    Q_INVOKABLE void saveSuggestion(int row);
    // Empties the recent searches, on disk too.
    Q_INVOKABLE void clearRecent();

signals:
    void captureChanged();
    void operationsChanged();
    void extensionChipsChanged();
    void stateChanged();

private:
    void readExtensions();

    QPointer<CaptureModel> m_capture;
    QPointer<EntryOperations> m_operations;
    QStringList m_extensionChips;
};
