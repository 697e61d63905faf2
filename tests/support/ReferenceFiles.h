#pragma once

#include "DomainLookup.h"

#include <QString>
#include <QStringList>

// Reference-file tests for readers: a folder of inputs, an expected file beside each
// ("name.expected" for "name.txt"). On a mismatch the actual text is written beside them as
// "name.fail" (rename it to accept it) and a line diff is handed back for the test to print.
namespace ReferenceFiles {

// The files of `folder` whose names end in `suffix`, sorted by name.
QStringList inputs(const QString &folder, const QString &suffix);

// "name.expected" beside "name.<suffix>".
QString expectedPath(const QString &input);

// Empty when `actual` equals the expected file; otherwise the diff (expected as "-", actual as
// "+"), after writing the ".fail" file. A missing expected file counts as empty.
QString mismatch(const QString &input, const QString &actual);

// A lookup as the expected files write it: one "key: value" line per field, "-" for absent,
// dates in UTC ISO form, one line per status and name server.
QString lookupText(const DomainLookup &lookup);

} // namespace ReferenceFiles
