// libFuzzer target for the text file reader.
#include "fuzz/TextFuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    text_fuzz::CheckTextFile(data, size);
    return 0;
}
