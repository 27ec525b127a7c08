#include "common/SheetRecords.h"

#include <cstring>

namespace {
void PutLE32(uint8_t* p, int32_t value)
{
    const uint32_t v = uint32_t(value);
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

int32_t GetLE32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void Mask(uint8_t* p, size_t n, uint8_t mask)
{
    for (size_t i = 0; i < n; ++i) p[i] ^= mask;
}
}   // namespace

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

void EncodeAreaRecord(const AreaRecord& r, uint8_t* out)
{
    PutLE32(out, r.left);
    PutLE32(out + 4, r.top);
    PutLE32(out + 8, r.right);
    PutLE32(out + 12, r.bottom);
    PutLE32(out + 16, r.itemId);
    Mask(out, kAreaRecordSize, kAreaRecordMask);
}

bool DecodeAreaRecord(const uint8_t* data, size_t size, AreaRecord& out)
{
    if (!data || size != kAreaRecordSize) return false;
    uint8_t b[kAreaRecordSize];
    std::memcpy(b, data, kAreaRecordSize);
    Mask(b, kAreaRecordSize, kAreaRecordMask);
    out.left = GetLE32(b);
    out.top = GetLE32(b + 4);
    out.right = GetLE32(b + 8);
    out.bottom = GetLE32(b + 12);
    out.itemId = GetLE32(b + 16);
    return true;
}

void EncodePictureRecord(const PictureRecord& r, uint8_t* out)
{
    std::memset(out, 0, kPictureRecordSize);
    const int32_t fields[8] = {r.angle, r.left, r.top, r.right, r.bottom, r.centreX, r.centreY, r.imageLength};
    for (int i = 0; i < 8; ++i) PutLE32(out + 4 * i, fields[i]);
    out[32] = uint8_t(r.formatCode);
    out[33] = uint8_t(r.formatCode >> 8);
    std::memcpy(out + 34, r.reserved, sizeof r.reserved);
    Mask(out, kPictureRecordSize, kPictureRecordMask);
}

bool DecodePictureRecord(const uint8_t* data, size_t size, PictureRecord& out)
{
    if (!data || size != kPictureRecordSize) return false;
    uint8_t b[kPictureRecordSize];
    std::memcpy(b, data, kPictureRecordSize);
    Mask(b, kPictureRecordSize, kPictureRecordMask);
    out.angle = GetLE32(b);
    out.left = GetLE32(b + 4);
    out.top = GetLE32(b + 8);
    out.right = GetLE32(b + 12);
    out.bottom = GetLE32(b + 16);
    out.centreX = GetLE32(b + 20);
    out.centreY = GetLE32(b + 24);
    out.imageLength = GetLE32(b + 28);
    out.formatCode = uint16_t(b[32] | b[33] << 8);
    std::memcpy(out.reserved, b + 34, sizeof out.reserved);
    return true;
}
