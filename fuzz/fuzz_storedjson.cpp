// The JSON blobs of the store, read back as the model reads them: an idea's lookups, a watched
// domain's lookup and check history, an owned domain's health snapshot.
#include "FuzzInput.h"
#include "Idea.h"
#include "OwnedDomain.h"
#include "WatchedDomain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    Idea idea;
    idea.setLookupsData(bytes);
    (void)idea.lookups();
    WatchedDomain watched;
    watched.setLookupData(bytes);
    watched.setHistoryData(bytes);
    (void)watched.lookup();
    (void)watched.history();
    OwnedDomain owned;
    owned.setSnapshotData(bytes);
    if (const auto snapshot = owned.snapshot())
        (void)snapshot->toJson();
    return 0;
}
