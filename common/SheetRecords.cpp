/*
 * Converts area and picture records between structs and the masked little-endian bytes kept in the
 * database. Encoding puts each field at a fixed offset and then masks the whole buffer; decoding
 * checks the length, unmasks a copy and reads the same offsets. Field values are not range-checked
 * here, so callers must do that.
 */
#include "common/SheetRecords.h"

#include <cstring>

#include "platform/Bytes.h"

const char* SheetAreaName(int32_t itemId)
{
    switch (itemId) {
    case kDrawAreaId: return "DrawArea";
    case kTuPianAreaId: return "TuPianArea";
    case kWordAreaId: return "WordArea";
    case kTavrelTotalAreaId: return "TavrelTotalArea";
    default: return nullptr;
    }
}

// The caller provides room for kAreaRecordSize bytes.
void EncodeAreaRecord(const AreaRecord& r, uint8_t* out)
{
    PutLE32(out, uint32_t(r.left));
    PutLE32(out + 4, uint32_t(r.top));
    PutLE32(out + 8, uint32_t(r.right));
    PutLE32(out + 12, uint32_t(r.bottom));
    PutLE32(out + 16, uint32_t(r.itemId));
    XorBytes(out, kAreaRecordSize, kAreaRecordMask);
}

bool DecodeAreaRecord(const uint8_t* data, size_t size, AreaRecord& out)
{
    if (!data || size != kAreaRecordSize) return false;
    // Unmasking works on a copy, so the caller's bytes stay masked; on a wrong size, out is left
    // untouched.
    uint8_t b[kAreaRecordSize];
    std::memcpy(b, data, kAreaRecordSize);
    XorBytes(b, kAreaRecordSize, kAreaRecordMask);
    out.left = GetLE32Signed(b);
    out.top = GetLE32Signed(b + 4);
    out.right = GetLE32Signed(b + 8);
    out.bottom = GetLE32Signed(b + 12);
    out.itemId = GetLE32Signed(b + 16);
    return true;
}

void EncodePictureRecord(const PictureRecord& r, uint8_t* out)
{
    std::memset(out, 0, kPictureRecordSize);
    // The order of this array is the stored layout: entry i lies at offset 4 × i, so imageLength,
    // entry 7, lies at 28.
    const int32_t fields[8] = {r.angle, r.left, r.top, r.right, r.bottom, r.centreX, r.centreY, r.imageLength};
    for (int i = 0; i < 8; ++i) PutLE32(out + 4 * i, uint32_t(fields[i]));
    // Low byte first: format code 4 is stored as 04 00 before masking.
    out[32] = uint8_t(r.formatCode);
    out[33] = uint8_t(r.formatCode >> 8);
    std::memcpy(out + 34, r.reserved, sizeof r.reserved);
    XorBytes(out, kPictureRecordSize, kPictureRecordMask);
}

bool DecodePictureRecord(const uint8_t* data, size_t size, PictureRecord& out)
{
    if (!data || size != kPictureRecordSize) return false;
    uint8_t b[kPictureRecordSize];
    std::memcpy(b, data, kPictureRecordSize);
    XorBytes(b, kPictureRecordSize, kPictureRecordMask);
    out.angle = GetLE32Signed(b);
    out.left = GetLE32Signed(b + 4);
    out.top = GetLE32Signed(b + 8);
    out.right = GetLE32Signed(b + 12);
    out.bottom = GetLE32Signed(b + 16);
    out.centreX = GetLE32Signed(b + 20);
    out.centreY = GetLE32Signed(b + 24);
    out.imageLength = GetLE32Signed(b + 28);
    // Mirrors the encoder: the byte at 33 is the high half.
    out.formatCode = uint16_t(b[32] | b[33] << 8);
    std::memcpy(out.reserved, b + 34, sizeof out.reserved);
    return true;
}
