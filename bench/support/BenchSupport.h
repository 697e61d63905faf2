#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <functional>

class Idea;
class ModelContext;
class Project;

// What the benchmarks share: timing, the one line each figure is reported on, and the seeding of
// the large stores they run against.
namespace BenchSupport {

// Every seeded date counts from here, so a store built today reads as one built any other day.
inline const QDateTime base{QDate(2025, 1, 1), QTime(0, 0), Qt::UTC};

double ms(const QElapsedTimer &timer);
// A field of /proc/self/status in KB, named with its colon ("VmRSS:" now, "VmHWM:" the peak of
// this process image, unlike getrusage, which after fork and exec still reports the parent's
// peak); -1 when the field is missing.
qint64 statusKb(const char *field);
// Starts a new peak: the kernel's high-water mark of resident memory is set back to the current
// resident size.
void resetPeak();
double median(QList<double> values);
// The value at fraction p of the sorted values (0.95: the 95th percentile).
double percentile(QList<double> values, double p);
// "what   12.3 ms  (goal < 50 ms)", flagged when the figure misses the goal.
void report(const char *what, double figure, double goal);

// `count` collections named "Collection 0", "Collection 1", …, walking the palette, each created a
// day after the one before.
QList<Project *> seedCollections(ModelContext &context, int count);

// `count` ideas named "idea0.com", "idea1.com", …, each created a minute after the one before;
// every tenth archived, every third in one of the collections (in turn). `more` gives each idea
// whatever else a benchmark needs (notes, tags, lookups) before it is saved.
void seedIdeas(ModelContext &context, int count, const QList<Project *> &collections,
               const std::function<void(Idea *, int)> &more = {});

// The store file a benchmark runs against: the one named on the command line, else one in
// `scratch`. A file that does not exist yet is built by `seed` (on a context without autosave,
// saved once at the end) and the time that took is printed. Empty when building failed.
QString preparedStore(const QStringList &arguments, const QString &scratch, const QString &fileName,
                      const std::function<void(ModelContext &)> &seed);

} // namespace BenchSupport
