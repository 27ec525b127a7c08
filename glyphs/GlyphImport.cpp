/*
 * Turns the bytes of an import file into a character code, a glyph header and a body. The header
 * is unmasked into a local copy and checked before its length is used to copy the body, which in
 * mode 1 is then unmasked too. The output is filled last, so refused input leaves it untouched.
 * Reading from a path adds a size cap and then takes the same route.
 */
#include "glyphs/GlyphImport.h"

#include <new>
#include <string>

#include "platform/Bytes.h"
#include "platform/Files.h"

namespace {
// The header's claims, before any body byte is read.
bool ImportHeaderIsSound(const GlyphImportHeader& h)
{
    // The code must fit 16 bits because Fill narrows it to char16_t: 0x10041 would otherwise pass
    // as 0x0041.
    return h.magic == kGlyphImportMagic && (h.scrambleMode == 0 || h.scrambleMode == 1) &&
           h.length >= kGlyphImportMinLength && h.length <= kGlyphMaxLength && h.code >= 0 &&
           h.code <= 0xFFFF;
}

GlyphImportHeader UnmaskHeader(const uint8_t* raw)
{
    uint8_t bytes[kGlyphImportHeaderSize];
    for (int32_t i = 0; i < kGlyphImportHeaderSize; ++i) bytes[i] = raw[i] ^ kGlyphImportHeaderMask;
    return ReadGlyphImportHeader(bytes);
}

// The loop skips the pad offsets at the front, which carry no import mask. The payload stays
// scrambled with the pads, the form in which InsertRecord stores a body.
void Fill(GlyphImport& out, const GlyphImportHeader& h, std::vector<uint8_t>&& body)
{
    // Mode 1: the payload part of the body carries the import body mask on top of the pads.
    if (h.scrambleMode == 1)
        for (size_t i = size_t(kGlyphPadOffsetsSize); i < body.size(); ++i) body[i] ^= kGlyphImportBodyMask;
    out.code = char16_t(h.code);
    out.header = MakeGlyphHeader(h.type, h.width, h.height, h.scrambleMode, h.length);
    out.body = std::move(body);
}
}   // namespace

void WriteGlyphImportHeader(const GlyphImportHeader& h, uint8_t* out)
{
    const int32_t fields[9] = {h.magic, h.type, h.width, h.height, h.scrambleMode,
                               h.length, h.code, h.reserved1, h.reserved2};
    // Writes 36 unmasked bytes, in the field order that ReadGlyphImportHeader expects.
    for (int i = 0; i < 9; ++i) PutLE32(out + 4 * i, uint32_t(fields[i]));
}

GlyphImportHeader ReadGlyphImportHeader(const uint8_t* in)
{
    GlyphImportHeader h;
    h.magic = GetLE32Signed(in);
    h.type = GetLE32Signed(in + 4);
    h.width = GetLE32Signed(in + 8);
    h.height = GetLE32Signed(in + 12);
    h.scrambleMode = GetLE32Signed(in + 16);
    h.length = GetLE32Signed(in + 20);
    h.code = GetLE32Signed(in + 24);
    h.reserved1 = GetLE32Signed(in + 28);
    h.reserved2 = GetLE32Signed(in + 32);
    return h;
}

int ParseGlyphImport(const uint8_t* data, size_t size, GlyphImport& out)
{
    if (!data || size < size_t(kGlyphImportHeaderSize)) return -1;
    const GlyphImportHeader h = UnmaskHeader(data);
    if (!ImportHeaderIsSound(h)) return -1;
    const size_t bodyLength = size_t(h.length) - 1;
    // The size check above keeps this subtraction from wrapping. A length of 101 needs 100 bytes
    // after the header.
    if (size - size_t(kGlyphImportHeaderSize) < bodyLength) return -1;
    const uint8_t* body = data + kGlyphImportHeaderSize;
    Fill(out, h, std::vector<uint8_t>(body, body + bodyLength));
    return 0;
}

int ReadGlyphImportFile(const WString& path, GlyphImport& out)
{
    // A sound file is the header and at most kGlyphMaxLength - 1 body bytes; a little room is
    // left for bytes after the body, which are ignored.
    constexpr size_t kMaxFileBytes = size_t(kGlyphImportHeaderSize) + size_t(kGlyphMaxLength) + 4096;
    try {
        std::string bytes;
        if (!ReadWholeFile(path, bytes, kMaxFileBytes)) return -1;
        return ParseGlyphImport(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
    } catch (const std::bad_alloc&) {
        return -1;
    }
}
