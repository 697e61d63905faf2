// XLSX workbooks: the archive, the workbook's parts and the first sheet's cells.
#include "FuzzInput.h"
#include "XLSXReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZipReader::Limits limits;
    limits.maxEntrySize = 4 * 1024 * 1024;
    limits.maxTotalSize = 16 * 1024 * 1024;
    (void)XLSXReader::firstSheetRows(fuzzBytes(data, size), limits);
    return 0;
}
