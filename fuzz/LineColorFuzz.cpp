// libFuzzer target for the LineColor.xml reader: any text as the file's content.
#include <cstddef>
#include <cstdint>

#include "fuzz/LineColorFuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    line_color_fuzz::CheckLineColorXml(data, size);
    return 0;
}
