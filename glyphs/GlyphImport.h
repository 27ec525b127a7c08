// The glyph import file (*.qword): a 36-byte header, every byte XOR kGlyphImportHeaderMask, then
// the L - 1 body bytes of a stored glyph record of the header's mode. In mode 1 the payload part
// of the body (body bytes 8 to L - 2) is also XOR kGlyphImportBodyMask; the key-pad layer stays,
// so the body goes into the glyph database as it is. Bytes after the body are ignored.
//
// The two masks only obscure the file; they protect nothing. They must match whatever produces
// such files, so they are fixed for good.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "glyphs/GlyphRecord.h"
#include "platform/Text.h"

// Header fields, little-endian 32-bit, at these offsets:
//   0 magic (122)   4 type   8 width   12 height   16 scramble mode   20 L   24 UTF-16 code
//   28, 32 reserved, ignored
struct GlyphImportHeader {
    int32_t magic;
    int32_t type;
    int32_t width;
    int32_t height;
    int32_t scrambleMode;
    int32_t length;
    int32_t code;
    int32_t reserved1;
    int32_t reserved2;
};
static_assert(sizeof(GlyphImportHeader) == 36);
static_assert(offsetof(GlyphImportHeader, length) == 20);
static_assert(offsetof(GlyphImportHeader, code) == 24);

constexpr int32_t kGlyphImportHeaderSize = 36;
constexpr int32_t kGlyphImportMagic = 122;
// An import file must carry at least this L (the header's length field), and at most
// kGlyphMaxLength.
constexpr int32_t kGlyphImportMinLength = 10;

// ---- The program's import masks (obscuring only; see the top of this file) -----------------
constexpr uint8_t kGlyphImportHeaderMask = 0x6B;
constexpr uint8_t kGlyphImportBodyMask = 0xC7;

// The 36 header bytes, little-endian and unmasked.
void WriteGlyphImportHeader(const GlyphImportHeader& header, uint8_t* out);
GlyphImportHeader ReadGlyphImportHeader(const uint8_t* in);

// One import file, read and checked, ready for CGlyphDatabase::InsertRecord.
struct GlyphImport {
    char16_t code = 0;
    GlyphRecordHeader header{};     // reserved bytes zero; type, width, height, mode, L
    std::vector<uint8_t> body;      // the L - 1 body bytes, import body mask removed
};

// Reads and checks a *.qword file. -1, with out untouched, when the file cannot be read, its
// magic is not 122, its mode is not 0 or 1, its L is below 10 or above kGlyphMaxLength, the file
// ends before the body does, or the code does not fit in 16 bits. Only a regular file is read
// (opened without blocking: a FIFO under the name is refused, not waited on), and none larger
// than the header, the longest body and 4 KiB after it.
int ReadGlyphImportFile(const WString& path, GlyphImport& out);
// The same on bytes already in memory.
int ParseGlyphImport(const uint8_t* data, size_t size, GlyphImport& out);
