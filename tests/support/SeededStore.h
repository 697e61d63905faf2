#pragma once

#include <QString>

// A store of a heavy user's size: 10,000 ideas (8 stored lookups each, some in collections),
// 1,000 watched domains (200 history entries each), 1,000 owned domains (with a health snapshot,
// many of them long expired) and 100,000 events, or `scale` times as many. Shared by the
// benchmarks and by the tests that use the app as such a user would.
namespace SeededStore {

struct Shape
{
    int scale = 1;
    int ideas() const { return 10000 * scale; }
    int watched() const { return 1000 * scale; }
    int owned() const { return 1000 * scale; }
    int events() const { return 100000 * scale; }
    static constexpr int lookupsPerIdea = 8;
    static constexpr int collections = 20;
    static constexpr int historyPerWatched = 200;
};

// Writes a new store at `path` (which must not hold one yet). False with `error` set when the
// store could not be opened or saved.
bool build(const QString &path, const Shape &shape, QString *error = nullptr);

} // namespace SeededStore
