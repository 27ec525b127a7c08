/*
 * Turns the fields of one drawing object into its masked stored bytes and back. Encoding sizes the
 * buffer from the kind, lays the fields at the offsets of the record structs and masks the
 * finished buffer last; decoding unmasks one value at a time into locals and hands over the fields
 * only when every check has passed. Both directions take their sizes from DrawObjRecordSize, where
 * 0 marks an unknown kind.
 */
#include "drawing/DrawObjRecord.h"

#include <cstring>

#include "platform/Bytes.h"

size_t DrawObjRecordSize(int32_t kind, size_t vertexCount)
{
    switch (kind) {
    case kShapeRectangle:
    case kShapeEllipse:
    case kShapeLine:
        return kShapeRecordSize;
    case kShapeRoundRect:
        return kRoundRectRecordSize;
    case kShapePolygon:
        // A triangle takes 52 + 8 × 3 = 76 bytes. With a vertex count of 0 this is the 52-byte
        // head, which the decoder requires before it can read the count.
        return kPolygonRecordHeadSize + kPolygonVertexSize * vertexCount;
    default:
        return 0;
    }
}

void MaskDrawObjBytes(uint8_t* data, size_t size)
{
    XorBytes(data, size, kDrawObjRecordMask);
}

std::vector<uint8_t> EncodeDrawObjRecord(const DrawObjFields& f)
{
    std::vector<uint8_t> out(DrawObjRecordSize(f.kind, f.vertices.size()), 0);
    if (out.empty()) return out;
    DrawObjRecordHead head{};
    head.left = f.bounds.left;
    head.top = f.bounds.top;
    head.right = f.bounds.right;
    head.bottom = f.bounds.bottom;
    head.line = f.line;
    head.fill = f.fill;
    std::memcpy(out.data(), &head, sizeof head);
    if (f.kind == kShapeRoundRect) {
        std::memcpy(out.data() + offsetof(RoundRectRecord, rx), &f.rx, 2);
        std::memcpy(out.data() + offsetof(RoundRectRecord, ry), &f.ry, 2);
    } else if (f.kind == kShapePolygon) {
        const int32_t count = int32_t(f.vertices.size());
        std::memcpy(out.data() + offsetof(PolygonRecordHead, count), &count, 4);
        // The capacity is written as given; one below the vertex count makes a record that the
        // decoder refuses.
        std::memcpy(out.data() + offsetof(PolygonRecordHead, capacity), &f.capacity, 4);
        uint8_t* p = out.data() + kPolygonRecordHeadSize;
        for (const POINT& v : f.vertices) {
            std::memcpy(p, &v.x, 4);
            std::memcpy(p + 4, &v.y, 4);
            p += kPolygonVertexSize;
        }
    }
    MaskDrawObjBytes(out.data(), out.size());
    return out;
}

namespace {
template <class T>
T ReadMasked(const uint8_t* data, size_t offset)
{
    // The value is unmasked in a local copy, so the caller's bytes stay masked, and memcpy lets it
    // start at an offset that does not suit T's alignment.
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = data[offset + i] ^ kDrawObjRecordMask;
    T v;
    std::memcpy(&v, bytes, sizeof(T));
    return v;
}
bool SaneCoordinate(int32_t v) { return v >= -kMaxShapeCoordinate && v <= kMaxShapeCoordinate; }
}   // namespace

bool DecodeDrawObjRecord(int32_t kind, const uint8_t* data, size_t size, DrawObjFields& out)
{
    const size_t need = DrawObjRecordSize(kind, 0);
    // Only a lower limit: a longer buffer is accepted and its surplus bytes are not read.
    if (need == 0 || !data || size < need) return false;
    DrawObjFields f;
    f.kind = kind;
    const auto head = ReadMasked<DrawObjRecordHead>(data, 0);
    f.bounds = RECT{head.left, head.top, head.right, head.bottom};
    if (!SaneCoordinate(head.left) || !SaneCoordinate(head.top) || !SaneCoordinate(head.right) ||
        !SaneCoordinate(head.bottom))
        return false;
    f.line = head.line;
    f.fill = head.fill;
    if (kind == kShapeRoundRect) {
        f.rx = ReadMasked<uint16_t>(data, offsetof(RoundRectRecord, rx));
        f.ry = ReadMasked<uint16_t>(data, offsetof(RoundRectRecord, ry));
    } else if (kind == kShapePolygon) {
        const int32_t count = ReadMasked<int32_t>(data, offsetof(PolygonRecordHead, count));
        const int32_t capacity = ReadMasked<int32_t>(data, offsetof(PolygonRecordHead, capacity));
        // This check and the next come before the resize, so a count that the bytes do not bear
        // out allocates nothing: a count of 3 needs 76 bytes, and 75 are refused.
        if (count < 0 || capacity < count || capacity > kMaxPolygonCapacity) return false;
        // 64-bit sizes: the count is at most 2^20, so nothing wraps.
        if (uint64_t(size) < uint64_t(kPolygonRecordHeadSize) + uint64_t(kPolygonVertexSize) * uint64_t(count))
            return false;
        f.capacity = capacity;
        f.vertices.resize(size_t(count));
        for (int32_t i = 0; i < count; ++i) {
            const size_t at = kPolygonRecordHeadSize + kPolygonVertexSize * size_t(i);
            const POINT v{ReadMasked<int32_t>(data, at), ReadMasked<int32_t>(data, at + 4)};
            if (!SaneCoordinate(v.x) || !SaneCoordinate(v.y)) return false;
            f.vertices[size_t(i)] = v;
        }
    }
    out = std::move(f);
    return true;
}
