// The shapes of the drawing layer. CDrawObj holds what every shape has (bounds, kind, state,
// line and fill style) and the default behaviour of eight resize handles; CDrawRect is every
// shape given by two corners (rectangle, rounded rectangle, ellipse, line); CDrawPoly is a
// polygon. Each reports and moves its handles, answers hit tests against a point and a
// rectangle, paints itself anti-aliased on a graphics surface and writes and reads its record.
//
// Bounds are in sheet coordinates and not normalised: a side dragged past the opposite one
// stays there, and the shape is drawn from the normalised bounds. For a line, (left, top) and
// (right, bottom) are its two ends.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/ShapeStyles.h"
#include "drawing/DrawObjRecord.h"
#include "platform/Cursor.h"
#include "platform/Graphics.h"
#include "platform/Types.h"

// Bits of CDrawObj::State.
constexpr uint8_t kObjSelected = 1;
constexpr uint8_t kObjCreating = 2;   // a tool is making it

// Colour of the selection handles.
constexpr ARGB kHandleColour = 0xAF7D7DFFu;

class CDrawObj {
public:
    explicit CDrawObj(const RECT& bounds);
    virtual ~CDrawObj();
    CDrawObj(const CDrawObj&) = delete;
    CDrawObj& operator=(const CDrawObj&) = delete;

    virtual int CountHandles() const;
    // The position of handle n (from 1); -1 for another n.
    virtual int HandlePos(int n, POINT& out) const;
    virtual SystemCursor CursorForHandle(int n) const;
    void SetLineStyle(const LineStyle& style) { Line = style; }
    void SetFillStyle(const FillStyle& style) { Fill = style; }
    // Filled 7 × 7 dots at the handles, for a state of 1 or 2; the area's top-left is the origin.
    void PaintHandles(const RECT& area, gdip::Graphics& g, int state) const;
    // Takes the rectangle: 0, or -1 when nothing changed.
    virtual int SetBounds(const RECT& r);
    // The first handle whose 7 × 7 square holds the point; 0 when none.
    int FindHandleAt(int32_t x, int32_t y) const;
    // 1 when the shape meets the rectangle.
    virtual int OverlapsRect(const RECT& r) const;
    // 1 when a press at the point takes the shape.
    virtual int ContainsPoint(int32_t x, int32_t y) const;
    // Moves a handle to a point: 0 when the shape changed, -1 for a bad handle or no change.
    virtual int DragHandleTo(int handle, int32_t x, int32_t y);
    // The masked record and the kind: 0; -1 (nothing written) for a shape without a record.
    virtual int WriteRecord(int32_t& kind, std::vector<uint8_t>& out) const;
    // Takes the kind and the fields of a masked record: 0, or -1 (nothing changed) when the
    // record cannot be used.
    virtual int ReadRecord(int32_t kind, const uint8_t* data, size_t size);
    static void MaskBytes(uint8_t* data, size_t size) { MaskDrawObjBytes(data, size); }
    // Draws the shape with the area's top-left corner as origin: 0, or -1 when nothing is drawn.
    virtual int PaintToGraphics(const RECT& area, gdip::Graphics& g) const;

    bool IsSelected() const { return (State & kObjSelected) != 0; }

    RECT Bounds;
    int32_t Kind = kShapeNone;
    uint8_t State = 0;
    LineStyle Line;
    FillStyle Fill;

protected:
    // The bounds test: the normalised bounds, widened by 3 on each side shorter than 5, meet
    // the normalised rectangle.
    bool BoundsMeet(const RECT& r) const;
    // The record fields every shape has (the kind, the bounds and the styles), and taking them
    // back from a read record.
    DrawObjFields RecordFields(int32_t kind) const;
    void TakeRecordFields(const DrawObjFields& f);
};

class CDrawRect : public CDrawObj {
public:
    CDrawRect(const RECT& bounds, int32_t kind);

    int CountHandles() const override;
    int HandlePos(int n, POINT& out) const override;
    SystemCursor CursorForHandle(int n) const override;
    int OverlapsRect(const RECT& r) const override;
    int ContainsPoint(int32_t x, int32_t y) const override;
    int DragHandleTo(int handle, int32_t x, int32_t y) override;
    int WriteRecord(int32_t& kind, std::vector<uint8_t>& out) const override;
    int ReadRecord(int32_t kind, const uint8_t* data, size_t size) override;
    int PaintToGraphics(const RECT& area, gdip::Graphics& g) const override;

    uint16_t Rx = 16;
    uint16_t Ry = 16;
};

class CDrawPoly : public CDrawObj {
public:
    // Growth of the vertex room when it is full.
    static constexpr int32_t kGrowth = 10;

    CDrawPoly();

    int CountHandles() const override;
    int HandlePos(int n, POINT& out) const override;
    SystemCursor CursorForHandle(int n) const override;
    int SetBounds(const RECT& r) override;
    int OverlapsRect(const RECT& r) const override;
    int ContainsPoint(int32_t x, int32_t y) const override;
    int DragHandleTo(int handle, int32_t x, int32_t y) override;
    int WriteRecord(int32_t& kind, std::vector<uint8_t>& out) const override;
    int ReadRecord(int32_t kind, const uint8_t* data, size_t size) override;
    int PaintToGraphics(const RECT& area, gdip::Graphics& g) const override;

    // Appends a vertex (one equal to the last is ignored) and fits the bounds.
    void AppendPoint(POINT p);
    // Removes the last vertex and fits the bounds.
    void DropLastPoint();
    // Bounds := the smallest rectangle holding the vertices: 1 when they changed.
    int RecalcBounds();

    int32_t Count() const { return int32_t(vertices_.size()); }
    int32_t Capacity() const { return capacity_; }
    const std::vector<POINT>& Vertices() const { return vertices_; }

private:
    std::vector<POINT> vertices_;
    int32_t capacity_ = 0;
};

// A new shape of a stored kind (1 to 5), null for any other.
std::unique_ptr<CDrawObj> MakeDrawObj(int32_t kind, const RECT& bounds);
