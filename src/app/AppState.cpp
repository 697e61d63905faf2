#include "AppState.h"

#include "LegacyCollections.h"
#include "ModelContext.h"
#include "Settings.h"
#include "Store.h"

#include <QJSEngine>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
AppState *sharedState = nullptr;
} // namespace

const QString AppState::storeFailurePrefix = QStringLiteral("Unable to open the Quillomere store: ");

AppState::AppState(const Environment &environment)
    : m_windows(environment.windows)
    , m_clipboard(environment.clipboard)
    , m_urlOpener(environment.urlOpener)
    , m_scheduler(environment.scheduler ? environment.scheduler : &Scheduler::system())
    , m_toastDuration(environment.toastDuration)
{
    m_capture = new CaptureModel(environment.lookupService, *m_scheduler, this);
    m_capture->setLiveCheckDelay(environment.liveCheckDelay);
}

std::unique_ptr<AppState> AppState::start(Environment environment, QString *fatalError)
{
    // The capture model and the initial values come first, as the constructor makes them.
    std::unique_ptr<AppState> state(new AppState(environment));

    registerDefaultSettings();

    const QString path = environment.storePath.isEmpty() ? Store::defaultPath() : environment.storePath;
    QString error;
    state->m_context = ModelContext::open(path, &error);
    if (!state->m_context) {
        if (fatalError)
            *fatalError = storeFailurePrefix + error;
        return nullptr;
    }

    if (environment.makeMonitor)
        state->m_monitor = environment.makeMonitor(state->m_context.get());
#if defined(__GLIBC__)
    // A sweep makes and frees a great many small objects (replies, parsed records, events).
    // glibc keeps the freed pages inside its heap, where they count as resident memory that
    // only grows over a long session; handing them back once a sweep is over keeps it flat.
    if (state->m_monitor)
        connect(state->m_monitor.get(), &Monitor::lastSweepChanged, state.get(), [] { malloc_trim(0); });
#endif

    migrateLegacyCollections(*state->m_context);

    if (!state->m_windows) {
        state->m_ownWindows = std::make_unique<QtWindowController>();
        state->m_windows = state->m_ownWindows.get();
    }
    if (!state->m_clipboard) {
        state->m_ownClipboard = std::make_unique<QtClipboard>();
        state->m_clipboard = state->m_ownClipboard.get();
    }
    if (!state->m_urlOpener) {
        state->m_ownUrlOpener = std::make_unique<QtUrlOpener>();
        state->m_urlOpener = state->m_ownUrlOpener.get();
    }

    AppState *raw = state.get();
    raw->m_toasts = new Toasts(*raw->m_scheduler, raw->m_toastDuration, raw);
    raw->m_navigation = new Navigation(raw->m_context.get(), raw->m_windows, raw->m_toasts, raw);
    EntryOperations::Environment operations;
    operations.context = raw->m_context.get();
    operations.monitor = raw->m_monitor.get();
    operations.navigation = raw->m_navigation;
    operations.toasts = raw->m_toasts;
    operations.clipboard = raw->m_clipboard;
    operations.urlOpener = raw->m_urlOpener;
    raw->m_operations = new EntryOperations(operations, raw);
    raw->m_sidebar = new SidebarModel(raw->m_context.get(), raw->m_navigation, raw->m_operations, raw);
    raw->m_activity = new ActivityModel(raw->m_context.get(), raw->m_navigation, raw->m_toasts, raw);
    raw->m_commands = new AppCommands(raw, raw);

    // An edit saved by the context's own timer has nobody waiting for the answer; a refusal
    // must still reach the user.
    connect(raw->m_context.get(), &ModelContext::autosaveFailed, raw->m_toasts, &Toasts::showSaveFailure);

    sharedState = raw;
    return state;
}

AppState::~AppState()
{
    if (sharedState == this)
        sharedState = nullptr;
    // The parts refer to the context and the monitor; they go first, then the monitor, whose
    // checks refer to the context.
    delete m_commands;
    m_commands = nullptr;
    delete m_activity;
    m_activity = nullptr;
    delete m_sidebar;
    m_sidebar = nullptr;
    delete m_operations;
    m_operations = nullptr;
    delete m_navigation;
    m_navigation = nullptr;
    delete m_toasts;
    m_toasts = nullptr;
    m_monitor.reset();
}

AppState *AppState::shared()
{
    return sharedState;
}

AppState *AppState::create(QQmlEngine *, QJSEngine *engine)
{
    AppState *state = shared();
    Q_ASSERT_X(state, "AppState", "the application state is started before QML uses it");
    if (state)
        engine->setObjectOwnership(state, QJSEngine::CppOwnership);
    return state;
}

void AppState::showQuickCapturePanel()
{
    emit quickCapturePanelRequested();
}
