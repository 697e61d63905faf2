// Imported CSV, TSV and semicolon-separated text.
#include "CSVReader.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    (void)CSVReader::rows(fuzzText(data, size));
    return 0;
}
