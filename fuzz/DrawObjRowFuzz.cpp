// libFuzzer target for stored drawing-object rows: the first byte is the row's kind (signed),
// the rest its record. A record the reader takes must hold what it claims, survive every hit
// test, drag and paint, and write back to a record that reads to the same fields.
#include <cstdint>
#include <cstring>

#include "drawing/DrawObj.h"
#include "fuzz/FuzzSupport.h"

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz_support::StartGui();
    if (size < 1) return 0;
    const int32_t kind = int8_t(data[0]);
    const uint8_t* record = data + 1;
    const size_t length = size - 1;
    DrawObjFields f;
    const bool decoded = DecodeDrawObjRecord(kind, record, length, f);
    std::unique_ptr<CDrawObj> o = MakeDrawObj(kind, RECT{});
    const bool read = o && o->ReadRecord(kind, record, length) == 0;
    Check(decoded == read, "the object takes exactly the records the reader takes");
    if (!read) return 0;
    Check(length >= DrawObjRecordSize(kind, f.vertices.size()), "the record holds what it claims");
    Check(f.capacity >= int32_t(f.vertices.size()), "the capacity holds the count");

    const RECT probes[] = {{0, 0, 1, 1}, {-50, -50, 50, 50}, o->Bounds, {o->Bounds.right, o->Bounds.bottom, o->Bounds.left, o->Bounds.top}};
    for (const RECT& r : probes) {
        o->OverlapsRect(r);
        o->ContainsPoint(r.left, r.top);
        o->FindHandleAt(r.right, r.bottom);
    }
    for (int h = 0; h <= o->CountHandles() && h <= 12; ++h) {
        POINT p;
        if (o->HandlePos(h, p) == 0) o->CursorForHandle(h);
    }
    {
        gdip::Bitmap canvas(64, 64);
        gdip::Graphics g(&canvas);
        const RECT area{o->Bounds.left, o->Bounds.top, o->Bounds.left + 64, o->Bounds.top + 64};
        o->PaintToGraphics(area, g);
        o->PaintHandles(area, g, 1);
    }

    int32_t k = 0;
    std::vector<uint8_t> again;
    Check(o->WriteRecord(k, again) == 0 && k == kind, "a shape read writes its record");
    DrawObjFields g;
    Check(DecodeDrawObjRecord(kind, again.data(), again.size(), g), "the written record reads");
    Check(g.bounds == o->Bounds && g.vertices == f.vertices && g.capacity == f.capacity, "the same fields come back");

    // A handle drag keeps the shape within what a record can hold.
    o->DragHandleTo(1, 7, 9);
    std::vector<uint8_t> dragged;
    o->WriteRecord(k, dragged);
    Check(DecodeDrawObjRecord(kind, dragged.data(), dragged.size(), g), "a dragged shape's record reads");
    return 0;
}
