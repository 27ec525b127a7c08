/*
 * Builds and takes apart stored glyph records. Writing goes from ScrambleGlyphBody (mode 1 only)
 * to PackStoredGlyphRecord, which masks the header; UnpackStoredGlyphRecord undoes both layers and
 * checks the lengths, and GlyphRecordPayload then finds the payload in the result. Both directions
 * share XorWithKeyPad, since XOR with the same pad bytes restores the input. The only lasting
 * state is the two key pads, generated on first use.
 */
#include "glyphs/GlyphRecord.h"

#include "platform/Bytes.h"

#include <array>
#include <cstring>

namespace {
using KeyPad = std::array<uint8_t, kGlyphKeyPadSize>;

// The state advances by a constant and each output byte is the low byte of the mixed state, so the
// same seed gives the same pad on every run.
KeyPad MakeKeyPad(uint64_t seed)
{
    KeyPad pad{};
    uint64_t state = seed;
    for (uint8_t& b : pad) {
        // splitmix64: a fixed, well-mixed sequence, so the pads need no 96 KiB of literals.
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        b = uint8_t(z);
    }
    return pad;
}


}   // namespace

const uint8_t* GlyphKeyPad(int padIndex)
{
    // Function-local statics are built once, on the first call, even with several threads; the
    // returned pointers stay valid until the program ends.
    static const KeyPad pad1 = MakeKeyPad(kGlyphKeyPadSeed1);
    static const KeyPad pad2 = MakeKeyPad(kGlyphKeyPadSeed2);
    if (padIndex == 0) return pad1.data();
    if (padIndex == 1) return pad2.data();
    return nullptr;
}

int XorWithKeyPad(int padIndex, uint8_t* buffer, size_t length, uint32_t offset)
{
    const uint8_t* pad = GlyphKeyPad(padIndex);
    if (!pad || !buffer) return 0;
    // Reducing the offset first keeps (offset + i) mod 49152 exact for any stored offset.
    size_t pos = offset % kGlyphKeyPadSize;
    for (size_t i = 0; i < length; ++i) {
        buffer[i] ^= pad[pos];
        // Wraps to the start of the pad: offset 49150 uses pad bytes 49150, 49151, 0, 1 and so on,
        // and offset 50000 starts at 848.
        if (++pos == kGlyphKeyPadSize) pos = 0;
    }
    return 0;
}

void WriteGlyphHeader(const GlyphRecordHeader& header, uint8_t* out)
{
    std::memcpy(out, header.reserved, sizeof header.reserved);
    PutLE32(out + 128, uint32_t(header.type));
    PutLE32(out + 132, uint32_t(header.width));
    PutLE32(out + 136, uint32_t(header.height));
    PutLE32(out + 140, uint32_t(header.scrambleMode));
    PutLE32(out + 144, uint32_t(header.length));
}

// Copies the fields without judging them, so they may be negative or huge; GlyphHeaderIsSound has
// to pass before the length is used.
GlyphRecordHeader ReadGlyphHeader(const uint8_t* in)
{
    GlyphRecordHeader h;
    std::memcpy(h.reserved, in, sizeof h.reserved);
    h.type = int32_t(GetLE32(in + 128));
    h.width = int32_t(GetLE32(in + 132));
    h.height = int32_t(GetLE32(in + 136));
    h.scrambleMode = int32_t(GetLE32(in + 140));
    h.length = int32_t(GetLE32(in + 144));
    return h;
}

GlyphRecordHeader MakeGlyphHeader(int32_t type, int32_t width, int32_t height, int32_t scrambleMode,
                                  int32_t length)
{
    GlyphRecordHeader h{};
    h.type = type;
    h.width = width;
    h.height = height;
    h.scrambleMode = scrambleMode;
    h.length = length;
    return h;
}

bool GlyphHeaderIsSound(const GlyphRecordHeader& header)
{
    if (header.scrambleMode != 0 && header.scrambleMode != 1) return false;
    // The least L means an empty payload: 1 in mode 0, 8 + 1 = 9 in mode 1. This keeps the later L
    // - 1 and L - 9 from going below zero and wrapping as size_t.
    const int32_t least = header.scrambleMode == 1 ? kGlyphPadOffsetsSize + 1 : 1;
    return header.length >= least && header.length <= kGlyphMaxLength;
}

// The header that goes with this body needs L = body size + 1: a 100-byte payload makes a 108-byte
// body and L = 109.
std::vector<uint8_t> ScrambleGlyphBody(const uint8_t* payload, size_t length, uint32_t offset1,
                                       uint32_t offset2)
{
    std::vector<uint8_t> body(kGlyphPadOffsetsSize + length);
    // The offsets are stored masked but used unmasked below: offset 5 is stored as 0x3C96A55F.
    PutLE32(body.data(), offset1 ^ kGlyphOffsetMask);
    PutLE32(body.data() + 4, offset2 ^ kGlyphOffsetMask);
    if (length) std::memcpy(body.data() + kGlyphPadOffsetsSize, payload, length);
    XorWithKeyPad(0, body.data() + kGlyphPadOffsetsSize, length, offset1);
    XorWithKeyPad(1, body.data() + kGlyphPadOffsetsSize, length, offset2);
    return body;
}

// The header is not checked against the body; a header length above bodyLength + 1 gives a record
// that UnpackStoredGlyphRecord refuses.
std::vector<uint8_t> PackStoredGlyphRecord(const GlyphRecordHeader& header, const uint8_t* body,
                                           size_t bodyLength)
{
    std::vector<uint8_t> stored(kGlyphHeaderSize + bodyLength);
    WriteGlyphHeader(header, stored.data());
    for (int32_t i = 0; i < kGlyphHeaderSize; ++i) stored[size_t(i)] ^= kGlyphHeaderMask;
    if (bodyLength) std::memcpy(stored.data() + kGlyphHeaderSize, body, bodyLength);
    return stored;
}

bool UnpackStoredGlyphRecord(const std::vector<uint8_t>& stored, GlyphRecord& out)
{
    if (stored.size() < size_t(kGlyphHeaderSize)) return false;
    uint8_t headerBytes[kGlyphHeaderSize];
    for (int32_t i = 0; i < kGlyphHeaderSize; ++i) headerBytes[i] = stored[size_t(i)] ^ kGlyphHeaderMask;
    const GlyphRecordHeader header = ReadGlyphHeader(headerBytes);
    if (!GlyphHeaderIsSound(header)) return false;
    // A record shorter than its header says is corrupt: nobody may read past its end.
    const size_t needed = size_t(kGlyphHeaderSize) - 1 + size_t(header.length);
    if (stored.size() < needed) return false;

    // The extra element stays zero and ends the record. Stored bytes beyond the header's length
    // are copied along, but no pad is applied to them.
    GlyphRecord record(stored.size() + 1, 0);
    std::memcpy(record.data(), headerBytes, kGlyphHeaderSize);
    std::memcpy(record.data() + kGlyphHeaderSize, stored.data() + kGlyphHeaderSize,
                stored.size() - kGlyphHeaderSize);
    if (header.scrambleMode == 1) {
        const uint32_t offset1 = GetLE32(record.data() + 148) ^ kGlyphOffsetMask;
        const uint32_t offset2 = GetLE32(record.data() + 152) ^ kGlyphOffsetMask;
        const size_t payloadLength = size_t(header.length) - 9;
        XorWithKeyPad(1, record.data() + kGlyphPayloadOffsetScrambled, payloadLength, offset2);
        XorWithKeyPad(0, record.data() + kGlyphPayloadOffsetScrambled, payloadLength, offset1);
    }
    // Assigned only after every check has passed, so a refused record leaves the caller's one
    // unchanged.
    out = std::move(record);
    return true;
}

// Checks the header and size again because a record is a plain vector that anyone can fill. The
// payload is not copied: the pointer holds only while the record is neither resized nor destroyed.
// In mode 1, L = 109 gives 100 bytes from 156.
bool GlyphRecordPayload(const GlyphRecord& record, const uint8_t*& payload, size_t& length)
{
    if (record.size() < size_t(kGlyphHeaderSize)) return false;
    const GlyphRecordHeader header = ReadGlyphHeader(record.data());
    if (!GlyphHeaderIsSound(header)) return false;
    const size_t start = header.scrambleMode == 1 ? kGlyphPayloadOffsetScrambled : kGlyphPayloadOffsetPlain;
    const size_t count = size_t(header.length) - (header.scrambleMode == 1 ? 9 : 1);
    if (record.size() < start + count) return false;
    payload = record.data() + start;
    length = count;
    return true;
}
