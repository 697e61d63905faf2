/*
 * Drives the application's toasts through a scheduler that the tests advance by hand, so the
 * display time is checked to the millisecond without waiting for it. Several tests call
 * showToast() directly and count toastChanged, which comes once for a show, a replacement or a
 * hide. Others make the store refuse writes and expect an error toast from an operation or an
 * autosave. The remaining ones tie a toast's tint to the colours of Theme and to its appearance
 * setting.
 */
#include <QtTest>

#include "AppFixture.h"
#include "Theme.h"
#include "Wait.h"
#include "WatchedDomain.h"

using namespace std::chrono_literals;

// One toast at a time, hidden 2.4 s after it is shown; a new toast replaces the old one and
// the old one's timer never hides the new toast.
class TestToasts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Stops 1 ms short of the limit and then on it, 2399 + 1 = 2400: the toast must be there at
    // the first stop and gone at the second.
    void toastHidesAfterItsTime()
    {
        AppFixture app;
        QVERIFY(app.start());
        Toasts &state = *app.state->toasts();
        QSignalSpy changes(&state, &Toasts::toastChanged);

        state.showToast("Saved acme.com to Ideas", "idea", ToastTint::appAccent);
        QVERIFY(state.toast());
        QCOMPARE(changes.size(), 1);
        // toastValue() carries the same toast in a QVariant, which is null once nothing is shown.
        const Toast shown = state.toastValue().value<Toast>();
        QCOMPARE(shown.message, QStringLiteral("Saved acme.com to Ideas"));
        QCOMPARE(shown.icon, QStringLiteral("idea"));
        QCOMPARE(shown.tintText(), QStringLiteral("appAccent"));

        app.scheduler.advance(2399ms);
        QVERIFY(state.toast());
        app.scheduler.advance(1ms);
        QVERIFY(!state.toast());
        QVERIFY(state.toastValue().isNull());
        QCOMPARE(changes.size(), 2);
    }

    // The first toast is shown at 0 s and the second at 1 s, so the first would end at 2.4 s and
    // the second ends at 3.4 s.
    void newToastReplacesTheOld()
    {
        AppFixture app;
        QVERIFY(app.start());
        Toasts &state = *app.state->toasts();
        QSignalSpy changes(&state, &Toasts::toastChanged);

        state.showToast("first", "watch", ToastTint::systemBlue);
        app.scheduler.advance(1s);
        state.showToast("second", "portfolio", ToastTint::systemPurple);
        QCOMPARE(state.toast()->message, QStringLiteral("second"));
        // One change for each show: the replacement does not report a hide in between.
        QCOMPARE(changes.size(), 2);

        // 2.4 s after the first: the first timer was cancelled and hides nothing.
        app.scheduler.advance(1400ms);
        QCOMPARE(state.toast()->message, QStringLiteral("second"));
        // What is left is the hide of the second toast, 2400 - 1400 = 1000 ms away.
        QCOMPARE(app.scheduler.pendingCount(), 1);
        // 2.4 s after the second.
        app.scheduler.advance(1s);
        QVERIFY(!state.toast());
        // First shown, second shown, second hidden.
        QCOMPARE(changes.size(), 3);
        QCOMPARE(app.scheduler.pendingCount(), 0);
    }

    void sameTextTwiceIsTwoToasts()
    {
        AppFixture app;
        QVERIFY(app.start());
        Toasts &state = *app.state->toasts();
        QSignalSpy changes(&state, &Toasts::toastChanged);

        state.showToast("Copied acme.com", "copy", ToastTint::controlAccent);
        // A copy, because the next showToast() replaces the current toast.
        const Toast first = *state.toast();
        state.showToast("Copied acme.com", "copy", ToastTint::controlAccent);
        QCOMPARE(changes.size(), 2);
        // Message, icon and tint are equal, so the id alone tells the two apart, and the
        // comparison has to take it into account.
        QVERIFY(state.toast()->id != first.id);
        QVERIFY(!(*state.toast() == first));
    }

    void toastAfterTheLastOneWasHidden()
    {
        AppFixture app;
        QVERIFY(app.start());
        Toasts &state = *app.state->toasts();
        state.showToast("first", "watch", ToastTint::systemBlue);
        // Lands exactly on the limit. The second toast then gets a full 2400 ms of its own, again
        // checked as 2399 + 1.
        app.scheduler.advance(2400ms);
        QVERIFY(!state.toast());
        state.showToast("second", "watch", ToastTint::systemBlue);
        app.scheduler.advance(2399ms);
        QCOMPARE(state.toast()->message, QStringLiteral("second"));
        app.scheduler.advance(1ms);
        QVERIFY(!state.toast());
    }

    // An operation whose save the store refuses says so instead of confirming.
    void refusedSaveReplacesTheConfirmation_data()
    {
        // The table is the one whose inserts are refused, and the number picks the call in the
        // switch. They must match, or the refusal would not hit the operation's own insert.
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<int>("operation");
        QTest::newRow("saveIdea") << QByteArray("idea") << 0;
        QTest::newRow("watch") << QByteArray("watched_domain") << 1;
        QTest::newRow("addToPortfolio") << QByteArray("owned_domain") << 2;
    }
    void refusedSaveReplacesTheConfirmation()
    {
        QFETCH(QByteArray, table);
        QFETCH(int, operation);
        AppFixture app;
        QVERIFY(app.start());
        QVERIFY(app.refuseWrites("INSERT", table));
        EntryOperations &operations = *app.state->operations();
        switch (operation) {
        case 0:
            // Returns true although the insert is refused, so the result does not tell a caller
            // that the write failed; the toast does.
            QVERIFY(operations.saveIdea("acme.com"));
            break;
        case 1:
            operations.watch("acme.com");
            break;
        default:
            operations.addToPortfolio("acme.com");
        }
        // Read without a wait: the refusal must have replaced the confirmation by the time the
        // operation returns.
        const std::optional<Toast> toast = app.state->toasts()->toast();
        QVERIFY(toast);
        QCOMPARE(toast->message, QStringLiteral("Couldn't save: disk is full"));
        QCOMPARE(toast->icon, QStringLiteral("error"));
        QCOMPARE(toast->tint, ToastTint::systemOrange);
        // The change stays pending for the next save.
        QVERIFY(app.context().hasChanges());
    }

    void refusedAutosaveIsShown()
    {
        AppFixture app;
        QVERIFY(app.start());
        auto *item = app.context().insert(new WatchedDomain("acme.com"));
        // Saved while writes still work, so that the later change to this item is an UPDATE, the
        // statement refused next.
        QVERIFY(app.context().save());
        QVERIFY(app.refuseWrites("UPDATE", "watched_domain"));
        app.context().setAutosaveDelay(std::chrono::milliseconds(10));
        // No save() follows. The change alone has to start the autosave, whose failure arrives
        // later, hence the wait.
        item->setStageRaw("released");
        QVERIFY(Wait::until([&] { return app.state->toasts()->toast().has_value(); }));
        QCOMPARE(app.state->toasts()->toast()->message, QStringLiteral("Couldn't save: disk is full"));
    }

    // The toast carries its icon's colour as the kit resolves it, for the appearance in use.
    void tintIsTheKitColour()
    {
        AppFixture app;
        QVERIFY(app.start());
        Toasts &toasts = *app.state->toasts();
        // Fixed to light so that the switch to dark below is a real change, whatever the desktop
        // uses.
        Theme::instance()->setAppearance("light");
        toasts.showToast("Copied acme.com", "copy", ToastTint::controlAccent);
        QCOMPARE(toasts.toastValue().value<Toast>().tintColor(), Theme::instance()->controlAccent());
        QSignalSpy changes(&toasts, &Toasts::toastChanged);
        Theme::instance()->setAppearance("dark");
        // The toast itself is unchanged; the signal tells readers to fetch its colour again.
        QCOMPARE(changes.size(), 1);
        QCOMPARE(toasts.toastValue().value<Toast>().tintColor(), Theme::instance()->controlAccent());
        const QMetaObject &meta = Toast::staticMetaObject;
        // Read through the meta-object, tint is a QColor, while the C++ member of that name is a
        // ToastTint.
        QCOMPARE(meta.property(meta.indexOfProperty("tint")).metaType(), QMetaType::fromType<QColor>());
        // Theme is one shared instance, so the appearance is put back for the tests that follow.
        Theme::instance()->setAppearance("system");
    }

    // The text of a tint doubles as the name of a Theme property, so a rename on one side alone
    // breaks the lookup at the end.
    void tintNames()
    {
        QCOMPARE(toText(ToastTint::appAccent), QStringLiteral("appAccent"));
        QCOMPARE(toText(ToastTint::systemOrange), QStringLiteral("systemOrange"));
        QCOMPARE(toText(ToastTint::systemBlue), QStringLiteral("systemBlue"));
        QCOMPARE(toText(ToastTint::systemPurple), QStringLiteral("systemPurple"));
        QCOMPARE(toText(ToastTint::systemGreen), QStringLiteral("systemGreen"));
        QCOMPARE(toText(ToastTint::systemRed), QStringLiteral("systemRed"));
        QCOMPARE(toText(ToastTint::controlAccent), QStringLiteral("controlAccent"));
        // The kit resolves every application tint by that name.
        for (ToastTint tint : {ToastTint::appAccent, ToastTint::systemOrange, ToastTint::systemBlue, ToastTint::systemPurple,
                               ToastTint::systemGreen, ToastTint::systemRed, ToastTint::controlAccent})
            QVERIFY2(Theme::staticMetaObject.indexOfProperty(toText(tint).toLatin1()) >= 0, qPrintable(toText(tint)));
    }
};

QTEST_MAIN(TestToasts)
#include "tst_toasts.moc"
