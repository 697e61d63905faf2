#pragma once

#include <QtQml/qqmlregistration.h>

#include "DomainLookup.h"
#include "common/LookupListModel.h"
#include "common/Scheduler.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class DomainLookupService;
class LookupStream;

// The state behind the capture screen: the typed text, one row per domain tried for it, the
// available alternatives found afterwards, and the recent searches.
//
// Typing starts a check by itself once the text has stayed unchanged for the live-check delay;
// submitting starts one at once. A check tries the typed label under a typed extension and the
// default extensions (rows appear at once as placeholders and are replaced as answers come),
// then checks suggested names and keeps the available ones.
//
// Starting a new check, clearing the text or resetting cancels the running check: its network
// lookups are told to stop, and nothing it would still deliver reaches the rows, the
// suggestions or the recent searches.
//
// Main thread only.
class CaptureModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by AppState")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString submittedQuery READ submittedQuery NOTIFY submittedQueryChanged)
    Q_PROPERTY(LookupListModel *results READ results CONSTANT)
    Q_PROPERTY(LookupListModel *suggestions READ suggestions CONSTANT)
    Q_PROPERTY(bool isCheckingSuggestions READ isCheckingSuggestions NOTIFY isCheckingSuggestionsChanged)
    Q_PROPERTY(QString label READ label NOTIFY labelChanged)
    Q_PROPERTY(QStringList recent READ recent WRITE setRecent NOTIFY recentChanged)
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY isCheckingChanged)
    Q_PROPERTY(int availableCount READ availableCount NOTIFY availableCountChanged)

public:
    static constexpr std::chrono::milliseconds defaultLiveCheckDelay{450};
    static constexpr int resultsWidth = 6;
    static constexpr int suggestionsWidth = 4;
    // How many recent searches survive a restart.
    static constexpr int storedRecentCount = 12;

    // Loads the recent searches. `service` must outlive the model; `scheduler` times the pause
    // before a live check.
    explicit CaptureModel(DomainLookupService *service, Scheduler &scheduler = Scheduler::system(),
                          QObject *parent = nullptr);
    ~CaptureModel() override;

    void setLiveCheckDelay(std::chrono::milliseconds delay) { m_liveCheckDelay = delay; }

    QString query() const { return m_query; }
    // A changed text restarts the pause before the live check; an emptied one clears the rows.
    void setQuery(const QString &query);
    QString submittedQuery() const { return m_submittedQuery; }
    LookupListModel *results() const { return m_results; }
    LookupListModel *suggestions() const { return m_suggestions; }
    bool isCheckingSuggestions() const { return m_isCheckingSuggestions; }
    QString label() const { return m_label; }
    QStringList recent() const { return m_recent; }
    // Replaces the recent searches and stores the first of them at once ("Clear" empties them).
    void setRecent(const QStringList &recent);
    // Some row has no answer yet; the suggestions do not count.
    bool isChecking() const;
    int availableCount() const;

    // A submitted check: `text` (when given) becomes the query, and the check starts at once.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void submit(const QString &text);
    // Starts a check of the current query; `record` puts it into the recent searches at once
    // (otherwise when its rows are complete).
    void run(bool record);
    // Cancels the running check and empties the rows and suggestions.
    Q_INVOKABLE void reset();
    // Empties the query, then resets.
    Q_INVOKABLE void clear();

    // The text stored under "recentSearches" as a list of texts, or nothing usable.
    static QStringList loadRecent();

signals:
    void queryChanged();
    void submittedQueryChanged();
    void isCheckingSuggestionsChanged();
    void labelChanged();
    void recentChanged();
    void isCheckingChanged();
    void availableCountChanged();

private:
    struct Check;

    void scheduleLiveCheck();
    void addRecent(const QString &query);
    void persistRecent();
    void setSubmittedQuery(const QString &text);
    void setLabel(const QString &label);
    void setIsCheckingSuggestions(bool checking);
    void updateDerived();

    void cancelCheck();
    void startResults(Check &check);
    void takeResults(quint64 generation);
    void resultsFinished(quint64 generation);
    void takeSuggestions(quint64 generation);
    void suggestionsFinished(quint64 generation);
    void dropStream(std::unique_ptr<LookupStream> stream);
    Check *current(quint64 generation) const;

    QPointer<DomainLookupService> m_service;
    Scheduler &m_scheduler;
    std::chrono::milliseconds m_liveCheckDelay = defaultLiveCheckDelay;

    QString m_query;
    QString m_submittedQuery;
    LookupListModel *m_results = nullptr;
    LookupListModel *m_suggestions = nullptr;
    bool m_isCheckingSuggestions = false;
    QString m_label;
    QStringList m_recent;
    bool m_isChecking = false;
    int m_availableCount = 0;

    std::unique_ptr<ScheduledCall> m_liveCall;
    std::unique_ptr<Check> m_check;
    quint64 m_generation = 0;
};
