/*
 * Stands in for a real notifier in tests: posts are appended in call order, and requests for a
 * test or for the settings just raise a counter. Nothing here resets them, so they hold totals
 * since construction.
 */
#pragma once

#include "Notifier.h"

#include <QList>

// Keeps every notification handed to it instead of showing it.
class RecordingNotifier : public Notifier
{
    Q_OBJECT

public:
    struct Post
    {
        QString title;
        QString body;
        QString domain;
        EventSource source = EventSource::system;
    };

    using Notifier::Notifier;

    void post(const QString &title, const QString &body, const QString &domain, EventSource source) override
    {
        posts.append(Post{title, body, domain, source});
    }

    QCoro::Task<TestResult> sendTest() override
    {
        // Has no await, so the task is already finished when the call returns.
        ++testsSent;
        co_return TestResult{true, QString(), false};
    }

    void openSettings() override { ++settingsOpened; }

    QStringList titles() const
    {
        QStringList list;
        for (const Post &p : posts)
            list.append(p.title);
        return list;
    }

    QList<Post> posts;
    int testsSent = 0;
    int settingsOpened = 0;
};
