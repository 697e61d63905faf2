#include <QtTest>

#include "AppFixture.h"
#include "Theme.h"

using namespace std::chrono_literals;

// One toast at a time, hidden 2.4 s after it is shown; a new toast replaces the old one and
// the old one's timer never hides the new toast.
class TestToasts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void toastHidesAfterItsTime()
    {
        AppFixture app;
        QVERIFY(app.start());
        Toasts &state = *app.state->toasts();
        QSignalSpy changes(&state, &Toasts::toastChanged);

        state.showToast("Saved acme.com to Ideas", "idea", ToastTint::appAccent);
        QVERIFY(state.toast());
        QCOMPARE(changes.size(), 1);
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
        QCOMPARE(changes.size(), 2);

        // 2.4 s after the first: the first timer was cancelled and hides nothing.
        app.scheduler.advance(1400ms);
        QCOMPARE(state.toast()->message, QStringLiteral("second"));
        QCOMPARE(app.scheduler.pendingCount(), 1);
        // 2.4 s after the second.
        app.scheduler.advance(1s);
        QVERIFY(!state.toast());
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
        const Toast first = *state.toast();
        state.showToast("Copied acme.com", "copy", ToastTint::controlAccent);
        QCOMPARE(changes.size(), 2);
        QVERIFY(state.toast()->id != first.id);
        QVERIFY(!(*state.toast() == first));
    }

    void toastAfterTheLastOneWasHidden()
    {
        AppFixture app;
        QVERIFY(app.start());
        Toasts &state = *app.state->toasts();
        state.showToast("first", "watch", ToastTint::systemBlue);
        app.scheduler.advance(2400ms);
        QVERIFY(!state.toast());
        state.showToast("second", "watch", ToastTint::systemBlue);
        app.scheduler.advance(2399ms);
        QCOMPARE(state.toast()->message, QStringLiteral("second"));
        app.scheduler.advance(1ms);
        QVERIFY(!state.toast());
    }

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
                               ToastTint::systemGreen, ToastTint::systemRed})
            QVERIFY2(Theme::staticMetaObject.indexOfProperty(toText(tint).toLatin1()) >= 0, qPrintable(toText(tint)));
    }
};

QTEST_MAIN(TestToasts)
#include "tst_toasts.moc"
