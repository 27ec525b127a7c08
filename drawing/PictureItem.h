// One picture placed on a sheet: the bytes of the file (or stored row) it came from, their
// decoded pixels, its place, size and rotation. The geometry is kept as a centre, an unrotated
// rectangle and an angle in tenths of a degree (turning by whole degrees); the four corners and,
// at quarter turns, the axis-aligned box with its eight handles follow from them.
//
// The picture never changes its bytes: they are what gets stored, so a save neither re-encodes
// nor loses anything. The decoded pixels are a cache of those bytes at the size the picture is
// drawn; the picture layer may drop them (ReleasePixels) and they are decoded again when the
// picture is next drawn. The picture layer owns every item; user-interface thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/SheetRecords.h"
#include "common/SheetView.h"
#include "platform/Gdi.h"
#include "platform/Graphics.h"
#include "platform/Text.h"
#include "platform/Types.h"

// The smallest width and height a picture can be resized to.
constexpr int32_t kMinPictureSide = 20;
// Coordinates a stored picture may have; anything further out is no picture a sheet had.
constexpr int32_t kMaxPictureCoordinate = 10000000;

// An angle in tenths of a degree brought into 0..3599.
int32_t NormalizePictureAngle(int64_t angle);
// True when a stored record describes a picture this program can hold: coordinates within
// ±kMaxPictureCoordinate, a rectangle of positive width and height, the centre inside the
// coordinate range. The angle may be anything (it is normalised when taken).
bool IsSoundPictureRecord(const PictureRecord& record);

class CPictureItem;
// The picture of one stored row (its bytes copied, the angle normalised), or null when the row
// is refused as a whole: an id outside 1..kMaxPictureId, an image length that is not the number
// of bytes given, geometry no sheet had, or no memory for the bytes.
std::unique_ptr<CPictureItem> PictureFromRow(int32_t id, const uint8_t* image, size_t length,
                                             const PictureRecord& record);

class CPictureItem {
public:
    CPictureItem();
    ~CPictureItem();
    CPictureItem(const CPictureItem&) = delete;
    CPictureItem& operator=(const CPictureItem&) = delete;

    // ---- Loading ---------------------------------------------------------------------------

    int SetPath(const WString& path);
    // Loads the file named by Path at its natural size, its top-left corner at the axis rect's
    // left/top (which the caller sets first). -1, nothing changed, for a missing file or one
    // that does not decode to a picture of positive size.
    int LoadAt();
    // Sets the path and loads the file centred on (x, y).
    int LoadCentred(const WString& path, int32_t x, int32_t y);
    // Takes stored bytes as the picture's own; -1 only when their memory cannot be had. Bytes
    // that do not decode still make a picture: it draws nothing and keeps its bytes.
    int LoadFromMemory(const uint8_t* bytes, size_t length);

    // ---- Geometry --------------------------------------------------------------------------

    // Takes the values as they are and computes the corners (and the axis rect at quarter
    // turns). Values must be sound (IsSoundPictureRecord).
    int SetGeometry(int32_t id, int32_t angle, int32_t cx, int32_t cy, int32_t left, int32_t top, int32_t right,
                    int32_t bottom);
    int SetAngle(int32_t angle);
    int Move(int32_t dx, int32_t dy);
    // Moves the edges of edge or corner handle 1..8 to the point; -1 (nothing changed) at an
    // angle that is no quarter turn, for a point that crosses or stays on the moved edge, or for
    // a box narrower or lower than kMinPictureSide.
    int ResizeByHandle(int handle, int32_t x, int32_t y);
    // The point of handle 1..8 on the axis rect; -1 at other angles or for other numbers.
    int HandlePoint(int handle, POINT& out) const;
    // The grabbable handle under the point: 2, 4, 6 or 8, or 0 (corners are never grabbed).
    int HitHandle(POINT p) const;
    // True when the turned picture meets the rect (a point is tested as the 1 × 1 rect at it).
    bool ContainsRect(const RECT& r) const;
    // True when the turned picture meets a region given by its rectangle.
    bool IntersectsRegion(const RECT& r) const;
    RECT BoundingBox() const;
    bool IsQuarterTurn() const { return Angle % 900 == 0; }

    // ---- Drawing ---------------------------------------------------------------------------

    // Draws the picture onto the parallelogram of its corners, origin = the sheet point at the
    // surface's (0, 0). -1 when there are no pixels (bytes that do not decode).
    int Draw(gdip::Graphics* graphics, int32_t ox, int32_t oy);
    // The selection frame and, at quarter turns, the handle dots; 0 when not selected, -1 at
    // other angles after the frame.
    int DrawFrame(DC* dc, int32_t ox, int32_t oy) const;
    // Asks the view to repaint the picture's screen area.
    int Invalidate(CSheetView* view) const;
    // Frees the pixels, the bytes and the path (before the item is deleted).
    int Release();

    // ---- Bytes and pixels ------------------------------------------------------------------

    const std::string& Bytes() const { return bytes_; }
    // Drops the decoded pixels; the next Draw decodes them again from the bytes.
    void ReleasePixels();
    bool HasPixels() const { return image_ != nullptr; }
    size_t PixelBytes() const;
    // True once the bytes were found not to decode (they are not tried again).
    bool DecodeFailed() const { return decodeFailed_; }
    // The picture's own size in pixels, once it was decoded (0 before).
    int32_t NaturalWidth() const { return naturalWidth_; }
    int32_t NaturalHeight() const { return naturalHeight_; }
    const gdip::Image* Pixels() const { return image_.get(); }

    // The stored record of the picture (the image length is its byte count).
    PictureRecord ToRecord() const;

    // ---- Fields ----------------------------------------------------------------------------

    WString Path;
    int32_t Reserved = 0;
    int32_t Id = 0;
    uint16_t Format = 0;
    uint8_t Selected = 0;
    int32_t Angle = 0;
    RECT AxisRect{};
    RECT UnrotatedRect{};
    POINT P0{}, P1{}, P2{}, P3{};
    POINT Centre{};
    // When the picture was last drawn (the layer's count), to drop the pixels drawn longest ago.
    uint64_t LastDrawn = 0;

private:
    int LoadFileWithTopLeft(const WString& path, bool centred, int32_t x, int32_t y);
    void ComputeCorners();
    // The four corners of a rectangle turned about the centre by the picture's whole degrees.
    void TurnedCorners(const RECT& r, POINT out[4]) const;
    // Decodes the bytes for the size the picture is drawn at, when the pixels held do not fit it.
    bool EnsurePixels();
    void SetBoxCorners(int32_t l, int32_t t, int32_t r, int32_t b);

    std::string bytes_;
    std::unique_ptr<gdip::Image> image_;
    bool decodeFailed_ = false;
    int32_t naturalWidth_ = 0;
    int32_t naturalHeight_ = 0;
};
