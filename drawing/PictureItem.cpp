/*
 * Holds one picture of a sheet: its encoded bytes, the pixels decoded from them and its placed,
 * possibly turned geometry. A picture comes from a file, decoded at once to learn its size, or
 * from a stored row, whose bytes are kept and decoded at the first draw. Drawing, framing and
 * region tests use the four corners, while the handles work on the upright box, which is
 * recomputed only at quarter turns. Pixels can be dropped and decoded again while the bytes
 * remain; Release drops both.
 */
#include "drawing/PictureItem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/Utilities.h"
#include "drawing/ShapeGeometry.h"
#include "platform/Files.h"

namespace {

// A picture file larger than this is not read (the decoder's own limits stop far smaller ones).
constexpr size_t kMaxPictureFileBytes = size_t(1) << 30;

struct PointD {
    double x, y;
};

// Separating-axis test of two convex polygons given by their vertices in order. Touching
// counts as meeting.
bool ConvexPolygonsMeet(const PointD* a, int na, const PointD* b, int nb)
{
    // Projects both polygons on the normal of each edge of p and looks for a gap between the two
    // ranges. The normals need no unit length, as both ranges are scaled alike.
    auto separated = [](const PointD* p, int np, const PointD* q, int nq) {
        for (int i = 0; i < np; ++i) {
            const PointD& s = p[i];
            const PointD& e = p[(i + 1) % np];
            const double ax = -(e.y - s.y), ay = e.x - s.x;   // the edge's normal
            if (ax == 0 && ay == 0) continue;
            double pMin = 0, pMax = 0, qMin = 0, qMax = 0;
            for (int k = 0; k < np; ++k) {
                const double v = p[k].x * ax + p[k].y * ay;
                if (k == 0 || v < pMin) pMin = v;
                if (k == 0 || v > pMax) pMax = v;
            }
            for (int k = 0; k < nq; ++k) {
                const double v = q[k].x * ax + q[k].y * ay;
                if (k == 0 || v < qMin) qMin = v;
                if (k == 0 || v > qMax) qMax = v;
            }
            if (pMax < qMin || qMax < pMin) return true;
        }
        return false;
    };
    // Both calls are needed, since a gap may show only along a normal of one of the two polygons.
    return !separated(a, na, b, nb) && !separated(b, nb, a, na);
}

}   // namespace

// The angle is in tenths of a degree. A C++ remainder keeps the sign, so 3600 is added and the sum
// reduced again: -100 gives 3500, and 3700 gives 100.
int32_t NormalizePictureAngle(int64_t angle) { return int32_t(((angle % 3600) + 3600) % 3600); }

bool IsSoundPictureRecord(const PictureRecord& r)
{
    for (int32_t v : {r.left, r.top, r.right, r.bottom, r.centreX, r.centreY})
        if (v < -kMaxPictureCoordinate || v > kMaxPictureCoordinate) return false;
    return r.right > r.left && r.bottom > r.top;
}

std::unique_ptr<CPictureItem> PictureFromRow(int32_t id, const uint8_t* image, size_t length,
                                             const PictureRecord& record)
{
    if (id < 1 || id > kMaxPictureId || !IsSoundPictureRecord(record)) return nullptr;
    // The sign is tested first, because a negative length cast to size_t would become a huge
    // positive number.
    if (record.imageLength < 0 || size_t(record.imageLength) != length) return nullptr;
    auto item = std::make_unique<CPictureItem>();
    if (item->LoadFromMemory(image, length) != 0) return nullptr;
    item->SetGeometry(id, NormalizePictureAngle(record.angle), record.centreX, record.centreY, record.left,
                      record.top, record.right, record.bottom);
    item->Format = record.formatCode;
    return item;
}

CPictureItem::CPictureItem() = default;
CPictureItem::~CPictureItem() = default;

// ---- Loading ----------------------------------------------------------------------------------

int CPictureItem::SetPath(const WString& path)
{
    Path = path;
    Reserved = 0;
    return 0;
}

int CPictureItem::LoadFileWithTopLeft(const WString& path, bool centred, int32_t x, int32_t y)
{
    if (PathExists(path) != 0) return -1;
    std::string bytes;
    if (!ReadWholeFile(path, bytes, kMaxPictureFileBytes) || bytes.empty()) return -1;
    std::unique_ptr<gdip::Image> image = gdip::Image::FromBytes(bytes.data(), bytes.size());
    if (!image || image->IsNull() || image->GetLastStatus() != gdip::Ok) return -1;
    const int32_t w = int32_t(image->GetWidth()), h = int32_t(image->GetHeight());
    if (w <= 0 || h <= 0) return -1;
    int32_t l = x, t = y;
    if (centred) {
        l = x - w / 2;
        t = y - h / 2;
    }
    // The image and geometry members change only from here on, so a failed load leaves the earlier
    // picture in place, although LoadCentred has already replaced Path by then.
    bytes_ = std::move(bytes);
    image_ = std::move(image);
    decodeFailed_ = false;
    naturalWidth_ = w;
    naturalHeight_ = h;
    UnrotatedRect = AxisRect = RECT{l, t, l + w, t + h};
    P0 = POINT{l, t};
    P1 = POINT{l + w, t};
    P2 = POINT{l + w, t + h};
    P3 = POINT{l, t + h};
    // A centred picture keeps the given point itself, because halving the sum of the sides
    // truncates towards 0: for x = -1 and a width of 3 the sides are -2 and 1, and half their sum
    // gives 0.
    Centre = centred ? POINT{x, y} : POINT{(l + l + w) / 2, (t + t + h) / 2};
    Selected = 0;
    return 0;
}

// Needs SetPath first; of the old box only the top-left corner is kept, and the size comes from
// the file.
int CPictureItem::LoadAt() { return LoadFileWithTopLeft(Path, false, AxisRect.left, AxisRect.top); }

int CPictureItem::LoadCentred(const WString& path, int32_t x, int32_t y)
{
    SetPath(path);
    return LoadFileWithTopLeft(path, true, x, y);
}

int CPictureItem::LoadFromMemory(const uint8_t* bytes, size_t length)
{
    // The pixels are decoded when the picture is first drawn: a sheet of many photos opens at
    // once and holds the pixels only of those it shows.
    image_.reset();
    decodeFailed_ = false;
    naturalWidth_ = naturalHeight_ = 0;
    try {
        bytes_.assign(reinterpret_cast<const char*>(bytes), bytes ? length : 0);
    } catch (const std::bad_alloc&) {
        bytes_.clear();
        return -1;
    }
    // Having no bytes counts as a failed decode and not as a failed load: the item still exists
    // with its geometry, and Draw returns -1.
    if (bytes_.empty()) decodeFailed_ = true;
    return 0;
}

// ---- Geometry ---------------------------------------------------------------------------------

void CPictureItem::TurnedCorners(const RECT& r, POINT out[4]) const
{
    const int32_t w = r.right - r.left, h = r.bottom - r.top;
    const int32_t degrees = Angle / 10;
    // Each step is applied in front of the earlier ones, so a corner is first shifted by half the
    // size, then turned about the origin, then moved to Centre. Only the size of r counts, not its
    // position. The negative angle turns anticlockwise on the screen: at 900 the image's top-left
    // corner lands at the bottom left of the box. Tenths of a degree are cut off, so 455 turns by
    // 45.
    gdip::Matrix m;
    m.Translate(float(Centre.x), float(Centre.y));
    m.Rotate(float(-degrees));
    m.Translate(float(-(w / 2)), float(-(h / 2)));
    gdip::Point p[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    m.TransformPoints(p, 4);
    for (int i = 0; i < 4; ++i) out[i] = POINT{p[i].X, p[i].Y};
}

void CPictureItem::ComputeCorners()
{
    POINT c[4];
    TurnedCorners(UnrotatedRect, c);
    P0 = c[0];
    P1 = c[1];
    P2 = c[2];
    P3 = c[3];
    // At other angles AxisRect keeps its last value, so code that needs the current box tests
    // IsQuarterTurn first. P0 and P2 are opposite corners, so their extremes give the whole box.
    if (IsQuarterTurn())
        AxisRect = RECT{std::min(P0.x, P2.x), std::min(P0.y, P2.y), std::max(P0.x, P2.x), std::max(P0.y, P2.y)};
}

int CPictureItem::SetGeometry(int32_t id, int32_t angle, int32_t cx, int32_t cy, int32_t left, int32_t top,
                              int32_t right, int32_t bottom)
{
    Id = id;
    Angle = angle;
    Centre = POINT{cx, cy};
    UnrotatedRect = RECT{left, top, right, bottom};
    ComputeCorners();
    return 0;
}

int CPictureItem::SetAngle(int32_t angle)
{
    Angle = NormalizePictureAngle(angle);
    ComputeCorners();
    return 0;
}

int CPictureItem::Move(int32_t dx, int32_t dy)
{
    Centre.x += dx;
    Centre.y += dy;
    // The corners are shifted rather than computed again, so a move adds no rounding.
    for (POINT* p : {&P0, &P1, &P2, &P3}) {
        p->x += dx;
        p->y += dy;
    }
    OffsetRect(UnrotatedRect, dx, dy);
    if (IsQuarterTurn()) OffsetRect(AxisRect, dx, dy);
    return 0;
}

void CPictureItem::SetBoxCorners(int32_t l, int32_t t, int32_t r, int32_t b)
{
    AxisRect = RECT{l, t, r, b};
    Centre = POINT{(l + r) / 2, (t + b) / 2};
    // The image's own corners lie on the box according to the quarter turn; for one and three
    // quarters its width is the box's height.
    const int32_t a = (b - t) / 2, c = (r - l) / 2;
    // For a box 100 wide and 40 high around (50, 20), a is 20 and c is 50, so the image's own
    // rectangle is (30, -30, 70, 70), 40 wide and 100 high.
    const RECT turned{Centre.x - a, Centre.y - c, Centre.x + a, Centre.y + c};
    switch (NormalizePictureAngle(Angle) / 900) {
    case 0:
        P0 = {l, t}, P1 = {r, t}, P2 = {r, b}, P3 = {l, b};
        UnrotatedRect = AxisRect;
        break;
    case 1:
        P0 = {l, b}, P1 = {l, t}, P2 = {r, t}, P3 = {r, b};
        UnrotatedRect = turned;
        break;
    case 2:
        P0 = {r, b}, P1 = {l, b}, P2 = {l, t}, P3 = {r, t};
        UnrotatedRect = AxisRect;
        break;
    default:
        P0 = {r, t}, P1 = {r, b}, P2 = {l, b}, P3 = {l, t};
        UnrotatedRect = turned;
        break;
    }
}

int CPictureItem::ResizeByHandle(int handle, int32_t x, int32_t y)
{
    if (!IsQuarterTurn()) return -1;
    // The handles run clockwise from the top-left corner, odd ones at corners and even ones at
    // sides. Each moves only its own sides and is refused when it would reach or cross the
    // opposite one: in a box of (0, 0, 100, 80), handle 5 dragged to (-10, 90) returns -1.
    int32_t l = AxisRect.left, t = AxisRect.top, r = AxisRect.right, b = AxisRect.bottom;
    switch (handle) {
    case 1:
        if (x >= r || y >= b) return -1;
        l = x, t = y;
        break;
    case 2:
        if (y >= b || y == t) return -1;
        t = y;
        break;
    case 3:
        if (l >= x || y >= b) return -1;
        r = x, t = y;
        break;
    case 4:
        if (l >= x || x == r) return -1;
        r = x;
        break;
    case 5:
        if (l >= x || t >= y) return -1;
        r = x, b = y;
        break;
    case 6:
        if (t >= y || y == b) return -1;
        b = y;
        break;
    case 7:
        if (x >= r || t >= y) return -1;
        l = x, b = y;
        break;
    case 8:
        if (x >= r || x == l) return -1;
        l = x;
        break;
    default:
        return -1;
    }
    // Subtracted in 64 bits, so sides far apart cannot wrap and slip past the minimum. Nothing has
    // been changed up to here.
    if (int64_t(r) - l < kMinPictureSide || int64_t(b) - t < kMinPictureSide) return -1;
    SetBoxCorners(l, t, r, b);
    return 0;
}

int CPictureItem::HandlePoint(int handle, POINT& out) const
{
    if (!IsQuarterTurn()) return -1;
    return RectHandlePoint(AxisRect, handle, out) ? 0 : -1;
}

int CPictureItem::HitHandle(POINT p) const
{
    if (!IsQuarterTurn()) return 0;
    for (int handle = 1; handle <= 8; ++handle) {
        POINT h;
        HandlePoint(handle, h);
        // A corner square under the point ends the search with 0, so only the side handles 2, 4, 6
        // and 8 are ever returned.
        if (InHandleSquare(h, p.x, p.y)) return handle % 2 == 0 ? handle : 0;
    }
    return 0;
}

// The picture's region holds the pixels whose centres lie in the turned rectangle, so a rect of
// pixels meets it when the box of their centres meets the polygon.
bool CPictureItem::ContainsRect(const RECT& rect) const
{
    RECT r = rect;
    NormalizeRect(r);
    if (r.right <= r.left || r.bottom <= r.top) return false;
    // A rectangle from 10 to 12 covers the pixel centres 10.5 and 11.5. A single pixel gives a box
    // of one point, whose edges have no direction, so the picture's edges alone decide.
    const PointD box[4] = {{r.left + 0.5, r.top + 0.5},
                           {r.right - 0.5, r.top + 0.5},
                           {r.right - 0.5, r.bottom - 0.5},
                           {r.left + 0.5, r.bottom - 0.5}};
    const PointD quad[4] = {{double(P0.x), double(P0.y)},
                            {double(P1.x), double(P1.y)},
                            {double(P2.x), double(P2.y)},
                            {double(P3.x), double(P3.y)}};
    return ConvexPolygonsMeet(quad, 4, box, 4);
}

bool CPictureItem::IntersectsRegion(const RECT& r) const { return ContainsRect(r); }

RECT CPictureItem::BoundingBox() const
{
    if (IsQuarterTurn())
        return RECT{std::min(P0.x, P2.x), std::min(P0.y, P2.y), std::max(P0.x, P2.x), std::max(P0.y, P2.y)};
    RECT b{P0.x, P0.y, P0.x, P0.y};
    for (const POINT& p : {P1, P2, P3}) {
        b.left = std::min(b.left, p.x);
        b.top = std::min(b.top, p.y);
        b.right = std::max(b.right, p.x);
        b.bottom = std::max(b.bottom, p.y);
    }
    return b;
}

// ---- Drawing ----------------------------------------------------------------------------------

bool CPictureItem::EnsurePixels()
{
    if (decodeFailed_) return false;
    const int32_t w = UnrotatedRect.right - UnrotatedRect.left, h = UnrotatedRect.bottom - UnrotatedRect.top;
    if (w <= 0 || h <= 0) return false;
    // Never more pixels than the picture shows, never more than it has.
    const uint32_t wantW = naturalWidth_ ? uint32_t(std::min(w, naturalWidth_)) : uint32_t(w);
    const uint32_t wantH = naturalHeight_ ? uint32_t(std::min(h, naturalHeight_)) : uint32_t(h);
    // Pixels at up to twice the size shown are drawn scaled as they are (a resize drag then does
    // not decode the picture at every step); fewer than shown, or many more, are decoded again.
    if (image_) {
        // An image 300 wide from a wider source serves shown widths from 150 to 300, if the height
        // fits likewise. The natural size caps the demand: a source 400 wide shown at 1000 asks
        // for 400 only, so it is not decoded again for pixels it does not have.
        const uint32_t hw = image_->GetWidth(), hh = image_->GetHeight();
        if (hw >= wantW && hh >= wantH && hw <= 2 * wantW && hh <= 2 * wantH) return true;
    }
    image_.reset();
    gdip::DecodeLimits limits = gdip::kPictureDecodeLimits;
    limits.scaledWidth = uint32_t(w);
    limits.scaledHeight = uint32_t(h);
    std::unique_ptr<gdip::Image> image = gdip::Image::FromBytes(bytes_.data(), bytes_.size(), limits);
    if (!image || image->IsNull() || image->GetLastStatus() != gdip::Ok) {
        // The failure is remembered so that later draws do not try the same bytes again; a new
        // load clears it.
        decodeFailed_ = true;
        return false;
    }
    naturalWidth_ = int32_t(image->GetSourceWidth());
    naturalHeight_ = int32_t(image->GetSourceHeight());
    image_ = std::move(image);
    return true;
}

int CPictureItem::Draw(gdip::Graphics* graphics, int32_t ox, int32_t oy)
{
    if (!graphics || !EnsurePixels()) return -1;
    graphics->SetInterpolationMode(gdip::InterpolationModeHighQualityBilinear);
    graphics->SetPixelOffsetMode(gdip::PixelOffsetModeHighQuality);
    // These are the places of the image's top-left, top-right and bottom-left corners; DrawImage
    // derives the fourth, and their order carries the turn.
    const gdip::Point points[3] = {{P0.x - ox, P0.y - oy}, {P1.x - ox, P1.y - oy}, {P3.x - ox, P3.y - oy}};
    graphics->DrawImage(image_.get(), points, 3);
    return 0;
}

int CPictureItem::DrawFrame(DC* dc, int32_t ox, int32_t oy) const
{
    if (!Selected || !dc) return 0;
    gdip::Graphics g(dc);
    g.SetSmoothingMode(gdip::SmoothingModeAntiAlias);
    gdip::Pen pen(0xFF000000, 1);
    const gdip::Point frame[5] = {{P0.x - ox, P0.y - oy}, {P1.x - ox, P1.y - oy}, {P2.x - ox, P2.y - oy},
                                  {P3.x - ox, P3.y - oy}, {P0.x - ox, P0.y - oy}};
    g.DrawLines(&pen, frame, 5);
    // The outline is drawn at every angle but the dots only at quarter turns, because handle
    // positions come from AxisRect.
    if (!IsQuarterTurn()) return -1;
    gdip::SolidBrush dot(0xAF7D7DFF);
    for (int handle = 1; handle <= 8; ++handle) {
        POINT h;
        HandlePoint(handle, h);
        g.FillEllipse(&dot, gdip::RectF(float(h.x - 3 - ox), float(h.y - 3 - oy), 7, 7));
    }
    return 0;
}

int CPictureItem::Invalidate(CSheetView* view) const
{
    if (!view || !view->ViewWindow()) return -1;
    RECT r;
    if (IsQuarterTurn()) {
        r = AxisRect;
        view->SheetToDeviceRect(r);
        NormalizeRect(r);
    } else {
        // The platform invalidates rectangles: the box of the turned, grown picture.
        RECT grown = UnrotatedRect;
        // Grown in sheet units before turning; the turn is about Centre, so the margin lies evenly
        // around the turned picture.
        InflateRect(grown, 10, 10);
        POINT c[4];
        TurnedCorners(grown, c);
        for (POINT& p : c) view->SheetToDevice(p);
        r = RECT{c[0].x, c[0].y, c[0].x, c[0].y};
        for (const POINT& p : c) {
            r.left = std::min(r.left, p.x);
            r.top = std::min(r.top, p.y);
            // The right and bottom edges of a RECT lie outside it, so 1 is added to keep the
            // corner pixel in.
            r.right = std::max(r.right, p.x + 1);
            r.bottom = std::max(r.bottom, p.y + 1);
        }
    }
    InflateRect(r, 10, 10);
    view->ViewWindow()->InvalidateRect(&r, true);
    return 0;
}

int CPictureItem::Release()
{
    image_.reset();
    // Calling clear() could keep the allocation; swapping with an empty string gives the memory
    // back.
    std::string().swap(bytes_);
    Path.clear();
    return 0;
}

// ---- Bytes and pixels -------------------------------------------------------------------------

void CPictureItem::ReleasePixels() { image_.reset(); }

size_t CPictureItem::PixelBytes() const
{
    // Counted at 4 bytes a pixel, and 0 while nothing is decoded: 300 × 200 pixels give 240000.
    return image_ ? size_t(image_->GetWidth()) * size_t(image_->GetHeight()) * 4 : 0;
}

PictureRecord CPictureItem::ToRecord() const
{
    PictureRecord r{};
    r.angle = Angle;
    // The unturned rectangle is stored along with the angle and the centre; the corners are not,
    // as SetGeometry computes them again on loading.
    r.left = UnrotatedRect.left;
    r.top = UnrotatedRect.top;
    r.right = UnrotatedRect.right;
    r.bottom = UnrotatedRect.bottom;
    r.centreX = Centre.x;
    r.centreY = Centre.y;
    r.imageLength = int32_t(bytes_.size());
    r.formatCode = Format;
    return r;
}
