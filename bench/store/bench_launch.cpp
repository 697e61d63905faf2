// Launch benchmark: the real application started on bench_store's heavy store (10,000 ideas,
// 1,000 watched, 1,000 owned, 100,000 events, or --scale times as many) under X, and the time
// from starting the process to each step of its launch: main() entered, the application state
// (store, monitor, sidebar) ready, the windows made, the main window's first frame, and its first
// frame showing the first screen with its rows (goal: within 500 ms). Each run starts afresh: a
// new process on a fresh copy of the store, in a private home, with the tour already done.
//
// The application reports its steps with the monotonic clock when QUILLOMERE_LAUNCH_REPORT is
// set (see Launch::reportStep); this program reads that clock just before starting it.
//
// bench_launch [--scale N] [--runs R] [store file]
//     builds the store when the file does not exist yet. Uses $DISPLAY when set, else starts
//     its own Xvfb.

#include "SeededStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <time.h>

namespace {

const QStringList steps = {QStringLiteral("main"),         QStringLiteral("state"),
                           QStringLiteral("state-ready"),  QStringLiteral("windows"),
                           QStringLiteral("windows-open"), QStringLiteral("first-frame"),
                           QStringLiteral("first-frame-with-rows")};

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll().split(' ').value(0)) : QStringLiteral("?");
}

// An Xvfb of our own on a free display; stopped with this object.
class OwnDisplay
{
public:
    bool start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            std::fprintf(stderr, "no DISPLAY and no Xvfb to start\n");
            return false;
        }
        for (int display = 91; display < 120; ++display) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display))
                || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)))
                continue;
            m_xvfb.start(xvfb, {QStringLiteral(":%1").arg(display), QStringLiteral("-screen"), QStringLiteral("0"),
                                QStringLiteral("1400x1000x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!m_xvfb.waitForStarted(10000))
                continue;
            QElapsedTimer waited;
            waited.start();
            while (waited.elapsed() < 10000 && m_xvfb.state() == QProcess::Running
                   && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)))
                m_xvfb.waitForFinished(50);
            if (m_xvfb.state() == QProcess::Running) {
                m_name = QStringLiteral(":%1").arg(display);
                return true;
            }
        }
        std::fprintf(stderr, "Xvfb did not start\n");
        return false;
    }
    ~OwnDisplay()
    {
        if (m_xvfb.state() != QProcess::NotRunning) {
            m_xvfb.terminate();
            m_xvfb.waitForFinished(5000);
        }
    }
    QString name() const { return m_name; }

private:
    QProcess m_xvfb;
    QString m_name;
};

// One launch: the milliseconds from the start to each step reached; empty when it failed.
QHash<QString, double> launchOnce(const QString &app, const QString &store, const QString &display)
{
    QTemporaryDir home;
    const QString data = home.filePath(QStringLiteral("data/Quillomere"));
    const QString config = home.filePath(QStringLiteral("config/Quillomere"));
    const QString runtime = home.filePath(QStringLiteral("run"));
    QDir().mkpath(data);
    QDir().mkpath(config);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (!QFile::copy(store, data + QStringLiteral("/Quillomere.sqlite"))) {
        std::fprintf(stderr, "cannot copy the store\n");
        return {};
    }
    QFile settings(config + QStringLiteral("/Quillomere.conf"));
    if (!settings.open(QIODevice::WriteOnly) || settings.write("[General]\nhasCompletedOnboarding=true\n") < 0)
        return {};
    settings.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // No session bus: notifications and the desktop's appearance fall back quietly.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home.filePath(QStringLiteral("no-bus")));
    environment.insert(QStringLiteral("QUILLOMERE_LAUNCH_REPORT"), QStringLiteral("1"));

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 started = monotonicNs();
    process.start(app, {});
    QHash<QString, double> reached;
    QByteArray pending;
    QElapsedTimer waited;
    waited.start();
    while (!reached.contains(steps.last()) && waited.elapsed() < 30000 && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        pending += process.readAllStandardError();
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QList<QByteArray> words = pending.left(end).split(' ');
            pending.remove(0, end + 1);
            if (words.size() == 3 && words.at(0) == "launch:")
                reached.insert(QString::fromLatin1(words.at(1)), double(words.at(2).toLongLong() - started) / 1e6);
        }
    }
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    if (!reached.contains(steps.last())) {
        std::fprintf(stderr, "the launch did not show its first screen: %s\n", process.readAllStandardError().constData());
        return {};
    }
    return reached;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QStringList args = application.arguments().mid(1);
    int scale = 1;
    int runs = 7;
    while (args.size() >= 2 && args.at(0).startsWith(QLatin1String("--"))) {
        if (args.at(0) == QLatin1String("--scale"))
            scale = std::max(1, args.at(1).toInt());
        else if (args.at(0) == QLatin1String("--runs"))
            runs = std::max(1, args.at(1).toInt());
        args = args.mid(2);
    }

    QTemporaryDir scratch;
    const QString store = !args.isEmpty() ? args.at(0) : scratch.filePath(QStringLiteral("bench.sqlite"));
    if (!QFile::exists(store)) {
        SeededStore::Shape shape;
        shape.scale = scale;
        QString error;
        if (!SeededStore::build(store, shape, &error)) {
            std::fprintf(stderr, "building %s failed: %s\n", qPrintable(store), qPrintable(error));
            return 1;
        }
    }

    OwnDisplay own;
    QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty()) {
        if (!own.start())
            return 1;
        display = own.name();
    }

    const QString app = QStringLiteral(QUILLOMERE_APP);
    std::printf("launching %s %d times on %s (scale %d), display %s, load average %s\n", qPrintable(app), runs,
                qPrintable(store), scale, qPrintable(display), qPrintable(loadAverage()));
    QHash<QString, QList<double>> figures;
    for (int run = 0; run < runs; ++run) {
        const QHash<QString, double> reached = launchOnce(app, store, display);
        if (reached.isEmpty())
            return 1;
        for (auto it = reached.cbegin(); it != reached.cend(); ++it)
            figures[it.key()].append(it.value());
    }
    std::printf("from the start of the process, over %d launches:   median   (best - worst)\n", runs);
    for (const QString &step : steps) {
        QList<double> values = figures.value(step);
        if (values.isEmpty())
            continue;
        std::sort(values.begin(), values.end());
        std::printf("  %-24s %8.0f ms  (%.0f - %.0f)\n", qPrintable(step), values.at(values.size() / 2), values.first(),
                    values.last());
    }
    QList<double> rows = figures.value(steps.last());
    std::sort(rows.begin(), rows.end());
    const double medianRows = rows.at(rows.size() / 2);
    std::printf("first screen with its rows %8.0f ms median, %.0f ms worst  goal < 500 ms%s\n", medianRows, rows.last(),
                rows.last() < 500 ? "" : "  OVER TARGET");
    std::printf("load average after: %s\n", qPrintable(loadAverage()));
    return 0;
}
