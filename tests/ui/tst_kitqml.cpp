#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include "FaviconImage.h"
#include "Settings.h"
#include "TempSettings.h"
#include "TempStore.h"
#include "WatchedDomain.h"

#include <memory>

Q_IMPORT_QML_PLUGIN(Quillomere_KitPlugin)

// What the components' owners would do with the application's operations, done straight on the
// test's store.
class TestActions : public QObject
{
    Q_OBJECT
public:
    explicit TestActions(ModelContext *context)
        : m_context(context)
    {
    }
    Q_INVOKABLE void watch(const QString &domain)
    {
        m_context->insert(new WatchedDomain(domain));
        m_context->save();
    }

private:
    ModelContext *m_context;
};

class TestSettings : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE void setExtensions(const QString &text)
    {
        Settings::instance()->setValue(SettingsKey::defaultExtensions, text);
    }
    Q_INVOKABLE QString extensionsText() const
    {
        return Settings::instance()->string(SettingsKey::defaultExtensions);
    }
};

// Runs the component tests in qml/ against the kit module compiled into this executable, with a
// private settings file, a temporary store and no site icons from the network.
class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        m_settings = std::make_unique<TempSettings>();
        m_store = std::make_unique<TempStore>();
        m_actions = std::make_unique<TestActions>(&m_store->context());
        FaviconImage::setSource([](QString) -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; });
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        // A static QML module's qmldir lives under qrc:/<URI path>/.
        engine->addImportPath(QStringLiteral("qrc:/"));
        engine->rootContext()->setContextProperty(QStringLiteral("testStore"), &m_store->context());
        engine->rootContext()->setContextProperty(QStringLiteral("testActions"), m_actions.get());
        engine->rootContext()->setContextProperty(QStringLiteral("testSettings"), &m_testSettings);
    }
    void cleanupTestCase()
    {
        m_actions.reset();
        m_store.reset();
        m_settings.reset();
    }

private:
    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<TempStore> m_store;
    std::unique_ptr<TestActions> m_actions;
    TestSettings m_testSettings;
};

QUICK_TEST_MAIN_WITH_SETUP(tst_kitqml, Setup)
#include "tst_kitqml.moc"
