// Portfolio benchmark: a store of 10,000 owned domains, each with a stored health snapshot of
// eight checks (most healthy, some with warnings, some with a failed certificate, a few never
// checked), renewal dates spread from a month past to a year ahead (a tenth undated), a fifth
// tagged, half with a cost. Measures how long the portfolio list takes from the store to its
// first rows and figures, how long each change of filter, sort, tag and search takes to give the
// new rows with the four figures, and how long one saved edit of an owned domain takes to reach
// the list again. Goals: each under 50 ms.
//
// Then it opens the real main window on the portfolio and scrolls the card grid by a fixed step
// on every frame for 600 frames, logging the frame times (the gaps between swaps, which hold the
// whole cost of a frame: Xvfb has no vsync). Goal: 95 % of frames within 16.7 ms. Run under
// Xvfb with QT_QPA_PLATFORM=xcb for figures that mean something; offscreen draws with the
// software renderer.
//
// bench_portfolio [store file]   builds the store when the file does not exist yet.

#include "AppState.h"
#include "AppWindows.h"
#include "ModelContext.h"
#include "OwnedDomain.h"
#include "PortfolioModel.h"
#include "QmlPlugins.h"
#include "Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int ownedCount = 10000;
constexpr double changeGoalMs = 50;
constexpr double frameGoalMs = 16.7;
constexpr int frames = 600;

double ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void report(const char *what, double figure, double goal)
{
    std::printf("%-48s %8.1f ms  (goal < %.0f ms)%s\n", what, figure, goal, figure < goal ? "" : "  OVER TARGET");
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

double percentile(QList<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values.at(qMin(values.size() - 1, qsizetype(values.size() * p)));
}

HealthSnapshot snapshotFor(int i, const QDateTime &now)
{
    HealthSnapshot snapshot;
    snapshot.checkedAt = now.addSecs(-(i % 1440) * 60);
    const int shape = i % 20; // 0-13 healthy, 14-16 warnings, 17-18 a failed certificate
    for (const HealthCheck::Kind kind : HealthCheck::allKinds()) {
        HealthState state = HealthState::good;
        if (shape >= 14 && shape <= 16 && (kind == HealthCheck::Kind::spf || kind == HealthCheck::Kind::dmarc))
            state = HealthState::warning;
        if (shape >= 17 && kind == HealthCheck::Kind::ssl)
            state = HealthState::bad;
        snapshot.checks.append(HealthCheck{kind, state, state == HealthState::good ? QStringLiteral("Looks fine")
                                                                                   : QStringLiteral("Needs a look")});
    }
    snapshot.ssl = SSLInfo{shape < 17, shape < 17 ? std::nullopt : std::optional<QString>(QStringLiteral("Certificate expired")),
                           now.addDays(30 + i % 300), QStringLiteral("R3"), QStringLiteral("CN=owned%1.com").arg(i)};
    snapshot.http = HTTPInfo{true, 200, QStringLiteral("https://owned%1.com/").arg(i), {}, {}};
    snapshot.dns.nameservers = {QStringLiteral("ns1.host.net"), QStringLiteral("ns2.host.net")};
    snapshot.dns.addresses = {QStringLiteral("192.0.2.%1").arg(i % 250)};
    snapshot.dns.mx = {QStringLiteral("10 mail.host.net")};
    snapshot.dns.txt = {QStringLiteral("v=spf1 include:_spf.host.net -all")};
    return snapshot;
}

bool build(const QString &path)
{
    QString error;
    auto context = ModelContext::open(path, &error);
    if (!context) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(error));
        return false;
    }
    context->setAutosaveEnabled(false);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < ownedCount; ++i) {
        auto *owned = context->insert(new OwnedDomain(QStringLiteral("owned%1.com").arg(i)));
        owned->setAddedAt(now.addSecs(-i * 600));
        owned->setRegistrar(QStringLiteral("Registrar %1").arg(i % 9));
        if (i % 10 != 0)
            owned->setRenewalDate(now.addDays(-30 + (i * 37) % 430));
        if (i % 2 == 0)
            owned->setRenewalCost(8.5 + i % 40);
        if (i % 5 == 0)
            owned->setTags({QStringLiteral("tag%1").arg(i % 7), QStringLiteral("client")});
        if (i % 20 != 19)
            owned->setSnapshot(snapshotFor(i, now));
    }
    if (!context->save()) {
        std::fprintf(stderr, "building failed: %s\n", qPrintable(context->lastError()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Settings::instance()->useFile(dir.filePath(QStringLiteral("settings.ini")));
    const QStringList args = app.arguments();
    const QString path = args.size() > 1 ? args.at(1) : dir.filePath(QStringLiteral("portfolio.sqlite"));
    if (!QFile::exists(path)) {
        QElapsedTimer building;
        building.start();
        if (!build(path))
            return 1;
        std::printf("built the store in %.0f ms\n", ms(building));
    }

    auto windowHost = std::make_unique<AppWindows>(AppWindows::Environment{});
    AppWindows &windows = *windowHost;
    AppState::Environment environment;
    environment.storePath = path;
    environment.windows = &windows;
    QString error;
    std::unique_ptr<AppState> state = AppState::start(environment, &error);
    if (!state) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    state->navigation()->openWindowAction = [&windows](const QString &id) { windows.openWindow(id); };
    ModelContext &context = *state->context();
    context.setAutosaveEnabled(false);

    // The first load: the store's rows into objects, their snapshots decoded, rows and figures.
    QElapsedTimer timer;
    timer.start();
    auto model = std::make_unique<PortfolioModel>(&context);
    const double firstLoadMs = ms(timer);
    report("first load: store to rows and figures", firstLoadMs, changeGoalMs);
    std::printf("rows: %d; %d domains, %d renewing, cost %s, %d need attention, %d DNS/SSL\n", model->rowCount(),
                model->totalCount(), model->renewingCount(), qPrintable(model->annualCostText()),
                model->attentionCount(), model->healthIssueCount());

    const auto measure = [&](const char *what, const std::function<void(int)> &change) {
        QList<double> times;
        for (int i = 0; i < 9; ++i) {
            timer.restart();
            change(i);
            times.append(ms(timer));
        }
        report(what, median(times), changeGoalMs);
    };
    const QStringList filters = model->filterLabels();
    const QStringList sorts = model->sortLabels();
    measure("filter change (median)", [&](int i) { model->setFilter(filters.at(1 + i % 3)); });
    model->setFilter(filters.first());
    measure("sort change (median)", [&](int i) { model->setSort(sorts.at(1 + i % 3)); });
    model->setSort(sorts.first());
    measure("tag change (median)", [&](int i) {
        model->setTag(i % 2 ? QStringLiteral("tag%1").arg(i % 7) : QString());
    });
    model->setTag(QString());
    measure("search keystroke (median)", [&](int i) { model->setQuery(QStringLiteral("owned12").left(1 + i % 7)); });
    model->setQuery(QString());

    // One edit saved, as the registration editor's autosave does it: back in the rows and figures.
    const QList<OwnedDomain *> owned = context.fetch<OwnedDomain>();
    measure("one owned domain saved, list back (median)", [&](int i) {
        OwnedDomain *item = owned.at(i * 97);
        item->setRenewalCost(item->renewalCost() + 1);
        context.save();
    });
    measure("one snapshot saved, list back (median)", [&](int i) {
        owned.at(i * 89 + 1)->setSnapshot(snapshotFor(i * 3, QDateTime::currentDateTimeUtc()));
        context.save();
    });
    model.reset();
    // The same save with no portfolio list open: what the store and the rest of the
    // application take, so the list's own share is the difference.
    measure("the same save with no list open (median)", [&](int i) {
        OwnedDomain *item = owned.at(i * 97 + 3);
        item->setRenewalCost(item->renewalCost() + 1);
        context.save();
    });
    if (qEnvironmentVariableIsSet("QUILLOMERE_BENCH_NO_WINDOW"))
        return 0;

    // Scrolling the real card grid.
    QQuickWindow *window = windows.openWindow(AppWindows::mainId);
    if (!window) {
        std::fprintf(stderr, "the main window did not open\n");
        return 1;
    }
    window->resize(1240, 820);
    timer.restart();
    state->navigation()->selectSection(SidebarSection::portfolio);
    QQuickItem *grid = nullptr;
    QElapsedTimer waiting;
    waiting.start();
    while (!grid && waiting.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        grid = window->findChild<QQuickItem *>(QStringLiteral("portfolioGrid"));
    }
    if (!grid) {
        std::fprintf(stderr, "the portfolio grid did not appear\n");
        return 1;
    }
    std::printf("%-48s %8.1f ms\n", "section switch to a built grid", ms(timer));
    std::printf("renderer: %d\n", int(window->rendererInterface()->graphicsApi()));
    QList<double> gaps;
    QElapsedTimer frame;
    int step = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
        if (step > 0)
            gaps.append(ms(frame));
        frame.restart();
        if (++step > frames) {
            QCoreApplication::quit();
            return;
        }
        // The swap may come from the render thread: the step and the next frame are asked for on
        // the GUI thread.
        QMetaObject::invokeMethod(
            grid,
            [grid, window] {
                grid->setProperty("contentY", grid->property("contentY").toReal() + 37);
                window->update();
            },
            Qt::QueuedConnection);
    }, Qt::DirectConnection);
    window->update();
    QTimer::singleShot(60000, &app, &QCoreApplication::quit);
    app.exec();
    if (gaps.isEmpty()) {
        std::fprintf(stderr, "no frames\n");
        return 1;
    }
    const auto over = std::count_if(gaps.cbegin(), gaps.cend(), [](double gap) { return gap > 20; });
    std::printf("frames: %lld, p50 %.1f ms, p95 %.1f ms, over 20 ms: %.1f %%\n", qint64(gaps.size()),
                percentile(gaps, 0.5), percentile(gaps, 0.95), 100.0 * double(over) / double(gaps.size()));
    report("scrolling: 95th percentile frame", percentile(gaps, 0.95), frameGoalMs);
    // The windows bind to the state: they go first.
    windowHost.reset();
    return 0;
}
