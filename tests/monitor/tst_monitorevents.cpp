#include <QtTest>

#include "MonitorFixture.h"

// Event recording: which events become unread alerts and which go out as notifications, and the
// fixed texts of the six emitters.
class TestMonitorEvents : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MonitorFixture> f;

    DomainEvent *onlyEvent()
    {
        const QList<DomainEvent *> events = f->events();
        return events.size() == 1 ? events.constFirst() : nullptr;
    }

private slots:
    void init() { f = std::make_unique<MonitorFixture>(); }
    void cleanup() { f.reset(); }

    void gating_data()
    {
        QTest::addColumn<bool>("kindOn");
        QTest::addColumn<bool>("inApp");
        QTest::addColumn<bool>("system");
        QTest::addColumn<bool>("alert");
        QTest::addColumn<bool>("posted");
        for (int bits = 0; bits < 8; ++bits) {
            const bool kindOn = bits & 4, inApp = bits & 2, system = bits & 1;
            QTest::addRow("kind %s, in-app %s, system %s", kindOn ? "on" : "off", inApp ? "on" : "off",
                          system ? "on" : "off")
                << kindOn << inApp << system << (kindOn && inApp) << (kindOn && system);
        }
    }

    void gating()
    {
        QFETCH(bool, kindOn);
        QFETCH(bool, inApp);
        QFETCH(bool, system);
        QFETCH(bool, alert);
        QFETCH(bool, posted);
        f->set(SettingsKey::notify(EventKind::dns), kindOn);
        f->set(SettingsKey::notifyInApp, inApp);
        f->set(SettingsKey::notifyMacOS, system);

        f->monitor->record(EventKind::dns, QStringLiteral("acme.com"), EventSource::watch, QStringLiteral("Title"),
                           QStringLiteral("Detail"));

        QCOMPARE(f->saves, 0); // recording never saves; the check does
        QVERIFY(f->context().hasChanges());
        DomainEvent *event = onlyEvent();
        QVERIFY(event);
        // Stored whatever the switches say.
        QCOMPARE(event->kindRaw(), QStringLiteral("dns"));
        QCOMPARE(event->sourceRaw(), QStringLiteral("watch"));
        QCOMPARE(event->domain(), QStringLiteral("acme.com"));
        QCOMPARE(event->title(), QStringLiteral("Title"));
        QCOMPARE(event->detail(), QStringLiteral("Detail"));
        QCOMPARE(event->date(), f->clock.now());
        QCOMPARE(event->isAlert(), alert);
        QCOMPARE(event->isRead(), !alert);
        QCOMPARE(f->notifier.posts.size(), posted ? 1 : 0);
        if (posted) {
            const RecordingNotifier::Post &post = f->notifier.posts.constFirst();
            QCOMPARE(post.title, QStringLiteral("Title"));
            QCOMPARE(post.body, QStringLiteral("Detail"));
            QCOMPARE(post.domain, QStringLiteral("acme.com"));
            QCOMPARE(post.source, EventSource::watch);
        }
    }

    void informationNeverAlerts()
    {
        f->set(SettingsKey::notify(EventKind::info), true);
        f->monitor->recordInfo(QStringLiteral("acme.com"), EventSource::portfolio, QStringLiteral("Renewed"),
                               QStringLiteral("Now renews Mar 7, 2027"));
        DomainEvent *event = onlyEvent();
        QVERIFY(event);
        QCOMPARE(event->kindRaw(), QStringLiteral("info"));
        QCOMPARE(event->sourceRaw(), QStringLiteral("portfolio"));
        QVERIFY(!event->isAlert());
        QVERIFY(event->isRead());
        QVERIFY(f->notifier.posts.isEmpty());
    }

    void availableKind_data()
    {
        QTest::addColumn<bool>("availableOn");
        QTest::addColumn<bool>("droppedOn");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("alert");
        QTest::newRow("both on") << true << true << "available" << true;
        QTest::newRow("available only") << true << false << "available" << true;
        QTest::newRow("dropped only") << false << true << "dropped" << true;
        QTest::newRow("both off") << false << false << "available" << false;
    }

    void availableKind()
    {
        QFETCH(bool, availableOn);
        QFETCH(bool, droppedOn);
        QFETCH(QString, kind);
        QFETCH(bool, alert);
        f->set(SettingsKey::notify(EventKind::available), availableOn);
        f->set(SettingsKey::notify(EventKind::dropped), droppedOn);

        f->monitor->emitAvailable(QStringLiteral("acme.com"));

        DomainEvent *event = onlyEvent();
        QVERIFY(event);
        QCOMPARE(event->kindRaw(), kind);
        QCOMPARE(event->title(), QStringLiteral("acme.com is available"));
        QCOMPARE(event->detail(), QStringLiteral("It's no longer registered. Register it before someone else does."));
        QCOMPARE(event->sourceRaw(), QStringLiteral("watch"));
        QCOMPARE(event->isAlert(), alert);
        QCOMPARE(f->notifier.posts.size(), alert ? 1 : 0);
    }

    // The event keeps the A-label it was checked as; its title and notification name the domain
    // in its own script.
    void titlesNameADomainInItsOwnScript()
    {
        f->set(SettingsKey::notify(EventKind::available), true);
        f->set(SettingsKey::notifyMacOS, true);
        f->monitor->emitAvailable(QStringLiteral("xn--bcher-kva.de"));
        DomainEvent *event = onlyEvent();
        QVERIFY(event);
        QCOMPARE(event->domain(), QStringLiteral("xn--bcher-kva.de"));
        QCOMPARE(event->title(), QString::fromUtf8("bücher.de is available"));
        QCOMPARE(f->notifier.titles(), QStringList{QString::fromUtf8("bücher.de is available")});
    }

    void emitterTexts_data()
    {
        QTest::addColumn<int>("emitter");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::newRow("drop day") << 0 << 0 << "dropDay" << "watch" << "Expected availability day for acme.com"
                                  << "Quillomere will check more frequently and alert you the moment it can be registered.";
        QTest::newRow("expiring in 10 days") << 1 << 10 << "expiring" << "watch" << "acme.com expires in 10 days"
                                             << "If it isn't renewed it will enter the grace period.";
        QTest::newRow("expiring today") << 1 << 0 << "expiring" << "watch" << "acme.com expires today"
                                        << "If it isn't renewed it will enter the grace period.";
        QTest::newRow("expiring tomorrow") << 1 << 1 << "expiring" << "watch" << "acme.com expires tomorrow"
                                           << "If it isn't renewed it will enter the grace period.";
        QTest::newRow("unregistered") << 2 << 0 << "attention" << "portfolio" << "acme.com appears to be unregistered"
                                      << "The registry reports no registration for this domain.";
        QTest::newRow("certificate") << 3 << 0 << "ssl" << "portfolio" << "SSL issue on acme.com"
                                     << "Certificate expires in 5 days";
    }

    void emitterTexts()
    {
        QFETCH(int, emitter);
        QFETCH(int, days);
        QFETCH(QString, kind);
        QFETCH(QString, source);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        const QString domain = QStringLiteral("acme.com");
        switch (emitter) {
        case 0:
            f->monitor->emitDropDay(domain);
            break;
        case 1:
            f->monitor->emitExpiring(domain, days);
            break;
        case 2:
            f->monitor->emitUnregistered(domain);
            break;
        case 3:
            f->monitor->emitSSLIssue(domain, QStringLiteral("Certificate expires in 5 days"));
            break;
        }
        DomainEvent *event = onlyEvent();
        QVERIFY(event);
        QCOMPARE(event->kindRaw(), kind);
        QCOMPARE(event->sourceRaw(), source);
        QCOMPARE(event->title(), title);
        QCOMPARE(event->detail(), detail);
        QVERIFY(event->isAlert());
        QCOMPARE(f->notifier.titles(), QStringList{title});
    }

    void renewalTexts_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("autoRenew");
        QTest::addColumn<double>("cost");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail");
        QTest::newRow("today, no cost") << 0 << true << 0.0 << "acme.com renews today" << "Auto-renew is on";
        QTest::newRow("tomorrow") << 1 << false << 0.0 << "acme.com renews tomorrow" << "Auto-renew is off";
        QTest::newRow("in 20 days, with cost") << 20 << true << 12.0 << "acme.com renews in 20 days"
                                               << "Auto-renew is on \u00B7 $12.00";
        QTest::newRow("expired") << -3 << false << 1234.5 << "acme.com has expired" << "Auto-renew is off \u00B7 $1,234.50";
    }

    void renewalTexts()
    {
        QFETCH(int, days);
        QFETCH(bool, autoRenew);
        QFETCH(double, cost);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        OwnedDomain *owned = f->addOwned(QStringLiteral("acme.com"));
        owned->setAutoRenew(autoRenew);
        owned->setRenewalCost(cost);

        f->monitor->emitRenewal(owned, QStringLiteral("acme.com"), days);

        DomainEvent *event = onlyEvent();
        QVERIFY(event);
        QCOMPARE(event->kindRaw(), QStringLiteral("renewal"));
        QCOMPARE(event->sourceRaw(), QStringLiteral("portfolio"));
        QCOMPARE(event->title(), title);
        QCOMPARE(event->detail(), detail);
    }

    void renewalCostInLocaleWithoutCurrency()
    {
        QLocale::setDefault(QLocale::c());
        OwnedDomain *owned = f->addOwned(QStringLiteral("acme.com"));
        owned->setAutoRenew(false);
        owned->setRenewalCost(12);
        f->monitor->emitRenewal(owned, QStringLiteral("acme.com"), 5);
        DomainEvent *event = onlyEvent();
        QVERIFY(event);
        QCOMPARE(event->detail(), QStringLiteral("Auto-renew is off \u00B7 USD 12.00"));
    }

    void renewalCostInOtherLocale()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        OwnedDomain *owned = f->addOwned(QStringLiteral("acme.com"));
        owned->setAutoRenew(true);
        owned->setRenewalCost(12);
        f->monitor->emitRenewal(owned, QStringLiteral("acme.com"), 5);
        DomainEvent *event = onlyEvent();
        QVERIFY(event);
        QCOMPARE(event->detail(), QStringLiteral("Auto-renew is on \u00B7 12,00\u00A0\u20AC"));
    }

    void withoutNotifierNothingIsPosted()
    {
        Monitor monitor(&f->context(), f->services, nullptr);
        monitor.record(EventKind::dns, QStringLiteral("acme.com"), EventSource::watch, QStringLiteral("T"),
                       QStringLiteral("D"));
        QCOMPARE(f->events().size(), 1);
        QVERIFY(f->notifier.posts.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMonitorEvents)
#include "tst_monitorevents.moc"
