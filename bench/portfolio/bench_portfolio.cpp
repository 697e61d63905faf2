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
#include "BenchApp.h"
#include "BenchSupport.h"
#include "ModelContext.h"
#include "OwnedDomain.h"
#include "portfolio/PortfolioModel.h"
#include "QmlPlugins.h"
#include "Settings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using BenchSupport::median;
using BenchSupport::ms;
using BenchSupport::report;

namespace {

constexpr int ownedCount = 10000;
constexpr double changeGoalMs = 50;
constexpr double frameGoalMs = 16.7;
constexpr int frames = 600;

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

void seed(ModelContext &context)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < ownedCount; ++i) {
        auto *owned = context.insert(new OwnedDomain(QStringLiteral("owned%1.com").arg(i)));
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
}

} // namespace

int main(int argc, char *argv[])
{
    BenchSupport::prepareQuickPlatform();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    Settings::instance()->useFile(dir.filePath(QStringLiteral("settings.ini")));
    const QString path =
        BenchSupport::preparedStore(app.arguments(), dir.path(), QStringLiteral("portfolio.sqlite"), seed);
    if (path.isEmpty())
        return 1;
    BenchSupport::BenchApp bench;
    if (!bench.start(path))
        return 1;
    AppState *state = bench.state();
    ModelContext &context = *state->context();

    // The first load: the store's rows into objects, their snapshots decoded, rows and figures.
    QElapsedTimer timer;
    timer.start();
    auto model = std::make_unique<PortfolioModel>(&context);
    const double firstLoadMs = ms(timer);
    report("first load: store to rows and figures", firstLoadMs, changeGoalMs);
    std::printf("rows: %d; %d domains, %d renewing, cost %s, %d need attention, %d DNS/SSL\n", model->rowCount(),
                model->totalCount(), model->renewingCount(), qPrintable(model->annualCostText()),
                model->attentionCount(), model->healthIssueCount());

    const auto measure = [](const char *what, const std::function<void(int)> &change) {
        BenchSupport::reportMedian(what, change, changeGoalMs);
    };
    using Filter = PortfolioModel::Filter;
    using Sort = PortfolioModel::Sort;
    measure("filter change (median)", [&](int i) { model->setFilter(Filter(1 + i % 3)); });
    model->setFilter(Filter::all);
    measure("sort change (median)", [&](int i) { model->setSort(Sort(1 + i % 3)); });
    model->setSort(Sort::renewal);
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
    QQuickWindow *window = bench.openMain();
    if (!window)
        return 1;
    timer.restart();
    QQuickItem *grid = bench.showSection(window, SidebarSection::portfolio, QStringLiteral("portfolioGrid"));
    if (!grid)
        return 1;
    std::printf("%-44s %8.1f ms\n", "section switch to a built grid", ms(timer));
    if (!BenchSupport::measureScrolling(window, grid, frames, frameGoalMs))
        return 1;
    return 0;
}
