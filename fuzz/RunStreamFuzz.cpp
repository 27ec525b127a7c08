// libFuzzer target for the clipboard stream of formatted runs.
#include "fuzz/TextFuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    text_fuzz::CheckRunStream(data, size);
    return 0;
}
