/*
 * Reads the process's memory figures, turns lists of times into one reported line, and fills
 * stores with data that depends only on an item's index. A benchmark gets its store path from
 * preparedStore, whose seed callback can call the seeding functions here; they insert into the
 * context and leave the saving to preparedStore.
 */
#include "BenchSupport.h"

#include "Idea.h"
#include "ModelContext.h"
#include "Project.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdio>

namespace BenchSupport {

qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // For "VmRSS:", a line "VmRSS:   20480 kB" loses its name and padding, and the part before
        // the next space gives 20480.
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // If the file cannot be opened, nothing is reset and the old peak stays in force.
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

double ms(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(QList<double> values)
{
    return percentile(std::move(values), 0.5);
}

// Picks a measured value and never interpolates: ten values at 0.95 give index 9, the largest, and
// at 0.5 index 5, the upper of the middle two. The index is capped for p = 1, and an empty list
// gives 0.
double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(qMin(values.size() - 1, qsizetype(double(values.size()) * p)));
}

void report(const char *what, double figure, double goal)
{
    std::printf("%-44s %8.1f ms  (goal < %.0f ms)%s\n", what, figure, goal, figure < goal ? "" : "  OVER TARGET");
}

QList<Project *> seedCollections(ModelContext &context, int count)
{
    QList<Project *> projects;
    for (int p = 0; p < count; ++p) {
        auto *project = context.insert(new Project(QStringLiteral("Collection %1").arg(p), {}, p % 12));
        project->setCreatedAt(base.addDays(p));
        projects.append(project);
    }
    return projects;
}

void seedIdeas(ModelContext &context, int count, const QList<Project *> &collections,
               const std::function<void(Idea *, int)> &more)
{
    for (int i = 0; i < count; ++i) {
        auto *idea = context.insert(new Idea(QStringLiteral("idea%1.com").arg(i), QString(), {}));
        // Widened before multiplying, so a large index cannot overflow an int.
        idea->setCreatedAt(base.addSecs(qint64(i) * 60));
        idea->setIsArchived(i % 10 == 0);
        // The idea's own index picks the collection: with ten of them, idea 9 goes to number 9 and
        // idea 12 to number 2.
        if (i % 3 == 0 && !collections.isEmpty())
            idea->setCollections({collections.at(i % collections.size())});
        if (more)
            more(idea, i);
    }
}

QString preparedStore(const QStringList &arguments, const QString &scratch, const QString &fileName,
                      const std::function<void(ModelContext &)> &seed)
{
    // Argument 0 is the program's name, so the path is the first one after it. An existing file is
    // returned as it is, without a look at its contents.
    const QString path = arguments.size() > 1 ? arguments.at(1) : QDir(scratch).filePath(fileName);
    if (QFile::exists(path))
        return path;
    QElapsedTimer building;
    building.start();
    QString error;
    std::unique_ptr<ModelContext> context = ModelContext::open(path, &error);
    if (!context) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(error));
        return {};
    }
    context->setAutosaveEnabled(false);
    // The context is local and is gone when the function returns, so the caller opens the finished
    // file afresh.
    seed(*context);
    if (!context->save()) {
        std::fprintf(stderr, "building failed: %s\n", qPrintable(context->lastError()));
        return {};
    }
    std::printf("built the store in %.0f ms\n", ms(building));
    return path;
}

} // namespace BenchSupport
