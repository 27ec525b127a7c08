// The records that the sheet database (BASE.db) keeps in its blob columns, besides the drawing
// records that each drawing object writes and masks itself:
//   AreaRecord     the saved area of a layer or of the sheet (QuorlenSet.SetItemData)
//   PictureRecord  a picture's geometry and image length (TuPianTable.TuPianOpeData)
// Both are little-endian and stored with every byte XOR a one-byte mask of their own. The masks
// only obscure the records; they protect nothing. They are fixed for good, since existing sheets
// must stay readable.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Saved areas ---------------------------------------------------------------------------

// SheetAreaId: which area a QuorlenSet row holds.
constexpr int32_t kDrawAreaId = 0;          // "DrawArea", the drawing layer
constexpr int32_t kTuPianAreaId = 1;        // "TuPianArea", the picture layer
constexpr int32_t kWordAreaId = 2;          // "WordArea", the text layer
constexpr int32_t kTavrelTotalAreaId = 3;   // "TavrelTotalArea", the sheet's content area
// The stored item name of an id 0-3, null for any other.
const char* SheetAreaName(int32_t itemId);

// 20 bytes: int32 left, top, right, bottom, item id.
struct AreaRecord {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    int32_t itemId;
};
static_assert(sizeof(AreaRecord) == 20);
static_assert(offsetof(AreaRecord, itemId) == 16);

constexpr size_t kAreaRecordSize = 20;
constexpr uint8_t kAreaRecordMask = 0x4E;

// The masked stored bytes, and back. Decoding is false unless exactly 20 bytes are given.
void EncodeAreaRecord(const AreaRecord& record, uint8_t* out);
bool DecodeAreaRecord(const uint8_t* data, size_t size, AreaRecord& out);

// ---- Pictures ------------------------------------------------------------------------------

// 40 bytes:
//   0 int32 angle in tenths of a degree (0..3599)
//   4 int32 unrotated rect left, 8 top, 12 right, 16 bottom
//   20 int32 centre x, 24 centre y
//   28 int32 image length: the number of bytes in TuPianData
//   32 uint16 format code (0 JPEG, 1 PNG, 2 ".jif", 3 TIFF, 4 BMP)
//   34 6 bytes zero
struct PictureRecord {
    int32_t angle;
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    int32_t centreX;
    int32_t centreY;
    int32_t imageLength;
    uint16_t formatCode;
    uint8_t reserved[6];
};
static_assert(sizeof(PictureRecord) == 40);
static_assert(offsetof(PictureRecord, imageLength) == 28);
static_assert(offsetof(PictureRecord, formatCode) == 32);
static_assert(offsetof(PictureRecord, reserved) == 34);

constexpr size_t kPictureRecordSize = 40;
constexpr uint8_t kPictureRecordMask = 0x93;
// Picture ids run from 1 to this (the picture layer's id table).
constexpr int32_t kMaxPictureId = 1024;

void EncodePictureRecord(const PictureRecord& record, uint8_t* out);
bool DecodePictureRecord(const uint8_t* data, size_t size, PictureRecord& out);

// ---- Drawing objects -----------------------------------------------------------------------

// A drawing record (DrawObjData) is 44 bytes (rectangle, ellipse, line), 48 (rounded rectangle)
// or 52 + 8 per vertex (polygon); the drawing object masks and checks it. The database refuses
// anything shorter than the smallest.
constexpr size_t kMinDrawObjRecordSize = 44;
