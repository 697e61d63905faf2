/*
 * Runs a small QML object against a started application, to prove that bindings and calls work
 * across the QML boundary. The fixture fills the store, the probe binds to the singletons and
 * wraps the operations in functions, and the test invokes those functions from C++ and reads the
 * effects back through the probe's properties. The steps share one application, so later checks
 * build on the state left by earlier ones.
 */
#include <QtTest>

#include "AppFixture.h"
#include "Idea.h"
#include "ModelContext.h"
#include "Project.h"
#include "WatchedDomain.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// Statically linked QML modules are registered through these macros; without them the engine could
// not resolve the imports in the probe.
Q_IMPORT_QML_PLUGIN(Quillomere_AppPlugin)
Q_IMPORT_QML_PLUGIN(Quillomere_KitPlugin)

// QML reaches the application through the typed module Quillomere.App: the AppState singleton
// with its parts, the settings and the presentation helpers, and the operations it may call.
class TestAppQml : public QObject
{
    Q_OBJECT

private:
    // Compiles the body behind two import lines, so line numbers in a reported error are two
    // higher than in the body. Returns null after printing the errors when the object cannot be
    // created. The caller owns the object and must destroy it before the engine.
    std::unique_ptr<QObject> load(QQmlEngine &engine, const QByteArray &body)
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Quillomere.App\n" + body, QUrl("qrc:/probe.qml"));
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            qWarning("%s", qPrintable(component.errorString()));
        return object;
    }

private Q_SLOTS:
    void qmlBindsTheStateAndCallsTheOperations()
    {
        AppFixture app;
        QVERIFY(app.start());
        // This single watched domain is what the sidebar's count of "1" comes from.
        app.context().insert(new WatchedDomain("acme.com"));
        auto *collection = app.context().insert(new Project("Brands", {}, 0));
        app.context().save();

        // Declared after the application and before the probe, so destruction runs probe, engine,
        // application and no binding outlives the state it reads.
        QQmlEngine engine;
        engine.addImportPath("qrc:/");
        auto probe = load(engine, R"(
QtObject {
    property int section: AppState.navigation.section
    property bool activityEmpty: AppState.activity.empty
    property string watchCount: AppState.sidebar.sections.data(AppState.sidebar.sections.index(2, 0), SidebarSectionListModel.CountTextRole)
    property string shortLabel: Presentation.stage("released", false).shortLabel
    property var extensions: Settings.defaultExtensions()
    property string toastMessage: AppState.toasts.toast ? AppState.toasts.toast.message : ""
    property color toastTint: AppState.toasts.toast ? AppState.toasts.toast.tint : "transparent"
    function save() { return AppState.operations.saveIdea("My Shop") }
    function saveInto() {
        const collection = AppState.sidebar.collections.projectAt(0)
        return AppState.operations.saveIdea("beta", "notes", ["tag"], [collection], AppState.capture.results.lookups(), true)
    }
    function add() { AppState.operations.addToPortfolio("acme.net") }
    function goWatchlist() { AppState.commands.goToSection(SidebarSections.SidebarSection.watchlist) }
    function toast() { AppState.toasts.showToast("Copied x", "copy", ToastTints.ToastTint.controlAccent) }
}
)");
        QVERIFY(probe);
        QCOMPARE(probe->property("section").toInt(), int(SidebarSection::capture));
        QCOMPARE(probe->property("activityEmpty").toBool(), true);
        // The probe reads row 2 of the sidebar sections, which is the watchlist: capture is 0 and
        // ideas is 1.
        QCOMPARE(probe->property("watchCount").toString(), QStringLiteral("1"));
        QCOMPARE(probe->property("shortLabel").toString(), QStringLiteral("Available"));
        QCOMPARE(probe->property("extensions").toStringList().value(0), QStringLiteral("com"));

        // A QML function without type annotations returns a QVariant, so the return argument must
        // have that type; the object is then unpacked from it.
        QVariant saved;
        QVERIFY(QMetaObject::invokeMethod(probe.get(), "save", Q_RETURN_ARG(QVariant, saved)));
        auto *idea = qobject_cast<Idea *>(saved.value<QObject *>());
        QVERIFY(idea);
        // "My Shop" loses its space and capitals, and gets com, the first default extension.
        QCOMPARE(idea->name(), QStringLiteral("myshop.com"));
        // The probe was created before any toast existed, so this also shows that its binding
        // follows the change.
        QCOMPARE(probe->property("toastMessage").toString(), QStringLiteral("Saved myshop.com to Ideas"));

        QVERIFY(QMetaObject::invokeMethod(probe.get(), "saveInto", Q_RETURN_ARG(QVariant, saved)));
        idea = qobject_cast<Idea *>(saved.value<QObject *>());
        QVERIFY(idea);
        // The JavaScript array holding one project has to arrive as a typed list with the very
        // same object in it.
        QCOMPARE(idea->collections(), QList<Project *>{collection});
        QCOMPARE(idea->tags(), QStringList{"tag"});

        QVERIFY(QMetaObject::invokeMethod(probe.get(), "add"));
        QVERIFY(app.state->navigation()->findOwned("acme.net"));

        QVERIFY(QMetaObject::invokeMethod(probe.get(), "goWatchlist"));
        // The section was capture when the probe loaded; the enum value passed from QML moves it,
        // and the bound property follows.
        QCOMPARE(probe->property("section").toInt(), int(SidebarSection::watchlist));

        // The toast's tint reaches QML as the kit's colour, not as a name.
        QVERIFY(QMetaObject::invokeMethod(probe.get(), "toast"));
        QCOMPARE(probe->property("toastTint").value<QColor>(), toastTintColor(ToastTint::controlAccent, false));
    }
};

QTEST_MAIN(TestAppQml)
#include "tst_appqml.moc"
