#pragma once

#include "AppState.h"
#include "FakeDesktop.h"
#include "FakeLookupService.h"
#include "ManualScheduler.h"
#include "ServiceMonitorServices.h"
#include "TempSettings.h"

#include <QTemporaryDir>

#include <memory>

// An application state on a fresh store and fresh settings, with recording desktop fakes, a
// hand-driven scheduler and a real monitor whose lookups go to a FakeLookupService. Websites
// are probed on a closed loopback port, so an owned domain's check fails fast and stays local.
struct AppFixture
{
    AppFixture();
    ~AppFixture();

    QString storePath() const { return dir.filePath(QStringLiteral("store.sqlite")); }
    AppState::Environment environment();
    // Starts (or restarts) the state; false when the store could not be opened.
    bool start();
    void stop() { state.reset(); }

    ModelContext &context() { return *state->context(); }
    // The rows this run of the state wrote to the store.
    int storeChanges();
    // From now on the store refuses every `operation` ("INSERT", "UPDATE", "DELETE") on `table`
    // with "disk is full", as a full disk would; false when that could not be arranged.
    bool refuseWrites(const QByteArray &operation, const QByteArray &table);

    TempSettings settings;
    QTemporaryDir dir;
    FakeLookupService lookups;
    FakeWindows windows;
    FakeClipboard clipboard;
    FakeUrlOpener urls;
    ManualScheduler scheduler;
    std::shared_ptr<ServiceMonitorServices> monitorServices;
    QString fatalError;
    std::unique_ptr<AppState> state;
};
