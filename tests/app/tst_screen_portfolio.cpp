#include <QtTest>

#include "FaviconImage.h"
#include "HealthSnapshot.h"
#include "ModelContext.h"
#include "Navigation.h"
#include "OwnedDomain.h"
#include "ScreenHarness.h"

#include <QQuickItem>
#include <QQuickWindow>

// The portfolio screen on the real window and store, driven by keys and clicks.
class TestScreenPortfolio : public QObject
{
    Q_OBJECT

private:
    // The owned domain as the file on disk holds it, through a connection of its own.
    static std::optional<std::pair<double, QDateTime>> onDisk(const QString &storePath, const QString &domain)
    {
        QString error;
        std::unique_ptr<ModelContext> disk = ModelContext::open(storePath, &error);
        if (!disk)
            return std::nullopt;
        for (OwnedDomain *item : disk->fetch<OwnedDomain>()) {
            if (item->domain() == domain)
                return std::pair{item->renewalCost(), item->renewalDate()};
        }
        return std::nullopt;
    }

    static void typeText(QQuickWindow *window, const QString &text)
    {
        for (const QChar ch : text)
            QTest::keyClick(window, ch.toLatin1());
    }

private slots:
    void initTestCase()
    {
        // Site icons stay local: no tile asks the network.
        FaviconImage::setSource([](QString) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; });
    }

    void addOpenEditAndRemove()
    {
        ScreenHarness harness;
        QVERIFY(harness.start());
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);

        QTest::keyClick(main, Qt::Key_4, Qt::ControlModifier);
        QVERIFY(harness.waitForItem(main, QStringLiteral("portfolioScreen")));
        QVERIFY(harness.waitForItem(main, QStringLiteral("portfolioEmptyState")));

        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("addOwnedButton")));
        QVERIFY(harness.waitForItem(main, QStringLiteral("ownedDomainField")));
        ScreenHarness::settle();
        typeText(main, QStringLiteral("example"));
        QQuickItem *add = harness.waitForItem(main, QStringLiteral("addOwnedDomainButton"));
        QVERIFY(!add->isEnabled());
        QTest::keyClick(main, Qt::Key_Return);
        QVERIFY(ScreenHarness::isOpen(main, QStringLiteral("addOwnedSheet")));
        for (int i = 0; i < 7; ++i)
            QTest::keyClick(main, Qt::Key_Backspace);
        typeText(main, QStringLiteral(" shop.co.uk "));
        QTRY_VERIFY(add->isEnabled());
        QTest::keyClick(main, Qt::Key_Return);
        QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("addOwnedSheet")));
        QTRY_VERIFY(onDisk(harness.fixture.storePath(), QStringLiteral("shop.co.uk")).has_value());

        ScreenHarness::settle();
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("ownedCard-0")));
        QVERIFY2(harness.waitForItem(main, QStringLiteral("ownedDetailPage")), qPrintable(harness.warnings.join(u'\n')));
        QCOMPARE(harness.state()->navigation()->portfolioPath(), QStringList{"shop.co.uk"});

        // "Set date" stores now; the calendar then moves by keys and Return picks.
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("renewalPicker-set")));
        QQuickItem *dateButton = harness.waitForItem(main, QStringLiteral("renewalPicker-date"));
        QVERIFY(dateButton);
        ScreenHarness::click(dateButton);
        QVERIFY(harness.waitForItem(main, QStringLiteral("renewalPicker-grid")));
        QTest::keyClick(main, Qt::Key_Down);
        QTest::keyClick(main, Qt::Key_Right);
        QTest::keyClick(main, Qt::Key_Return);
        const QDate expected = ScreenHarness::fixedNow().toLocalTime().date().addDays(8);

        QQuickItem *cost = harness.waitForItem(main, QStringLiteral("costField"));
        cost->forceActiveFocus();
        QTest::keyClick(main, Qt::Key_A, Qt::ControlModifier);
        typeText(main, QStringLiteral("12.5"));
        QTest::keyClick(main, Qt::Key_Tab);
        harness.context().flush();
        QTRY_VERIFY(onDisk(harness.fixture.storePath(), QStringLiteral("shop.co.uk"))->first == 12.5);
        QCOMPARE(onDisk(harness.fixture.storePath(), QStringLiteral("shop.co.uk"))->second.toLocalTime().date(), expected);

        // Refused text leaves the stored cost.
        cost->forceActiveFocus();
        QTest::keyClick(main, Qt::Key_A, Qt::ControlModifier);
        typeText(main, QStringLiteral("-5"));
        QTest::keyClick(main, Qt::Key_Return);
        harness.context().flush();
        QCOMPARE(onDisk(harness.fixture.storePath(), QStringLiteral("shop.co.uk"))->first, 12.5);

        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("ownedMenuButton")));
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("removeOwnedItem")));
        QVERIFY(harness.waitForItem(main, QStringLiteral("confirmRemoveOwnedButton")));
        QTest::keyClick(main, Qt::Key_Escape);
        QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("removeOwnedConfirmation")));
        QVERIFY(onDisk(harness.fixture.storePath(), QStringLiteral("shop.co.uk")).has_value());
        ScreenHarness::settle();

        QQuickItem *menuButton = harness.waitForItem(main, QStringLiteral("ownedMenuButton"));
        QVERIFY(menuButton);
        ScreenHarness::click(menuButton);
        ScreenHarness::settle();
        QQuickItem *removeItem = harness.waitForItem(main, QStringLiteral("removeOwnedItem"));
        QVERIFY(removeItem);
        ScreenHarness::click(removeItem);
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("confirmRemoveOwnedButton")));
        harness.context().flush();
        QTRY_VERIFY(!onDisk(harness.fixture.storePath(), QStringLiteral("shop.co.uk")).has_value());
        QTRY_VERIFY(harness.state()->navigation()->portfolioPath().isEmpty());
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }

    void gallery()
    {
        for (const QString &appearance : {QStringLiteral("light"), QStringLiteral("dark")}) {
            ScreenHarness harness;
            QVERIFY(harness.start());
            harness.setAppearance(appearance);
            OwnedDomain *healthy = harness.seedOwned(QStringLiteral("brightpath.com"), 200);
            HealthSnapshot good;
            good.checkedAt = ScreenHarness::fixedNow();
            for (const HealthCheck::Kind kind : HealthCheck::allKinds())
                good.checks.append(HealthCheck{kind, kind == HealthCheck::Kind::spf ? HealthState::warning : HealthState::good,
                                               QStringLiteral("Looks fine")});
            good.ssl = SSLInfo{true, {}, ScreenHarness::fixedNow().addDays(60), QStringLiteral("R3"), QStringLiteral("CN=brightpath.com")};
            good.http = HTTPInfo{true, 200, QStringLiteral("https://brightpath.com/"), {}, {}};
            good.dns.nameservers = {QStringLiteral("ns1.host.net"), QStringLiteral("ns2.host.net")};
            healthy->setSnapshot(good);
            healthy->setRenewalCost(12.5);
            healthy->setTags({QStringLiteral("client"), QStringLiteral("shop"), QStringLiteral("extra")});
            healthy->setRegistrar(QStringLiteral("Example Registrar"));
            OwnedDomain *renewing = harness.seedOwned(QStringLiteral("soon.io"), 12);
            HealthSnapshot bad = good;
            bad.checks[1].state = HealthState::bad;
            bad.checks[1].detail = QStringLiteral("Certificate expired");
            renewing->setSnapshot(bad);
            harness.seedOwned(QStringLiteral("unchecked.dev"), -3);
            harness.context().flush();

            QQuickWindow *main = harness.openMain();
            QVERIFY(main);
            QTest::keyClick(main, Qt::Key_4, Qt::ControlModifier);
            QVERIFY(harness.waitForItem(main, QStringLiteral("ownedCard-2")));
            ScreenHarness::settle();
            QVERIFY(harness.grab(main, QStringLiteral("portfolio-grid")));
            ScreenHarness::click(harness.waitForItem(main, QStringLiteral("ownedCard-1")));
            QVERIFY(harness.waitForItem(main, QStringLiteral("ownedDetailPage")));
            ScreenHarness::settle();
            QVERIFY(harness.grab(main, QStringLiteral("portfolio-detail")));
            QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
        }
    }
};

QTEST_MAIN(TestScreenPortfolio)
#include "tst_screen_portfolio.moc"
