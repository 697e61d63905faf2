/*
 * Builds the portfolio screens in one state after another and saves a picture of each. The test
 * runs once per appearance row, each time with a fresh harness, and its steps form a single
 * sequence: the unreadable and empty lists come before seeding, the grid, filter and search after
 * it, and the detail pages last. Later steps rely on earlier ones having closed their sheet, menu
 * or calendar and reset the filter and query. Seeded dates are counted from the harness's fixed
 * time, so the pictures do not depend on the day of the run.
 */
#include <QtTest>

#include "DomainEvent.h"
#include "FaviconImage.h"
#include "HealthSnapshot.h"
#include "ModelContext.h"
#include "common/Navigation.h"
#include "OwnedDomain.h"
#include "portfolio/PortfolioModel.h"
#include "ScreenHarness.h"
#include "common/SidebarSection.h"

#include <QQuickItem>
#include <QQuickWindow>

// Pictures of the portfolio screens, light and dark, written to <build>/screen-gallery: the empty
// portfolio, the add sheet, a card per health state, no match, the detail wide and stacked, the
// registration editor with and without dates, the DNS records.
class TestScreenPortfolioGallery : public QObject
{
    Q_OBJECT

private:
    static void type(QQuickWindow *window, const QString &text)
    {
        // Sends the keys to whichever item has the focus, so the field must already hold it. Only
        // Latin-1 text works, as toLatin1() gives 0 for other characters.
        for (const QChar ch : text)
            QTest::keyClick(window, ch.toLatin1());
    }

    // Gives null when the screen is not there or its "model" property holds no object. The model
    // is handled as a plain QObject, by property and method name.
    static QObject *listModel(QQuickWindow *main)
    {
        QQuickItem *screen = ScreenHarness::item(main, QStringLiteral("portfolioScreen"));
        return screen ? screen->property("model").value<QObject *>() : nullptr;
    }

    // Scrolls the detail page so that the item stands near its top.
    static void scrollTo(QQuickWindow *main, QQuickItem *item)
    {
        // A failed check here returns only from this helper; the calling test goes on, though it
        // is marked as failed.
        QQuickItem *scroll = ScreenHarness::item(main, QStringLiteral("ownedDetailScroll"));
        QVERIFY(scroll && item);
        auto *content = scroll->property("contentItem").value<QQuickItem *>();
        // The position is taken in the content's own coordinates, so it does not depend on how far
        // the page is already scrolled. The 16 leaves a gap above the item.
        const qreal top = item->mapToItem(content, QPointF(0, 0)).y() - 16;
        // Keeps the scroll within the content. With content 2000 high in a view of 800, bottom is
        // 1200, so an item at 1500 asks for 1484 and gets 1200, while one at 10 asks for -6 and
        // gets 0. Content shorter than the view makes bottom negative; the inner max turns that
        // into 0, as std::clamp needs its upper limit not below its lower one.
        const qreal bottom = content->height() - scroll->height();
        scroll->setProperty("contentY", std::clamp(top, 0.0, std::max(0.0, bottom)));
    }

    // Makes a snapshot whose first "good" checks pass and whose others take the state "rest". The
    // certificate and site parts are healthy whatever the arguments, so a caller that wants them
    // failing has to overwrite them.
    static HealthSnapshot snapshot(int good, HealthState rest)
    {
        HealthSnapshot snapshot;
        snapshot.checkedAt = ScreenHarness::fixedNow().addSecs(-2 * 3600);
        int index = 0;
        // The state compares the index before the increment and the text after it, which works
        // because a braced list is evaluated left to right. With good = 6, the sixth kind tests 5
        // < 6 and then 6 <= 6, so it is good and "Looks fine"; the seventh tests 6 < 6 and 7 <= 6,
        // so it gets "rest" and "Record missing".
        for (const HealthCheck::Kind kind : HealthCheck::allKinds())
            snapshot.checks.append(HealthCheck{kind, index++ < good ? HealthState::good : rest,
                                               index <= good ? QStringLiteral("Looks fine") : QStringLiteral("Record missing")});
        snapshot.ssl = SSLInfo{true, {}, ScreenHarness::fixedNow().addDays(60), QStringLiteral("R3"),
                               QStringLiteral("CN=example")};
        snapshot.http = HTTPInfo{true, 200, QStringLiteral("https://example/"), {}, {}};
        snapshot.dns.nameservers = {QStringLiteral("ns1.host.net"), QStringLiteral("ns2.host.net")};
        return snapshot;
    }

    // Stores six domains, each in a different condition, and three events for soon.io, whose
    // detail page is pictured most. It expects an empty portfolio: the caller waits for the card
    // with index 5 as the last one.
    static void seedPortfolio(ScreenHarness &harness)
    {
        // Good: every check passes.
        OwnedDomain *healthy = harness.seedOwned(QStringLiteral("brightpath.com"), 200);
        // Both arguments say good, so every check passes however many kinds there are.
        healthy->setSnapshot(snapshot(8, HealthState::good));
        healthy->setRenewalCost(12.5);
        healthy->setTags({QStringLiteral("client"), QStringLiteral("shop"), QStringLiteral("extra")});
        healthy->setRegistrar(QStringLiteral("Example Registrar, Inc."));

        // Warning: the mail records lag, the site and certificate are fine.
        OwnedDomain *amber = harness.seedOwned(QStringLiteral("amberlane.org"), 45);
        // The first six checks pass and the remaining kinds carry the warning.
        amber->setSnapshot(snapshot(6, HealthState::warning));
        amber->setRegistrar(QStringLiteral("NameCheap, Inc."));
        amber->setRenewalCost(1249.99);
        amber->setTags({QStringLiteral("personal")});

        // Bad: the certificate expired, and the renewal is close.
        OwnedDomain *bad = harness.seedOwned(QStringLiteral("soon.io"), 12);
        HealthSnapshot expired = snapshot(8, HealthState::good);
        // State, detail and the certificate record are independent fields, so all three are
        // changed together; otherwise the tile and the certificate data would contradict each
        // other.
        expired.checks[1].state = HealthState::bad;
        expired.checks[1].detail = QStringLiteral("Certificate expired");
        expired.ssl = SSLInfo{false, QStringLiteral("Certificate expired"), ScreenHarness::fixedNow().addDays(-3),
                              QStringLiteral("R3"), QStringLiteral("CN=soon.io")};
        expired.dns.addresses = {QStringLiteral("93.184.216.34")};
        expired.dns.ipv6 = {QStringLiteral("2606:2800:220:1:248:1893:25c8:1946")};
        expired.dns.mx = {QStringLiteral("10 mail.soon.io")};
        expired.dns.wwwCNAME = {QStringLiteral("soon.io")};
        // Two TXT records, not three: the adjacent literals in the first entry join into one long
        // string.
        expired.dns.txt = {QStringLiteral("v=spf1 include:_spf.mailhost.example include:_spf.newsletter.example "
                                          "include:_spf.crm.example ip4:192.0.2.0/24 ip6:2001:db8::/32 -all"),
                           QStringLiteral("google-site-verification=AbCdEfGhIjKlMnOpQrStUvWxYz0123456789")};
        expired.dns.dmarc = QStringLiteral("v=DMARC1; p=quarantine; rua=mailto:dmarc@soon.io");
        bad->setSnapshot(expired);
        bad->setStatuses({QStringLiteral("client transfer prohibited"), QStringLiteral("auto renew period")});
        bad->setRegistrar(QStringLiteral("Example Registrar, Inc."));
        bad->setRegisteredAt(ScreenHarness::fixedNow().addYears(-4));
        bad->setRenewalCost(39);
        bad->setNotes(QStringLiteral("Landing page for the spring launch; hosted on the small VPS."));
        bad->setTags({QStringLiteral("launch"), QStringLiteral("client")});

        // Unknown: never checked, and the renewal date has passed.
        harness.seedOwned(QStringLiteral("unchecked.dev"), -3);

        // Offline: checked, but not one check could be made.
        OwnedDomain *offline = harness.seedOwned(QStringLiteral("offline.net"), 120);
        // With 0 good checks every kind becomes unknown, but with the text "Record missing". The
        // loop replaces that text, since a failed lookup says nothing about whether a record
        // exists.
        HealthSnapshot unreached = snapshot(0, HealthState::unknown);
        for (HealthCheck &check : unreached.checks)
            check.detail = QStringLiteral("DNS lookup failed");
        // The healthy certificate and site that snapshot() fills in are taken out again, because
        // nothing was reached.
        unreached.ssl.reset();
        unreached.http = HTTPInfo{};
        offline->setSnapshot(unreached);

        // Unknown, without a renewal date; and a name too long for its card.
        OwnedDomain *undated = harness.seedOwned(QStringLiteral("a-rather-long-domain-name-for-a-card.net"));
        // An empty date clears whatever seedOwned set; the undated editor picture depends on it.
        undated->setRenewalDate({});
        harness.context().save();

        const QStringList titles{QStringLiteral("soon.io renews in 12 days"), QStringLiteral("Certificate of soon.io expired"),
                                 QStringLiteral("DNS of soon.io changed")};
        const QList<EventKind> kinds{EventKind::renewal, EventKind::ssl, EventKind::dns};
        // Titles and kinds are paired by index, so both lists must stay equally long. The events
        // lie 1, 21 and 41 hours before the fixed time, as i * 20 + 1 gives for i = 0, 1 and 2.
        for (int i = 0; i < titles.size(); ++i) {
            auto *event = new DomainEvent(QStringLiteral("soon.io"), kinds.at(i), EventSource::portfolio, titles.at(i), {}, false);
            event->setDate(ScreenHarness::fixedNow().addSecs(-3600 * (i * 20 + 1)));
            harness.context().insert(event);
        }
        harness.context().save();
    }

private slots:
    void initTestCase()
    {
        // Site icons stay local: every tile shows its letter.
        FaviconImage::setSource([](QString) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; });
    }

    void gallery_data()
    {
        // Qt Test calls this before gallery() and then runs gallery() once for each row added
        // here.
        ScreenHarness::addAppearanceRows();
    }
    void gallery()
    {
        QFETCH(QString, appearance);
        ScreenHarness harness;
        // The appearance is set before the harness starts, so the window is built with it from the
        // beginning.
        harness.setAppearance(appearance);
        QVERIFY(harness.start());
        QQuickWindow *main = harness.openMain();
        QVERIFY(main);
        main->resize(1240, 820);
        Navigation *navigation = harness.state()->navigation();
        // A store that cannot be read says so, not that the portfolio is empty.
        QVERIFY(harness.context().store().exec(QStringLiteral("ALTER TABLE owned_domain RENAME TO owned_gone")));
        // The section is opened while its table is missing under the expected name, so reading the
        // list fails.
        navigation->selectSection(SidebarSection::portfolio);
        QVERIFY(harness.waitForItem(main, QStringLiteral("unreadableEmptyState")));
        QVERIFY(harness.grab(main, QStringLiteral("portfolio-unreadable")));
        // Everything below needs the table back under its own name. The rename is plain SQL on the
        // store, so the model is then told to read again.
        QVERIFY(harness.context().store().exec(QStringLiteral("ALTER TABLE owned_gone RENAME TO owned_domain")));
        QVERIFY(QMetaObject::invokeMethod(listModel(main), "refresh"));
        QVERIFY(harness.waitForItem(main, QStringLiteral("portfolioEmptyState")));
        QVERIFY(harness.grab(main, QStringLiteral("portfolio-empty")));

        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("addOwnedButton")));
        QVERIFY(harness.waitForItem(main, QStringLiteral("ownedDomainField")));
        ScreenHarness::settle();
        type(main, QStringLiteral("shop.co.uk"));
        QVERIFY(harness.grab(main, QStringLiteral("portfolio-add-sheet")));
        // The sheet is cancelled, so the typed name is never stored and does not add a seventh
        // card to the grid.
        QTest::keyClick(main, Qt::Key_Escape);
        QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("addOwnedSheet")));
        // The pointer leaves the toolbar, so no hover or help text stands in the pictures.
        QTest::mouseMove(main, QPoint(700, 700));

        seedPortfolio(harness);
        // Cards count from 0: index 5 is the last of the six seeded domains, so the whole grid is
        // there once it appears.
        QVERIFY(harness.waitForItem(main, QStringLiteral("ownedCard-5")));
        QVERIFY(harness.grab(main, QStringLiteral("portfolio-grid")));

        QObject *model = listModel(main);
        QVERIFY(model);
        // The filter menu with a filter chosen: the tag picker and "Reset" show.
        model->setProperty("filter", QVariant::fromValue(PortfolioModel::Filter::renewing));
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("portfolioFilterMenu")));
        QVERIFY(harness.waitForItem(main, QStringLiteral("resetFilterItem")));
        QVERIFY(harness.grab(main, QStringLiteral("portfolio-filter-menu")));
        QTest::keyClick(main, Qt::Key_Escape);
        // A closed menu may have destroyed its items or only hidden them; either counts as closed.
        QTRY_VERIFY(!harness.item(main, QStringLiteral("resetFilterItem"))
                    || !harness.item(main, QStringLiteral("resetFilterItem"))->isVisible());
        // The filter goes back to all before the query is set, so the empty result comes from the
        // search alone.
        model->setProperty("filter", QVariant::fromValue(PortfolioModel::Filter::all));
        QTest::mouseMove(main, QPoint(700, 700));
        // No seeded name, tag, registrar or note contains "zzz".
        model->setProperty("query", QStringLiteral("zzz"));
        QVERIFY(harness.waitForItem(main, QStringLiteral("noMatchEmptyState")));
        QVERIFY(harness.grab(main, QStringLiteral("portfolio-no-match")));
        model->setProperty("query", QString());

        // The detail, wide, then its lower sections.
        main->resize(1400, 980);
        navigation->setPortfolioPath({QStringLiteral("soon.io")});
        QVERIFY(harness.waitForItem(main, QStringLiteral("ownedDetailPage")));
        QVERIFY(harness.grab(main, QStringLiteral("portfolio-detail")));
        QQuickItem *editor = harness.waitForItem(main, QStringLiteral("registrationEditor"));
        scrollTo(main, editor);
        QVERIFY(harness.grab(editor, QStringLiteral("portfolio-editor-dated"), 8));
        ScreenHarness::click(harness.waitForItem(main, QStringLiteral("renewalPicker-date")));
        QVERIFY(harness.waitForItem(main, QStringLiteral("renewalPicker-grid")));
        // Right only moves the calendar's mark. Picking takes Return, so the Escape below leaves
        // the stored date as it was.
        QTest::keyClick(main, Qt::Key_Right);
        QVERIFY(harness.grab(main, QStringLiteral("portfolio-date-picker")));
        QTest::keyClick(main, Qt::Key_Escape);
        QTRY_VERIFY(!ScreenHarness::isOpen(main, QStringLiteral("renewalPicker-popup")));
        QQuickItem *records = harness.waitForItem(main, QStringLiteral("dnsRecordsSection"));
        scrollTo(main, records);
        QVERIFY(harness.grab(main, QStringLiteral("portfolio-detail-lower")));
        QVERIFY(harness.grab(records, QStringLiteral("portfolio-dns-records"), 8));

        // Stacked in a narrow window.
        main->resize(960, 820);
        // The layout changes some time after the resize, so the page is asked until it reports the
        // stacked form.
        QTRY_VERIFY(ScreenHarness::item(main, QStringLiteral("ownedDetailPage"))->property("stacked").toBool());
        scrollTo(main, harness.waitForItem(main, QStringLiteral("ownedHeader")));
        QVERIFY(harness.grab(main, QStringLiteral("portfolio-detail-stacked")));

        // A domain with no dates and no checks.
        main->resize(1400, 980);
        navigation->setPortfolioPath({QStringLiteral("a-rather-long-domain-name-for-a-card.net")});
        // A detail page with the same object name was already open for soon.io, so waiting for the
        // name alone could succeed too early; the page's domain tells the two apart.
        QTRY_VERIFY(ScreenHarness::item(main, QStringLiteral("ownedDetailPage"))->property("domain").toString()
                    == QStringLiteral("a-rather-long-domain-name-for-a-card.net"));
        ScreenHarness::settle();
        QVERIFY(harness.grab(main, QStringLiteral("portfolio-detail-unchecked")));
        // Looked up again, because the earlier pointer belongs to the page shown for soon.io.
        editor = harness.waitForItem(main, QStringLiteral("registrationEditor"));
        scrollTo(main, editor);
        QVERIFY(harness.grab(editor, QStringLiteral("portfolio-editor-undated"), 8));

        // Checked while offline: every tile says it could not check.
        navigation->setPortfolioPath({QStringLiteral("offline.net")});
        QTRY_VERIFY(ScreenHarness::item(main, QStringLiteral("ownedDetailPage"))->property("domain").toString()
                    == QStringLiteral("offline.net"));
        ScreenHarness::settle();
        QVERIFY(harness.grab(main, QStringLiteral("portfolio-detail-offline")));

        // Warnings gather over the whole run, so this one check at the end covers all the states
        // above and prints every warning if there are any.
        QVERIFY2(harness.warnings.isEmpty(), qPrintable(harness.warnings.join(u'\n')));
    }
};

QTEST_MAIN(TestScreenPortfolioGallery)
#include "tst_screen_portfolio_gallery.moc"
