// The stored glyph record of the glyph database (the WordData column) and the constants that
// scramble it: a 148-byte header, then the payload, plain (mode 0) or XORed with two key pads
// from random offsets (mode 1).
//
// The masks and the key pads only obscure the stored glyphs; they protect nothing. Every value
// here is fixed for good: rows written with other values cannot be read (the character column
// itself is masked), so a change orphans every glyph database.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The record as stored (little-endian, every one of the 148 bytes XOR kGlyphHeaderMask):
//   0   128 reserved, zero
//   128 4   type (the payload kind)
//   132 4   width in pixels
//   136 4   height in pixels
//   140 4   scramble mode: 0 plain, 1 scrambled with the key pads
//   144 4   length L: number of bytes after the header, plus one
// Mode 0: the L - 1 payload bytes follow. Mode 1: pad offset 1 and pad offset 2 (each XOR
// kGlyphOffsetMask, 32-bit LE), then the L - 9 payload bytes, byte i XOR key pad 1 at
// (offset 1 + i) mod 49152 XOR key pad 2 at (offset 2 + i) mod 49152.
struct GlyphRecordHeader {
    uint8_t reserved[128];
    int32_t type;
    int32_t width;
    int32_t height;
    int32_t scrambleMode;
    int32_t length;
};
static_assert(sizeof(GlyphRecordHeader) == 148);
static_assert(offsetof(GlyphRecordHeader, type) == 128);
static_assert(offsetof(GlyphRecordHeader, width) == 132);
static_assert(offsetof(GlyphRecordHeader, height) == 136);
static_assert(offsetof(GlyphRecordHeader, scrambleMode) == 140);
static_assert(offsetof(GlyphRecordHeader, length) == 144);

constexpr int32_t kGlyphHeaderSize = 148;
// Where the payload starts in a record handed to callers, and how many bytes the two offsets take.
constexpr int32_t kGlyphPayloadOffsetPlain = 148;
constexpr int32_t kGlyphPayloadOffsetScrambled = 156;
constexpr int32_t kGlyphPadOffsetsSize = 8;
// The longest record body the program accepts (stored rows and import files alike).
constexpr int32_t kGlyphMaxLength = 16 * 1024 * 1024;

constexpr uint32_t kGlyphKeyPadSize = 49152;   // 0xC000 bytes each

// ---- The program's scrambling constants (obscuring only; see the top of this file) ----------
constexpr uint32_t kGlyphCodeMask = 0xA5C3E1B7u;    // XOR the UTF-16 code: the WordFlag column
constexpr uint8_t kGlyphHeaderMask = 0x5D;          // XOR each of the 148 header bytes
constexpr uint32_t kGlyphOffsetMask = 0x3C96A55Au;  // XOR both stored pad offsets
// The two key pads are generated from these seeds (splitmix64, low byte of each output).
constexpr uint64_t kGlyphKeyPadSeed1 = 0x51A7C0DE5EED0001ull;
constexpr uint64_t kGlyphKeyPadSeed2 = 0x51A7C0DE5EED0002ull;

// Key pad 0 or 1 (49152 bytes), null for any other index.
const uint8_t* GlyphKeyPad(int padIndex);

// Byte i of the buffer XOR the pad's byte (offset + i) mod 49152. Another pad index changes
// nothing. Always 0.
int XorWithKeyPad(int padIndex, uint8_t* buffer, size_t length, uint32_t offset);

// The WordFlag value of a character: its code, zero-extended, XOR the code mask.
inline uint32_t MaskedGlyphCode(char16_t code) { return uint32_t(code) ^ kGlyphCodeMask; }

// The 148 header bytes, little-endian and unmasked.
void WriteGlyphHeader(const GlyphRecordHeader& header, uint8_t* out);
GlyphRecordHeader ReadGlyphHeader(const uint8_t* in);
GlyphRecordHeader MakeGlyphHeader(int32_t type, int32_t width, int32_t height, int32_t scrambleMode,
                                  int32_t length);

// True when a header's mode and length can describe a record: mode 0 or 1, L at least 1 (9 in
// mode 1, which carries the offsets) and at most kGlyphMaxLength.
bool GlyphHeaderIsSound(const GlyphRecordHeader& header);

// ---- The stored form (the bytes the blob coder turns into WordData) -------------------------

// The body of a mode-1 record: both offsets XOR the offset mask, then the payload XOR both pads.
std::vector<uint8_t> ScrambleGlyphBody(const uint8_t* payload, size_t length, uint32_t offset1,
                                       uint32_t offset2);
// Header (masked) followed by the body exactly as given: 148 + bodyLength bytes.
std::vector<uint8_t> PackStoredGlyphRecord(const GlyphRecordHeader& header, const uint8_t* body,
                                           size_t bodyLength);

// A record as handed to callers by the glyph database: the header unmasked, in mode 1 the two
// stored offsets left masked and the payload with the pads removed, in mode 0 the payload as
// stored, and one zero byte after the end. At least 147 + L + 1 bytes, checked on reading.
using GlyphRecord = std::vector<uint8_t>;

// Turns stored bytes into such a record. False when they are no sound record: shorter than the
// header, a mode other than 0 or 1, or fewer bytes than the header's length says.
bool UnpackStoredGlyphRecord(const std::vector<uint8_t>& stored, GlyphRecord& out);

// The payload of such a record: L - 1 bytes from 148 in mode 0, L - 9 bytes from 156 in mode 1.
// False (and nothing set) when the record is shorter than its header says.
bool GlyphRecordPayload(const GlyphRecord& record, const uint8_t*& payload, size_t& length);
