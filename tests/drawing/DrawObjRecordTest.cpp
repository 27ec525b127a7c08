// The stored record of every shape kind, byte for byte, and the records a reader must refuse.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "drawing/DrawObj.h"
#include "tests/support/TestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Reads two digits per byte. A space may stand between bytes but not inside a pair, and a lone
// last digit is ignored.
Bytes FromHex(const std::string& hex)
{
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size();) {
        if (hex[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

// An XOR, so applying it twice gives the bytes back. It is written out here instead of calling
// MaskDrawObjBytes, so a changed mask there fails the tests.
Bytes Masked(Bytes b)
{
    for (uint8_t& c : b) c ^= 0xA7;
    return b;
}

// The colour is stored low byte first: 0x80112233 appears in kHead as 33 22 11 80, and the start
// cap 20 as 14.
LineStyle SomeLine()
{
    LineStyle l;
    l.width = 3;
    l.dashStyle = 2;
    l.startCap = 20;
    l.endCap = 2;
    l.color = 0x80112233u;
    return l;
}
FillStyle SomeFill() { return FillStyle{0xFF445566u, 0, 0}; }

// bounds (-1, 2, 300, 4), the line and fill above, as the record's plain bytes.
const char* const kHead =
    "ffffffff 02000000 2c010000 04000000 "   // bounds, as held
    "0300 00 02 14 02 0000 33221180 00000000 "   // line: width, 0, dash, caps, 0, colour, 0
    "665544ff 00000000 00000000";                // fill: colour, flags, 0

TEST(DrawObjRecord, EachKindWritesItsFieldsMaskedAtFixedOffsets)
{
    std::string head = kHead;
    head.erase(std::remove(head.begin(), head.end(), ' '), head.end());
    struct Case {
        int32_t kind;
        std::string tail;
    } cases[] = {
        {kShapeRectangle, ""},
        {kShapeEllipse, ""},
        {kShapeLine, ""},
        {kShapeRoundRect, "1000 2100"},   // rx 16, ry 33
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CDrawRect r(RECT{-1, 2, 300, 4}, c.kind);
        r.SetLineStyle(SomeLine());
        r.SetFillStyle(SomeFill());
        // Set for every kind, though only the rounded rectangle's record has room for it: the
        // others must end at 44 bytes, 16 of bounds, 16 of line and 12 of fill.
        r.Ry = 33;
        int32_t kind = 0;
        Bytes out;
        ASSERT_EQ(r.WriteRecord(kind, out), 0);
        // The kind travels beside the bytes and is not part of them, so ReadRecord must be given
        // it again.
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(out, Masked(FromHex(head + c.tail)));
        EXPECT_EQ(out.size(), c.kind == kShapeRoundRect ? 48u : 44u);
    }

    CDrawPoly p;
    p.SetLineStyle(SomeLine());
    p.SetFillStyle(SomeFill());
    // These two vertices span (-1, 2) to (300, 4), the same bounds as in kHead, so the head can be
    // reused.
    p.AppendPoint(POINT{-1, 4});
    p.AppendPoint(POINT{300, 2});
    int32_t kind = 0;
    Bytes out;
    ASSERT_EQ(p.WriteRecord(kind, out), 0);
    EXPECT_EQ(kind, kShapePolygon);
    // The bounds are the vertices' box; count 2, capacity 10, then the vertices.
    EXPECT_EQ(out, Masked(FromHex(head + "02000000 0a000000 ffffffff 04000000 2c010000 02000000")));
}

TEST(DrawObjRecord, ARecordReadBackGivesAnEqualShape)
{
    CDrawRect r(RECT{500, 400, 100, 100}, kShapeRoundRect);
    r.SetLineStyle(SomeLine());
    r.Rx = 7;
    r.Ry = 9;
    int32_t kind = 0;
    Bytes out;
    r.WriteRecord(kind, out);
    // Starts as another kind with empty bounds, so a match below must come from the record.
    CDrawRect back(RECT{}, kShapeRectangle);
    ASSERT_EQ(back.ReadRecord(kind, out.data(), out.size()), 0);
    EXPECT_EQ(back.Kind, kShapeRoundRect);
    EXPECT_EQ(back.Bounds, r.Bounds);
    EXPECT_EQ(std::memcmp(&back.Line, &r.Line, sizeof(LineStyle)), 0);
    EXPECT_EQ(back.Rx, 7);
    EXPECT_EQ(back.Ry, 9);

    CDrawPoly p;
    for (int i = 0; i < 12; ++i) p.AppendPoint(POINT{i * 10, i * i});
    EXPECT_EQ(p.Capacity(), 20);
    // out still holds the rounded rectangle's record here; WriteRecord must replace it, not append
    // to it.
    p.WriteRecord(kind, out);
    CDrawPoly q;
    ASSERT_EQ(q.ReadRecord(kind, out.data(), out.size()), 0);
    EXPECT_EQ(q.Vertices(), p.Vertices());
    EXPECT_EQ(q.Capacity(), 20);
    EXPECT_EQ(q.Bounds, (RECT{0, 0, 110, 121}));
}

// A polygon record's plain bytes with a count, a capacity and n vertices.
Bytes PolygonRecord(int32_t count, int32_t capacity, size_t vertices, int32_t coordinate = 5)
{
    DrawObjFields f;
    f.kind = kShapePolygon;
    f.capacity = 10;
    f.vertices.assign(vertices, POINT{coordinate, coordinate});
    Bytes b = EncodeDrawObjRecord(f);
    // Encoded from consistent fields, then unmasked so that the count at offset 44 and the
    // capacity at 48 can be overwritten with values that contradict the vertices. The second
    // masking is needed because the reader unmasks what it is given.
    MaskDrawObjBytes(b.data(), b.size());
    std::memcpy(b.data() + 44, &count, 4);
    std::memcpy(b.data() + 48, &capacity, 4);
    MaskDrawObjBytes(b.data(), b.size());
    return b;
}

TEST(DrawObjRecord, UnusableRecordsAreRefusedAndChangeNothing)
{
    const Bytes rect44 = EncodeDrawObjRecord(DrawObjFields{kShapeRectangle});
    DrawObjFields far{kShapeRectangle};
    far.bounds = RECT{0, 0, (1 << 28) + 1, 10};
    // A polygon needs 52 bytes before its vertices, so 51 are refused. 0x20000000 vertices of 8
    // bytes make 2^32 bytes, which is 0 in 32 bits, so a size check done in 32 bits would let that
    // count through. The two range cases go one beyond 1 << 28.
    struct Case {
        const char* what;
        int32_t kind;
        Bytes record;
    } cases[] = {
        {"unknown kind 0", 0, rect44},
        {"unknown kind 6", 6, rect44},
        {"rectangle of 43 bytes", kShapeRectangle, Bytes(rect44.begin(), rect44.end() - 1)},
        {"empty", kShapeEllipse, Bytes()},
        {"rounded rectangle of 44 bytes", kShapeRoundRect, rect44},
        {"polygon of 51 bytes", kShapePolygon, Bytes(51, 0xA7)},
        {"negative count", kShapePolygon, PolygonRecord(-1, 10, 0)},
        {"count above capacity", kShapePolygon, PolygonRecord(3, 2, 3)},
        {"huge capacity", kShapePolygon, PolygonRecord(1, 0x7FFFFFF0, 1)},
        {"count beyond the bytes", kShapePolygon, PolygonRecord(3, 10, 2)},
        {"count that overflows 32-bit sizes", kShapePolygon, PolygonRecord(0x20000000, 0x20000000, 1)},
        {"coordinate out of range", kShapePolygon, PolygonRecord(1, 10, 1, -(1 << 28) - 1)},
        {"bounds out of range", kShapeRectangle, EncodeDrawObjRecord(far)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The target holds known bounds, (1, 2, 3, 4) or the empty polygon's zeros, so a partly
        // applied record would show.
        std::unique_ptr<CDrawObj> o = c.kind == kShapePolygon ? std::unique_ptr<CDrawObj>(new CDrawPoly)
                                                              : std::make_unique<CDrawRect>(RECT{1, 2, 3, 4}, kShapeLine);
        const Bytes before = c.record;
        EXPECT_EQ(o->ReadRecord(c.kind, c.record.data(), c.record.size()), -1);
        EXPECT_EQ(c.record, before);   // the caller's bytes stay as they were
        EXPECT_EQ(o->Bounds, c.kind == kShapePolygon ? RECT{} : (RECT{1, 2, 3, 4}));
    }
    // At the limits: a count equal to the capacity, and more bytes than needed.
    CDrawPoly p;
    Bytes exact = PolygonRecord(2, 2, 2);
    exact.push_back(0);
    EXPECT_EQ(p.ReadRecord(kShapePolygon, exact.data(), exact.size()), 0);
    EXPECT_EQ(p.Count(), 2);
}

// Inputs a fuzzer once found: each is read and, when usable, written and read again to the same
// fields.
TEST(DrawObjRecord, FuzzFindingsReadSafelyAndRoundTrip)
{
    const std::string dir = std::string(QUORLEN_TEST_DATA) + "/fuzz-drawobj";
    DIR* d = opendir(dir.c_str());
    ASSERT_NE(d, nullptr) << dir;
    int files = 0;
    while (dirent* e = readdir(d)) {
        // Skips the folder's own entries . and .. as well as hidden files.
        if (e->d_name[0] == '.') continue;
        const std::string bytes = quorlen_test::ReadFileBytes(dir + "/" + e->d_name);
        if (bytes.empty()) continue;
        ++files;
        SCOPED_TRACE(e->d_name);
        // The first byte is the kind, read as signed so that 0xFF gives -1, and the rest is the
        // record.
        const int32_t kind = int8_t(bytes[0]);
        DrawObjFields f;
        // A refused input is no failure: for those, reading without a crash is the whole check.
        if (!DecodeDrawObjRecord(kind, reinterpret_cast<const uint8_t*>(bytes.data()) + 1, bytes.size() - 1, f))
            continue;
        const Bytes again = EncodeDrawObjRecord(f);
        DrawObjFields g;
        ASSERT_TRUE(DecodeDrawObjRecord(kind, again.data(), again.size(), g));
        EXPECT_EQ(g.bounds, f.bounds);
        EXPECT_EQ(g.vertices, f.vertices);
        EXPECT_EQ(g.capacity, f.capacity);
    }
    closedir(d);
    // An empty folder would otherwise pass without checking anything.
    EXPECT_GT(files, 0);
}

}   // namespace
