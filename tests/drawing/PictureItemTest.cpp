// The picture item: its turned corners, hit tests, handles and edge resizing at every quarter
// turn and at 45 degrees; loading from files of each format and from stored bytes, which it
// keeps unchanged; drawing turned; pixels given up and decoded again at the drawn size.
#include <gtest/gtest.h>

#include <QImageReader>

#include <climits>
#include <ostream>

#include "drawing/PictureItem.h"
#include "platform/Files.h"
#include "tests/drawing/PictureFiles.h"
#include "tests/support/TestSupport.h"

inline std::ostream& operator<<(std::ostream& os, const POINT& p) { return os << "(" << p.x << ", " << p.y << ")"; }
inline std::ostream& operator<<(std::ostream& os, const RECT& r)
{
    return os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

using picture_test::Encoded;
using picture_test::TwoColourImage;

// 100 × 60 centred on (100, 100), at an angle.
void Place(CPictureItem& item, int32_t angle)
{
    item.SetGeometry(7, 0, 100, 100, 50, 70, 150, 130);
    item.SetAngle(angle);
}

struct CornerCase {
    int32_t angle;
    POINT p0, p1, p2, p3;
    RECT box;
};

TEST(PictureItem, CornersAtQuarterTurnsAndFortyFiveDegrees)
{
    const CornerCase cases[] = {
        {0, {50, 70}, {150, 70}, {150, 130}, {50, 130}, {50, 70, 150, 130}},
        // A quarter turn counter-clockwise on the screen: the upper-left corner goes to the
        // lower left of the box, and the box stands 60 wide and 100 high.
        {900, {70, 150}, {70, 50}, {130, 50}, {130, 150}, {70, 50, 130, 150}},
        {1800, {150, 130}, {50, 130}, {50, 70}, {150, 70}, {50, 70, 150, 130}},
        {2700, {130, 50}, {130, 150}, {70, 150}, {70, 50}, {70, 50, 130, 150}},
        {450, {43, 114}, {114, 43}, {157, 86}, {86, 157}, {43, 43, 157, 157}},
        // The tenths are kept but turn nothing.
        {455, {43, 114}, {114, 43}, {157, 86}, {86, 157}, {43, 43, 157, 157}},
    };
    for (const CornerCase& c : cases) {
        SCOPED_TRACE(c.angle);
        CPictureItem item;
        Place(item, c.angle);
        EXPECT_EQ(item.Angle, c.angle);
        EXPECT_EQ(item.P0, c.p0);
        EXPECT_EQ(item.P1, c.p1);
        EXPECT_EQ(item.P2, c.p2);
        EXPECT_EQ(item.P3, c.p3);
        EXPECT_EQ(item.BoundingBox(), c.box);
        if (c.angle % 900 == 0) EXPECT_EQ(item.AxisRect, c.box);
        // The centre and the picture's own size do not change with the angle.
        EXPECT_EQ(item.Centre, (POINT{100, 100}));
        EXPECT_EQ(item.UnrotatedRect, (RECT{50, 70, 150, 130}));
    }
}

TEST(PictureItem, AnglesAreNormalisedWithAModulo)
{
    const struct {
        int64_t in;
        int32_t out;
    } cases[] = {{-1, 3599}, {3600, 0}, {7250, 50}, {0, 0}, {3599, 3599}, {INT32_MIN, 2752}, {INT32_MAX, 847},
                 {int64_t(1) << 40, int32_t((int64_t(1) << 40) % 3600)}};
    for (const auto& c : cases) {
        EXPECT_EQ(NormalizePictureAngle(c.in), c.out) << c.in;
        if (c.in >= INT32_MIN && c.in <= INT32_MAX) {
            CPictureItem item;
            Place(item, int32_t(c.in));
            EXPECT_EQ(item.Angle, c.out) << c.in;
        }
    }
}

struct HitCase {
    int32_t angle;
    POINT point;
    bool hit;
};

TEST(PictureItem, HitTestsFollowTheTurnedShape)
{
    // A point is the pixel at it: the shape holds the pixels whose centres lie inside.
    const HitCase cases[] = {
        {0, {50, 70}, true},     {0, {149, 129}, true},  {0, {150, 100}, false}, {0, {49, 100}, false},
        {0, {100, 130}, false},  {900, {70, 50}, true},  {900, {129, 149}, true}, {900, {69, 100}, false},
        {900, {130, 100}, false}, {900, {55, 100}, false}, {1800, {50, 70}, true}, {1800, {150, 130}, false},
        {2700, {70, 149}, true}, {2700, {100, 150}, false}, {450, {100, 100}, true}, {450, {60, 60}, false},
        {450, {120, 120}, true}, {450, {150, 150}, false}, {450, {45, 113}, true}, {450, {43, 43}, false},
    };
    for (const HitCase& c : cases) {
        CPictureItem item;
        Place(item, c.angle);
        EXPECT_EQ(item.ContainsRect(RECT{c.point.x, c.point.y, c.point.x + 1, c.point.y + 1}), c.hit)
            << c.angle << " " << c.point;
    }
    CPictureItem turned;
    Place(turned, 450);
    // A rect meets the shape when any part of it does; one beside the corner does not.
    EXPECT_TRUE(turned.ContainsRect(RECT{0, 0, 50, 200}));
    EXPECT_FALSE(turned.ContainsRect(RECT{0, 0, 60, 60}));
    EXPECT_TRUE(turned.IntersectsRegion(RECT{140, 0, 300, 90}));
    EXPECT_FALSE(turned.ContainsRect(RECT{10, 10, 10, 50}));   // empty
}

TEST(PictureItem, OnlyEdgeHandlesAreGrabbedAndOnlyAtQuarterTurns)
{
    CPictureItem item;
    Place(item, 0);
    const struct {
        POINT point;
        int handle;
    } cases[] = {
        {{100, 70}, 2}, {{97, 67}, 2},   {{102, 72}, 2}, {{103, 70}, 0},   // right and bottom edges excluded
        {{150, 100}, 4}, {{100, 130}, 6}, {{50, 100}, 8}, {{50, 70}, 0},   // a corner dot is never grabbed
        {{150, 130}, 0}, {{100, 100}, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(item.HitHandle(c.point), c.handle) << c.point;
    POINT h;
    ASSERT_EQ(item.HandlePoint(5, h), 0);
    EXPECT_EQ(h, (POINT{150, 130}));
    EXPECT_EQ(item.HandlePoint(9, h), -1);

    // Where a corner's box overlaps an edge handle's, the corner wins.
    CPictureItem narrow;
    narrow.SetGeometry(1, 0, 12, 20, 10, 10, 14, 30);   // handle 2 at (12, 10)
    EXPECT_EQ(narrow.HitHandle(POINT{11, 10}), 0);
    EXPECT_EQ(narrow.HitHandle(POINT{14, 10}), 2);

    CPictureItem turned;
    Place(turned, 450);
    EXPECT_EQ(turned.HitHandle(POINT{100, 70}), 0);
    EXPECT_EQ(turned.HandlePoint(2, h), -1);
    EXPECT_EQ(turned.ResizeByHandle(4, 200, 100), -1);
}

struct ResizeCase {
    int32_t angle;
    int handle;
    POINT to;
    RECT box;
    POINT p0;
    RECT unrotated;
};

TEST(PictureItem, EdgeResizingAtEachQuarterTurn)
{
    // At a quarter or three-quarter turn the picture's own width runs down the box.
    const ResizeCase cases[] = {
        {0, 4, {170, 0}, {50, 70, 170, 130}, {50, 70}, {50, 70, 170, 130}},
        {0, 2, {0, 40}, {50, 40, 150, 130}, {50, 40}, {50, 40, 150, 130}},
        {900, 4, {140, 0}, {70, 50, 140, 150}, {70, 150}, {55, 65, 155, 135}},
        {900, 6, {0, 170}, {70, 50, 130, 170}, {70, 170}, {40, 80, 160, 140}},
        {1800, 8, {30, 0}, {30, 70, 150, 130}, {150, 130}, {30, 70, 150, 130}},
        {2700, 2, {0, 30}, {70, 30, 130, 150}, {130, 30}, {40, 60, 160, 120}},
    };
    for (const ResizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " handle " << c.handle);
        CPictureItem item;
        Place(item, c.angle);
        ASSERT_EQ(item.ResizeByHandle(c.handle, c.to.x, c.to.y), 0);
        EXPECT_EQ(item.AxisRect, c.box);
        EXPECT_EQ(item.P0, c.p0);
        EXPECT_EQ(item.UnrotatedRect, c.unrotated);
        EXPECT_EQ(item.Angle, c.angle);
        // The corners are what the turn of the new geometry gives.
        CPictureItem again;
        again.SetGeometry(7, item.Angle, item.Centre.x, item.Centre.y, item.UnrotatedRect.left, item.UnrotatedRect.top,
                          item.UnrotatedRect.right, item.UnrotatedRect.bottom);
        EXPECT_EQ(again.P0, item.P0);
        EXPECT_EQ(again.P1, item.P1);
        EXPECT_EQ(again.P2, item.P2);
        EXPECT_EQ(again.P3, item.P3);
        EXPECT_EQ(again.AxisRect, item.AxisRect);
    }
}

TEST(PictureItem, RefusedResizesChangeNothing)
{
    CPictureItem item;
    Place(item, 0);
    const struct {
        int handle;
        POINT to;
    } refused[] = {
        {4, {40, 100}},   // past the left edge
        {4, {150, 100}},  // exactly the right edge
        {4, {69, 100}},   // 19 wide
        {2, {0, 130}},    // onto the bottom edge
        {2, {0, 111}},    // 19 high
        {1, {150, 50}},   // corner past the right edge
        {9, {10, 10}},
        {0, {10, 10}},
    };
    for (const auto& r : refused) {
        EXPECT_EQ(item.ResizeByHandle(r.handle, r.to.x, r.to.y), -1) << r.handle << " " << r.to;
        EXPECT_EQ(item.AxisRect, (RECT{50, 70, 150, 130}));
        EXPECT_EQ(item.P0, (POINT{50, 70}));
    }
    EXPECT_EQ(item.ResizeByHandle(4, 70, 100), 0);   // 20 wide is allowed

    // A picture 100 wide and 10 high cannot be resized by its right handle.
    CPictureItem flat;
    flat.SetGeometry(1, 0, 50, 5, 0, 0, 100, 10);
    EXPECT_EQ(flat.ResizeByHandle(4, 120, 5), -1);
}

TEST(PictureItem, MoveShiftsEverything)
{
    for (int32_t angle : {0, 900, 450}) {
        CPictureItem item;
        Place(item, angle);
        const POINT p0 = item.P0;
        const RECT box = item.BoundingBox();
        EXPECT_EQ(item.Move(-30, 12), 0);
        EXPECT_EQ(item.P0, (POINT{p0.x - 30, p0.y + 12}));
        EXPECT_EQ(item.Centre, (POINT{70, 112}));
        EXPECT_EQ(item.UnrotatedRect, (RECT{20, 82, 120, 142}));
        EXPECT_EQ(item.BoundingBox(), (RECT{box.left - 30, box.top + 12, box.right - 30, box.bottom + 12}));
    }
}

class PictureFileTest : public ::testing::Test {
protected:
    WString Write(const char* name, const std::string& bytes)
    {
        const WString path = dir.File(PathFromNative(name));
        quorlen_test::WriteFileBytes(NativePath(path), bytes);
        return path;
    }
    quorlen_test::TempDir dir;
};

TEST_F(PictureFileTest, EveryFormatLoadsAtItsNaturalSizeAndKeepsItsBytes)
{
    const QImage img = TwoColourImage(10, 5);
    const struct {
        const char* name;
        std::string bytes;
        int32_t w, h;
    } files[] = {
        {"a.jpg", Encoded(img, "jpeg"), 10, 5},
        {"a.png", Encoded(img, "png"), 10, 5},
        {"a.bmp", Encoded(img, "bmp"), 10, 5},
        {"a.tif", Encoded(img, "tiff"), 10, 5},
        {"a.ico", Encoded(img, "ico"), 10, 5},
        {"a.gif", quorlen_test::ReadFileBytes(QUORLEN_TEST_DATA "/two-frames.gif"), 3, 2},
        // The format is told by the content, not the name.
        {"png-named.jpg", Encoded(img, "png"), 10, 5},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        ASSERT_FALSE(f.bytes.empty());
        const WString path = Write(f.name, f.bytes);
        CPictureItem item;
        item.AxisRect.left = 30;
        item.AxisRect.top = -40;
        item.SetPath(path);
        ASSERT_EQ(item.LoadAt(), 0);
        EXPECT_EQ(item.UnrotatedRect, (RECT{30, -40, 30 + f.w, -40 + f.h}));
        EXPECT_EQ(item.AxisRect, item.UnrotatedRect);
        EXPECT_EQ(item.P2, (POINT{30 + f.w, -40 + f.h}));
        EXPECT_EQ(item.Bytes(), f.bytes);
    }
    // The GIF really has two frames, which the kept bytes keep.
    QByteArray gif = QByteArray::fromStdString(files[5].bytes);
    QBuffer buffer(&gif);
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.imageCount(), 2);
}

TEST_F(PictureFileTest, LoadingCentredAndFailedLoads)
{
    const WString path = Write("drop.png", Encoded(TwoColourImage(10, 5), "png"));
    CPictureItem item;
    ASSERT_EQ(item.LoadCentred(path, 101, 51), 0);
    EXPECT_EQ(item.UnrotatedRect, (RECT{96, 49, 106, 54}));
    EXPECT_EQ(item.Centre, (POINT{101, 51}));
    EXPECT_EQ(item.Path, path);

    const WString broken = Write("broken.png", "\x89PNG\r\n\x1a\n not really");
    const WString empty = Write("empty.jpg", "");
    for (const WString& p : {broken, empty, dir.File(u"missing.png")}) {
        CPictureItem failed;
        failed.AxisRect.left = 5;
        failed.SetPath(p);
        EXPECT_EQ(failed.LoadAt(), -1);
        EXPECT_TRUE(failed.Bytes().empty());
        EXPECT_EQ(failed.AxisRect.left, 5);
        EXPECT_EQ(item.LoadCentred(p, 0, 0), -1);
        EXPECT_EQ(item.UnrotatedRect, (RECT{96, 49, 106, 54}));   // the earlier picture stays
    }
}

ARGB PixelAt(gdip::Bitmap& bmp, int x, int y)
{
    ARGB c = 0;
    bmp.GetPixel(x, y, &c);
    return c & 0xFFFFFFu;
}

TEST(PictureItemDrawing, DrawsTurnedOntoItsCornersAndRedecodesAtTheDrawnSize)
{
    const std::string png = Encoded(TwoColourImage(400, 200), "png");
    CPictureItem item;
    ASSERT_EQ(item.LoadFromMemory(reinterpret_cast<const uint8_t*>(png.data()), png.size()), 0);
    EXPECT_FALSE(item.HasPixels());   // decoded when first drawn
    item.SetGeometry(1, 0, 100, 100, 0, 50, 200, 150);   // drawn at half its size
    gdip::Bitmap bmp(200, 200);
    {
        gdip::Graphics g(&bmp);
        ASSERT_EQ(item.Draw(&g, 0, 0), 0);
    }
    ASSERT_TRUE(item.HasPixels());
    EXPECT_EQ(item.Pixels()->GetWidth(), 200u);   // no more pixels than it shows
    EXPECT_EQ(item.Pixels()->GetHeight(), 100u);
    EXPECT_EQ(item.NaturalWidth(), 400);
    EXPECT_EQ(PixelAt(bmp, 20, 100), 0xFF0000u);
    EXPECT_EQ(PixelAt(bmp, 180, 100), 0x0000FFu);
    EXPECT_EQ(PixelAt(bmp, 100, 20), 0x000000u);

    // Made a little smaller (as in a resize drag) it draws the pixels it holds; much smaller, it
    // decodes again at the new size.
    {
        gdip::Graphics g(&bmp);
        item.SetGeometry(1, 0, 100, 100, 25, 63, 175, 138);
        ASSERT_EQ(item.Draw(&g, 0, 0), 0);
        EXPECT_EQ(item.Pixels()->GetWidth(), 200u);
        item.SetGeometry(1, 0, 100, 100, 60, 80, 140, 120);
        ASSERT_EQ(item.Draw(&g, 0, 0), 0);
        EXPECT_EQ(item.Pixels()->GetWidth(), 80u);
        EXPECT_EQ(item.Pixels()->GetHeight(), 40u);
        item.SetGeometry(1, 0, 100, 100, 0, 50, 200, 150);
    }
    // A quarter turn counter-clockwise: the left (red) half goes to the bottom.
    item.SetAngle(900);
    item.ReleasePixels();
    EXPECT_FALSE(item.HasPixels());
    gdip::Bitmap turned(200, 200);
    {
        gdip::Graphics g(&turned);
        ASSERT_EQ(item.Draw(&g, 0, 0), 0);
    }
    EXPECT_EQ(PixelAt(turned, 100, 180), 0xFF0000u);
    EXPECT_EQ(PixelAt(turned, 100, 20), 0x0000FFu);
    EXPECT_EQ(PixelAt(turned, 20, 100), 0x000000u);

    // Larger than it is: its own pixels, stretched when drawn.
    item.SetGeometry(1, 0, 400, 200, 0, 0, 800, 400);
    gdip::Bitmap big(10, 10);
    gdip::Graphics g(&big);
    ASSERT_EQ(item.Draw(&g, 0, 0), 0);
    EXPECT_EQ(item.Pixels()->GetWidth(), 400u);
    EXPECT_EQ(item.PixelBytes(), size_t(400) * 200 * 4);
}

TEST(PictureItemDrawing, BytesThatDoNotDecodeAreKeptAndDrawNothing)
{
    const std::string junk = "not a picture at all";
    CPictureItem item;
    ASSERT_EQ(item.LoadFromMemory(reinterpret_cast<const uint8_t*>(junk.data()), junk.size()), 0);
    item.SetGeometry(3, 0, 10, 10, 0, 0, 20, 20);
    gdip::Bitmap bmp(20, 20);
    gdip::Graphics g(&bmp);
    EXPECT_EQ(item.Draw(&g, 0, 0), -1);
    EXPECT_TRUE(item.DecodeFailed());
    EXPECT_EQ(item.Bytes(), junk);
    const PictureRecord r = item.ToRecord();
    EXPECT_EQ(r.imageLength, int32_t(junk.size()));
    EXPECT_EQ(r.right, 20);
    // It can still be hit, moved and turned.
    EXPECT_TRUE(item.ContainsRect(RECT{5, 5, 6, 6}));
}

// What a picture stores: its angle in tenths, its own rectangle, its centre, its byte count and
// format, masked.
TEST(PictureRecords, GoldenRecordOfAPicture)
{
    const uint8_t bytes[3] = {1, 2, 3};
    CPictureItem item;
    ASSERT_EQ(item.LoadFromMemory(bytes, sizeof bytes), 0);
    item.SetGeometry(5, 305, 100, 100, 50, 70, 150, 130);
    item.Format = 1;
    uint8_t stored[kPictureRecordSize];
    EncodePictureRecord(item.ToRecord(), stored);
    std::string hex;
    for (uint8_t b : stored) {
        static const char digits[] = "0123456789abcdef";
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    EXPECT_EQ(hex, "a2929393a1939393d59393930593939311939393f7939393f7939393909393939293939393939393");
    PictureRecord back{};
    ASSERT_TRUE(DecodePictureRecord(stored, sizeof stored, back));
    std::unique_ptr<CPictureItem> again = PictureFromRow(5, bytes, sizeof bytes, back);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->P0, item.P0);
    EXPECT_EQ(again->P2, item.P2);
    EXPECT_EQ(again->Bytes(), item.Bytes());
    EXPECT_EQ(PictureFromRow(5, bytes, 2, back), nullptr);   // fewer bytes than the record says
    EXPECT_EQ(PictureFromRow(0, bytes, 3, back), nullptr);
    EXPECT_EQ(PictureFromRow(1025, bytes, 3, back), nullptr);
}

TEST(PictureRecords, SoundRecords)
{
    PictureRecord ok{};
    ok.left = -50, ok.top = 0, ok.right = 50, ok.bottom = 20, ok.centreX = 0, ok.centreY = 10;
    EXPECT_TRUE(IsSoundPictureRecord(ok));
    ok.angle = -1;   // normalised when taken
    EXPECT_TRUE(IsSoundPictureRecord(ok));
    auto with = [&](auto change) {
        PictureRecord r = ok;
        change(r);
        return IsSoundPictureRecord(r);
    };
    EXPECT_FALSE(with([](PictureRecord& r) { r.right = r.left; }));
    EXPECT_FALSE(with([](PictureRecord& r) { r.bottom = -5; }));
    EXPECT_FALSE(with([](PictureRecord& r) { r.left = INT32_MIN; }));
    EXPECT_FALSE(with([](PictureRecord& r) { r.right = INT32_MAX; }));
    EXPECT_FALSE(with([](PictureRecord& r) { r.centreY = kMaxPictureCoordinate + 1; }));
}

}   // namespace
