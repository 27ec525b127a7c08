// libFuzzer target for stored picture rows: the input is a row as the sheet database hands it
// over (a 4-byte id, the 40 masked record bytes, the image bytes). A row the checks take becomes
// a picture that is drawn, hit-tested, turned, moved and resized by its handles with values
// from the rest of the input; every corner must stay where the geometry says.
#include <cstdint>
#include <cstring>

#include "common/SheetRecords.h"
#include "drawing/PictureItem.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::StartGui();
    return 0;
}

namespace {

int32_t Int(const uint8_t* p) { return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24); }

bool Inside(const RECT& box, POINT p) { return p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom; }

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using fuzz_support::Check;
    if (size < 4 + kPictureRecordSize + 16) return 0;
    const int32_t id = Int(data);
    PictureRecord record{};
    if (!DecodePictureRecord(data + 4, kPictureRecordSize, record)) return 0;
    const uint8_t* ops = data + 4 + kPictureRecordSize;   // 16 bytes that drive the operations
    const uint8_t* image = ops + 16;
    const size_t length = size - 4 - kPictureRecordSize - 16;
    // Half the time the record's length is made to fit, so the geometry and the decoder are reached.
    if (ops[0] & 1) record.imageLength = int32_t(length);
    std::unique_ptr<CPictureItem> item = PictureFromRow(id, image, length, record);
    if (!item) {
        Check(id < 1 || id > kMaxPictureId || !IsSoundPictureRecord(record) || record.imageLength != int32_t(length),
              "a sound row is taken");
        return 0;
    }
    Check(item->Angle >= 0 && item->Angle < 3600, "angle in range");
    Check(item->Bytes().size() == length && std::memcmp(item->Bytes().data(), image, length) == 0, "bytes kept");

    auto checkCorners = [&item]() {
        const RECT box = item->BoundingBox();
        for (const POINT& p : {item->P0, item->P1, item->P2, item->P3}) Check(Inside(box, p), "corner in box");
        Check(item->ContainsRect(RECT{item->Centre.x, item->Centre.y, item->Centre.x + 1, item->Centre.y + 1}) ||
                  item->UnrotatedRect.right - item->UnrotatedRect.left < 8 ||
                  item->UnrotatedRect.bottom - item->UnrotatedRect.top < 8,
              "centre inside");
        if (item->IsQuarterTurn()) Check(item->AxisRect == box, "axis rect spans the corners");
    };
    checkCorners();

    gdip::Bitmap target(64, 64);
    {
        gdip::Graphics g(&target);
        const RECT box = item->BoundingBox();
        item->Draw(&g, box.left + int8_t(ops[1]), box.top + int8_t(ops[2]));
    }
    item->SetAngle(int32_t(Int(ops + 3)));
    checkCorners();
    item->Move(int8_t(ops[7]), int8_t(ops[8]));
    checkCorners();
    const int handle = ops[9] % 10;
    POINT h{};
    if (item->HandlePoint(handle, h) == 0) {
        const RECT before = item->AxisRect;
        if (item->ResizeByHandle(handle, h.x + int8_t(ops[10]), h.y + int8_t(ops[11])) == 0) {
            Check(item->AxisRect.right - item->AxisRect.left >= kMinPictureSide, "wide enough");
            Check(item->AxisRect.bottom - item->AxisRect.top >= kMinPictureSide, "high enough");
            checkCorners();
        } else {
            Check(item->AxisRect == before, "a refused resize changes nothing");
        }
    }
    item->HitHandle(POINT{item->Centre.x + int8_t(ops[12]), item->Centre.y + int8_t(ops[13])});
    const PictureRecord back = item->ToRecord();
    Check(back.imageLength == int32_t(length) && back.angle == item->Angle, "record of the picture");
    item->ReleasePixels();
    return 0;
}
