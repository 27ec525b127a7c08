// DrawObjRecord: the stored form of one drawing object (DrawObjTable.DrawObjData; its kind is
// stored beside it in DrawObjShape). Little-endian, zero-filled before the fields are written:
//    0 int32 bounds left, top, right, bottom (as the object holds them, not normalised)
//   16 LineStyle (16 bytes)
//   32 FillStyle (12 bytes)                          rectangle, ellipse, line: 44 bytes
//   44 uint16 rx, uint16 ry                          rounded rectangle: 48 bytes
//   44 int32 count n, 48 int32 capacity, 52 n × (int32 x, int32 y)   polygon: 52 + 8n bytes
// Every byte is XORed with kDrawObjRecordMask. The mask only obscures the record, it protects
// nothing; it is fixed for good, since existing sheets must stay readable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/ShapeStyles.h"
#include "platform/Types.h"

// ShapeKind: the kind of a drawing object.
enum ShapeKind : int32_t {
    kShapeNone = -1,   // not given a kind yet
    kShapeRectangle = 1,
    kShapeRoundRect = 2,
    kShapeEllipse = 3,
    kShapeLine = 4,
    kShapePolygon = 5,
};

constexpr uint8_t kDrawObjRecordMask = 0xA7;

struct DrawObjRecordHead {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
    LineStyle line;
    FillStyle fill;
};
static_assert(sizeof(DrawObjRecordHead) == 44);
static_assert(offsetof(DrawObjRecordHead, line) == 16);
static_assert(offsetof(DrawObjRecordHead, fill) == 32);

struct RoundRectRecord {
    DrawObjRecordHead head;
    uint16_t rx;
    uint16_t ry;
};
static_assert(sizeof(RoundRectRecord) == 48);
static_assert(offsetof(RoundRectRecord, rx) == 44);
static_assert(offsetof(RoundRectRecord, ry) == 46);

struct PolygonRecordHead {
    DrawObjRecordHead head;
    int32_t count;
    int32_t capacity;
};
static_assert(sizeof(PolygonRecordHead) == 52);
static_assert(offsetof(PolygonRecordHead, count) == 44);
static_assert(offsetof(PolygonRecordHead, capacity) == 48);

constexpr size_t kShapeRecordSize = 44;
constexpr size_t kRoundRectRecordSize = 48;
constexpr size_t kPolygonRecordHeadSize = 52;
constexpr size_t kPolygonVertexSize = 8;
// The most vertices a polygon record may claim room for; a larger capacity is refused.
constexpr int32_t kMaxPolygonCapacity = 1 << 20;
// Coordinates of a record lie within ±this; a record with one beyond is refused, so that the
// arithmetic on shapes (handles, margins, hit rings) never leaves 32 bits.
constexpr int32_t kMaxShapeCoordinate = 1 << 28;

// The fields of a record, unmasked.
struct DrawObjFields {
    int32_t kind = kShapeNone;
    RECT bounds{};
    LineStyle line;
    FillStyle fill;
    uint16_t rx = 16, ry = 16;        // rounded rectangle
    int32_t capacity = 0;             // polygon: room for vertices, at least the count
    std::vector<POINT> vertices;      // polygon: the count vertices
};

// The size of the record of a kind (for a polygon with n vertices); 0 for an unknown kind.
size_t DrawObjRecordSize(int32_t kind, size_t vertexCount = 0);
// The masked record of the fields.
std::vector<uint8_t> EncodeDrawObjRecord(const DrawObjFields& fields);
// Reads a masked record of a kind. False for an unknown kind, a record shorter than its kind
// needs, a polygon count below 0 or above its capacity, a capacity above kMaxPolygonCapacity,
// or a coordinate beyond kMaxShapeCoordinate.
bool DecodeDrawObjRecord(int32_t kind, const uint8_t* data, size_t size, DrawObjFields& out);
// XORs every byte with the mask: the same call masks and unmasks.
void MaskDrawObjBytes(uint8_t* data, size_t size);
