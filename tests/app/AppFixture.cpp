/*
 * Builds an AppState around the fakes and a store in a temporary folder, and can restart it on
 * that same store. The monitor services are made once and shared by the monitors of successive
 * states. context(), storeChanges() and refuseWrites() dereference the state, so start() must have
 * succeeded first.
 */
#include "AppFixture.h"

#include "FakeTcpServer.h"
#include "ModelContext.h"
#include "Monitor.h"

#include <sqlite3.h>

AppFixture::AppFixture()
{
    WebInspectorOptions options;
    const quint16 port = FakeTcpServer::closedPort();
    options.siteAddress = [port](const QString &scheme, const QString &) {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2/").arg(scheme).arg(port));
    };
    options.requestTimeout = std::chrono::milliseconds(500);
    options.resourceTimeout = std::chrono::milliseconds(500);
    monitorServices = std::make_shared<ServiceMonitorServices>(&lookups, options);
}

AppFixture::~AppFixture()
{
    state.reset();
}

AppState::Environment AppFixture::environment()
{
    AppState::Environment environment;
    environment.storePath = storePath();
    environment.lookupService = &lookups;
    auto services = monitorServices;
    environment.makeMonitor = [services](ModelContext *context) {
        return std::make_unique<Monitor>(context, services, nullptr);
    };
    environment.windows = &windows;
    environment.clipboard = &clipboard;
    environment.urlOpener = &urls;
    environment.scheduler = &scheduler;
    return environment;
}

bool AppFixture::start()
{
    // Without this the old state would still be alive while the new one opened the same store
    // path.
    state.reset();
    state = AppState::start(environment(), &fatalError);
    return state != nullptr;
}

int AppFixture::storeChanges()
{
    return sqlite3_total_changes(context().store().handle());
}

bool AppFixture::refuseWrites(const QByteArray &operation, const QByteArray &table)
{
    // A TEMP trigger belongs to this connection and is not stored in the file. Its name holds both
    // arguments, so asking twice for the same pair fails.
    const QByteArray sql = "CREATE TEMP TRIGGER refuse_" + operation + "_" + table + " BEFORE " + operation + " ON "
        + table + " BEGIN SELECT RAISE(ABORT, 'disk is full'); END";
    return sqlite3_exec(context().store().handle(), sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}
