// Nothing in the program writes *.qword files, so the tests make their own.
#pragma once

#include <cstdint>
#include <vector>

#include "glyphs/GlyphImport.h"

// The file for a header and the body as it would be stored (mode 1: offsets and pad-scrambled
// payload); the masks are applied here.
inline std::vector<uint8_t> MakeQwordFile(const GlyphImportHeader& header, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> file(kGlyphImportHeaderSize);
    WriteGlyphImportHeader(header, file.data());
    for (uint8_t& b : file) b ^= kGlyphImportHeaderMask;
    for (size_t i = 0; i < body.size(); ++i)
        file.push_back(header.scrambleMode == 1 && i >= 8 ? uint8_t(body[i] ^ kGlyphImportBodyMask) : body[i]);
    return file;
}
