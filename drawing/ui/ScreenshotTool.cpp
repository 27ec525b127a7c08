/*
 * Keeps one marked rectangle in sheet coordinates, lets mouse and arrow keys reshape it, and
 * renders the sheet content under it into a bitmap for saving. A press picks the drag mode and,
 * for a grip, fixes the opposite point as anchor; moves then rebuild or shift the rectangle from
 * that state. The release ends the mouse capture but leaves mode and grip in place, so the arrow
 * keys carry on with what was last dragged. Painting converts the rectangle to device pixels,
 * while composing asks the view to draw its layers for sheet rectangles.
 */
#include "drawing/ui/ScreenshotTool.h"

#include <algorithm>
#include <cmath>

#include "common/Utilities.h"
#include "drawing/ShapeGeometry.h"
#include "drawing/ui/ScreenshotDialogs.h"
#include "platform/Cursor.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"

namespace {

int64_t g_imageLimit = CScreenshotTool::kMaxImageBytes;

// Composing happens in bands of at most this many pixels, each drawn with a margin above and
// below so that ink reaching over a band's edge from outside it is there too.
constexpr int64_t kBandPixels = int64_t(1) << 21;
constexpr int32_t kBandMargin = 64;

// Which side of the rectangle a grip sits on: -1 left or top, 0 middle, 1 right or bottom.
struct GripSides {
    int x, y;
};
// Indexed directly by grip number, clockwise from the top-left corner; entry 0 only fills the
// place of "no grip". Grip 5, bottom-right, is {1, 1}.
constexpr GripSides kSides[9] = {{0, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};

// The inverse of kSides. The search starts at 1, so the pair 0, 0 falls through to "no grip".
int GripOfSides(int x, int y)
{
    for (int g = 1; g <= 8; ++g)
        if (kSides[g].x == x && kSides[g].y == y) return g;
    return 0;
}

// The file name part of a path (after its last separator).
WString FileNameOf(const WString& path)
{
    const size_t slash = path.rfind(kPathSeparator);
    return slash == WString::npos ? path : path.substr(slash + 1);
}

}   // namespace

bool ScreenshotGripPoint(const RECT& r, int grip, POINT& out) { return RectHandlePoint(r, grip, out); }

// Steps four places round the ring of eight, adjusted for numbering from 1: grip 1 gives 4 % 8 + 1
// = 5, and grip 8 gives 11 % 8 + 1 = 4.
int ScreenshotOppositeGrip(int grip) { return grip < 1 || grip > 8 ? 0 : (grip + 3) % 8 + 1; }

// ---- The file -------------------------------------------------------------------------------------

WString ScreenshotMimeType(const WString& path)
{
    // The dot is looked for in the file name only, so a dotted folder in front of a bare name does
    // not count as an extension. The last dot decides: "a.png.bmp" is a bitmap.
    const WString name = FileNameOf(path);
    const size_t dot = name.rfind(u'.');
    if (dot == WString::npos) return WString();
    const WString ext = name.substr(dot);
    if (ext == u".jpg" || ext == u".jpeg") return u"image/jpeg";
    if (ext == u".png") return u"image/png";
    if (ext == u".tif" || ext == u".tiff") return u"image/tiff";
    if (ext == u".bmp") return u"image/bmp";
    return WString();
}

int SaveImageByExtension(const WString& path, const gdip::Image& image)
{
    const WString mime = ScreenshotMimeType(path);
    gdip::CLSID encoder;
    if (mime.empty() || !FindEncoderClsid(mime, &encoder)) return -1;
    return image.SaveToFile(path, encoder) == gdip::Ok ? 0 : -1;
}

std::unique_ptr<gdip::Bitmap> ComposeScreenshot(CSheetView& view, const RECT& rect, ScreenshotTextMode textMode)
{
    const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0) return nullptr;
    auto shot = std::make_unique<gdip::Bitmap>(w, h, gdip::PixelFormat32bppARGB);
    if (shot->IsNull()) return nullptr;
    // Each band takes the pictures and shapes on a premultiplied surface, then the text on one of
    // 16 bits a channel, and is stored as straight ARGB: text drawn where nothing was before comes
    // out in its very colour (half-transparent white stays 0x80FFFFFF), and a pixel nothing
    // visible covers stays transparent white.
    const int32_t rows = int32_t(std::clamp<int64_t>(kBandPixels / w, 1, h));
    for (int32_t top = 0; top < h; top += rows) {
        const int32_t bandRows = std::min(rows, h - top);
        // Margins are cut off at the rectangle's own top and bottom. With 5000 rows in bands of
        // 2097, the first band has nothing above it; the second starts at 2097 with 64 rows on
        // either side and is 2225 rows high.
        const int32_t above = std::min(kBandMargin, top), below = std::min(kBandMargin, h - top - bandRows);
        const RECT part{rect.left, rect.top + top - above, rect.right, rect.top + top + bandRows + below};
        gdip::Bitmap band(w, above + bandRows + below, gdip::PixelFormat32bppPARGB);
        if (band.IsNull()) return nullptr;
        {
            // The inner braces destroy this Graphics before the band changes its pixel format; the
            // text then gets a Graphics of its own on the converted surface.
            gdip::Graphics graphics(&band);
            view.DrawLayerInRect(LayerPictures, graphics, part, textMode);
            view.DrawLayerInRect(LayerDrawings, graphics, part, textMode);
        }
        if (band.ConvertFormat(gdip::PixelFormat64bppPARGB) != gdip::Ok) return nullptr;
        {
            gdip::Graphics graphics(&band);
            view.DrawLayerInRect(LayerText, graphics, part, textMode);
        }
        // Copies the band's own rows only, starting below the upper margin. The margin rows are
        // dropped here, as the neighbouring bands deliver them.
        if (shot->CopyStraightFrom(band, gdip::Rect(0, above, w, bandRows), 0, top, 0x00FFFFFFu) != gdip::Ok)
            return nullptr;
    }
    return shot;
}

// ---- The tool -------------------------------------------------------------------------------------

void CScreenshotTool::SetImageLimitForTest(int64_t bytes) { g_imageLimit = bytes > 0 ? bytes : kMaxImageBytes; }

CScreenshotTool::CScreenshotTool()
{
    WString documents;
    // When the documents folder is unknown, SaveFolder stays empty and the flag false, so
    // SaveScreenshot does not try to create a folder.
    if (GetMyDocumentsPath(documents) == 0) {
        SaveFolder = documents + u"/quorlen";
        quorlenFolder_ = true;
    }
}

CScreenshotTool::~CScreenshotTool() = default;

int CScreenshotTool::GripPoint(int grip, POINT& out) const
{
    if (!selection_ || !ScreenshotGripPoint(selection_->rect, grip, out)) return -1;
    return 0;
}

int CScreenshotTool::GripAnchor(int grip, POINT& out) const { return GripPoint(ScreenshotOppositeGrip(grip), out); }

// On a small rectangle the grip squares overlap, and the lowest number wins.
int CScreenshotTool::GripAt(int32_t x, int32_t y) const
{
    if (!selection_ || !selection_->active) return 0;
    for (int g = 1; g <= 8; ++g) {
        POINT p;
        GripPoint(g, p);
        if (InHandleSquare(p, x, y)) return g;
    }
    return 0;
}

int CScreenshotTool::GripOnScreen(CSheetView* view, int32_t x, int32_t y) const
{
    if (!view || view->GetZoomPercent() == 100) return GripAt(x, y);
    if (!selection_ || !selection_->active) return 0;
    // Three device pixels around the point, and the half sheet pixel by which the mouse's sheet
    // point may be rounded.
    const double scale = double(view->GetZoomScale());
    // With a scale of 2 the reach is 4 device pixels: a point 2 sheet units from the grip is 4
    // away and hits, one 3 units off is 6 away and misses. Each axis is tested by itself, so the
    // area is a square.
    const double reach = 3.0 + scale / 2.0;
    for (int g = 1; g <= 8; ++g) {
        POINT p;
        GripPoint(g, p);
        if (std::abs(double(x) - p.x) * scale <= reach && std::abs(double(y) - p.y) * scale <= reach) return g;
    }
    return 0;
}

int CScreenshotTool::ContainsPoint(int32_t x, int32_t y) const
{
    if (!selection_) return -1;
    const RECT& r = selection_->rect;
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom ? 0 : -1;
}

// Must come before DragGripTo, which works from this snapshot instead of the changing rectangle.
// The anchor is read once, while the grip still has its starting number; it stays valid when the
// drag crosses over and the grip is renumbered.
void CScreenshotTool::BeginGripDrag(int grip)
{
    if (!selection_) return;
    selection_->dragStartRect = selection_->rect;
    selection_->dragStartGrip = grip;
    grip_ = grip;
    GripAnchor(grip, selection_->anchor);
}

// Rebuilds the rectangle from anchor and pointer on each call, so small steps cannot add up to an
// error. From {10, 10, 50, 40}, dragging grip 5 to (4, 30) keeps the anchor (10, 10), gives {4,
// 10, 10, 30} and turns the grip into 7, since the pointer is now left of the anchor.
int CScreenshotTool::DragGripTo(int32_t a, int32_t b)
{
    if (!selection_ || grip_ < 1 || grip_ > 8) return -1;
    const POINT m = selection_->anchor;
    const RECT& start = selection_->dragStartRect;
    GripSides sides = kSides[grip_];
    RECT next;
    // A corner moves on both axes. A middle grip moves on one and takes the other from the
    // starting rectangle.
    if (sides.x != 0 && sides.y != 0) next = Normalized(RECT{m.x, m.y, a, b});
    else if (sides.y != 0) next = Normalized(RECT{start.left, m.y, start.right, b});
    else next = Normalized(RECT{m.x, start.top, a, start.bottom});
    // Past the anchor on a moving axis the grip becomes its mirror on that axis.
    if ((sides.x < 0 && a > m.x) || (sides.x > 0 && a < m.x)) sides.x = -sides.x;
    if ((sides.y < 0 && b > m.y) || (sides.y > 0 && b < m.y)) sides.y = -sides.y;
    // With the pointer exactly on the anchor neither flip applies: the rectangle has no extent on
    // that axis and the grip keeps its side.
    grip_ = GripOfSides(sides.x, sides.y);
    RECT& rect = selection_->rect;
    if (next == rect) return -1;
    rect = next;
    return 0;
}

int CScreenshotTool::RestoreContentArea(CSheetView* view)
{
    view->ContentArea = SavedContentArea;
    return 0;
}

// UpdateWindow paints at once instead of leaving it to the next paint message. Callers ask for it
// after steps that may scroll the view or grow the sheet.
void CScreenshotTool::Repaint(CSheetView* view, bool now)
{
    Window* window = view->ViewWindow();
    if (!window) return;
    window->Invalidate(false);
    if (now) window->UpdateWindow();
}

// Replaces any earlier selection. The new one starts inactive, so its grips are neither drawn nor
// grabbable until a press inside the rectangle activates it.
void CScreenshotTool::NewSelection(const RECT& rect)
{
    selection_ = std::make_unique<ScreenshotSelection>();
    selection_->rect = rect;
}

int CScreenshotTool::OnLButtonDown(CSheetView* view, int32_t x, int32_t y)
{
    if (Window* window = view->ViewWindow()) {
        window->SetFocus();
        // OnMouseMove treats a move as a drag only while this window holds the capture.
        window->SetCapture();
    }
    last_ = POINT{x, y};
    dragMode_ = 0;
    grip_ = 0;
    // Grips are tried before the inside test because their squares reach into the rectangle; the
    // other way round, a press on that part would move the selection instead of resizing it.
    if (int grip = GripOnScreen(view, x, y)) {
        dragMode_ = 1;
        BeginGripDrag(grip);
        return 0;
    }
    if (selection_ && ContainsPoint(x, y) == 0) {
        dragMode_ = 2;
        SetSystemCursor(IDC_SIZEALL);
        selection_->active = 1;
        Repaint(view, false);
        return 0;
    }
    // A new selection of one pixel, dragged at once by its bottom-right grip.
    NewSelection(RECT{x, y, x + 1, y + 1});
    // Drops whatever an earlier selection added to the content area before extending it for the
    // new one.
    RestoreContentArea(view);
    view->ExtendContentAreaToPoint(POINT{x, y});
    dragMode_ = 1;
    // Grip 5 has the pressed point as its anchor, so the rectangle grows from there in any
    // direction. Calling this directly works although the selection is still inactive and a hit
    // test would find no grip.
    BeginGripDrag(5);
    Repaint(view, false);
    SetSystemCursor(CursorForHandle(5));
    return 0;
}

int CScreenshotTool::OnMouseMove(CSheetView* view, int32_t x, int32_t y, int32_t cx, int32_t cy)
{
    Window* window = view->ViewWindow();
    // Without the capture this is mere hovering: the cursor shows what a press would do, with the
    // same order of tests as OnLButtonDown, and nothing moves.
    if (!window || Window::GetCapture() != window) {
        SystemCursor cursor = IDC_ARROW;
        if (int grip = GripOnScreen(view, x, y)) cursor = CursorForHandle(grip);
        else if (ContainsPoint(x, y) == 0) cursor = IDC_SIZEALL;
        SetSystemCursor(cursor);
        return 0;
    }
    if (!selection_) return 0;
    const int32_t dx = x - last_.x, dy = y - last_.y;
    const POINT client{cx, cy};
    POINT point{x, y};
    bool shifted = true;
    if (dragMode_ == 2) {
        RECT moved = selection_->rect;
        uint8_t changed = 0;
        const int inside = view->DragRectGrowSheet(changed, moved, client, dx, dy);
        POINT now = client;
        // The view may have scrolled under the pointer, so the same client pixel can now mean
        // another sheet point. It is converted again, and the next step is measured from there.
        view->DeviceToSheet(now);
        if (now.x != point.x || now.y != point.y) {
            point = now;
            view->ShowCursorPosition(point.x, point.y);
        }
        shifted = inside == 0;
        if (shifted) OffsetRect(selection_->rect, dx, dy);
        Repaint(view, changed != 0);
        SetSystemCursor(IDC_SIZEALL);
    } else if (dragMode_ == 1 && grip_ != 0) {
        const bool scrolled = view->AutoScrollToPoint(client) == 0;
        if (scrolled) {
            // After a scroll the passed sheet point is out of date; the grip would lag behind the
            // pointer without this fresh conversion.
            point = client;
            view->DeviceToSheet(point);
            view->ShowCursorPosition(point.x, point.y);
        }
        DragGripTo(point.x, point.y);
        Repaint(view, scrolled);
        SetSystemCursor(CursorForHandle(grip_));
    }
    // A refused move leaves last_ alone, so the distance is not lost: from 100, a refused step to
    // 105 followed by 103 gives a dx of 3, not -2.
    if (shifted) last_ = point;
    return 0;
}

int CScreenshotTool::OnLButtonUp(CSheetView* view)
{
    if (selection_ && dragMode_ == 1 && grip_ != 0) {
        POINT p;
        if (GripPoint(grip_, p) == 0) view->ExtendContentAreaInDirection(grip_, p);
    } else if (selection_ && dragMode_ == 2) {
        if (view->ExtendSheetToRect(selection_->rect) != -1) Repaint(view, true);
    }
    // Ends the drag for OnMouseMove, even though dragMode_ and grip_ keep their values.
    Window::ReleaseCapture();
    return 0;
}

// Moves by one step what the last press took hold of; direction names the edge to keep in view. A
// grip step goes through DragGripTo with the stored anchor, so it can cross over as a mouse drag
// can. For {10, 10, 50, 40} and grip 4, the right arrow gives a right edge of 51, while the up
// arrow changes nothing and returns -1.
int CScreenshotTool::Nudge(CSheetView* view, int32_t dx, int32_t dy, int direction)
{
    if (!selection_) return -1;
    uint8_t scrolled = 0;
    if (dragMode_ == 1 && grip_ != 0) {
        POINT p;
        if (GripPoint(grip_, p) != 0) return -1;
        p.x += dx;
        p.y += dy;
        if (DragGripTo(p.x, p.y) != 0) return -1;
        view->KeepEdgeVisible(direction, scrolled, p.x, p.y);
        Repaint(view, scrolled != 0);
        SetSystemCursor(CursorForHandle(grip_));
        return 0;
    }
    if (dragMode_ == 2) {
        RECT moved = selection_->rect;
        OffsetRect(moved, dx, dy);
        view->KeepRectVisible(direction, scrolled, moved.left, moved.top, moved.right, moved.bottom);
        selection_->rect = moved;
        Repaint(view, scrolled != 0);
        SetSystemCursor(IDC_SIZEALL);
        return 0;
    }
    return -1;
}

int CScreenshotTool::NudgeLeft(CSheetView* view) { return Nudge(view, -1, 0, kEdgeLeft); }
int CScreenshotTool::NudgeUp(CSheetView* view) { return Nudge(view, 0, -1, kEdgeUp); }
int CScreenshotTool::NudgeRight(CSheetView* view) { return Nudge(view, 1, 0, kEdgeRight); }
int CScreenshotTool::NudgeDown(CSheetView* view) { return Nudge(view, 0, 1, kEdgeDown); }

int CScreenshotTool::Paint(CSheetView* view, DC* dc)
{
    if (!selection_ || !dc) return -1;
    // Device pixels: the outline and the grips keep their size at every zoom.
    dc->ResetMapping();
    gdip::Graphics graphics(dc);
    graphics.SetSmoothingMode(gdip::SmoothingModeAntiAlias);
    RECT r = selection_->rect;
    view->SheetToDeviceRect(r);
    const gdip::Pen outline(0xFF000000u, 1.0f);
    graphics.DrawRectangle(&outline, r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (selection_->active) {
        const gdip::SolidBrush grip(0xAF7D7DFFu);
        for (int g = 1; g <= 8; ++g) {
            POINT p;
            GripPoint(g, p);
            view->SheetToDevice(p);
            // The dot is 7 pixels wide and centred on the grip, 3 to either side, which matches
            // the 3.0 in GripOnScreen. Change the two together, or the visible dot and the
            // grabbable area drift apart.
            graphics.FillEllipse(&grip, gdip::RectF(float(p.x - 3), float(p.y - 3), 7, 7));
        }
    }
    return 0;
}

int CScreenshotTool::Leave(CSheetView* view)
{
    // Done even without a selection; only the repaint depends on there having been one.
    RestoreContentArea(view);
    dragMode_ = 0;
    grip_ = 0;
    if (selection_) {
        selection_.reset();
        Repaint(view, false);
    }
    return 0;
}

// ---- The commands ---------------------------------------------------------------------------------

int CScreenshotTool::CaptureByCoordinates(CSheetView* view)
{
    CDialogJieTu dialog;
    // IDOK alone is not enough, since the dialog also ends that way when a field held no number.
    if (dialog.DoModal(view->ViewWindow()) != IDOK || !dialog.Accepted()) return -1;
    // The corners may be typed in any order: 300, 200, 100, 50 becomes {100, 50, 300, 200}.
    const RECT rect = Normalized(RECT{dialog.X1, dialog.Y1, dialog.X2, dialog.Y2});
    const RECT& extent = view->SheetExtent;
    auto inside = [&extent](int32_t x, int32_t y) {
        return x >= extent.left && x < extent.right && y >= extent.top && y < extent.bottom;
    };
    // Both corners must be points of the sheet, with the far edges excluded: for an extent of 0 to
    // 2400, 2399 passes and 2400 does not. A refusal leaves the previous selection as it was.
    if (!inside(rect.left, rect.top) || !inside(rect.right, rect.bottom)) return -1;
    NewSelection(rect);
    // The new selection has no drag of its own: the arrows wait for the next press.
    dragMode_ = 0;
    grip_ = 0;
    RestoreContentArea(view);
    const bool grown = view->ExtendSheetToRect(rect) != -1;
    Repaint(view, grown);
    return 0;
}

int CScreenshotTool::EditSettings(CSheetView* view)
{
    CDlgJieTuSet dialog(TextMode);
    if (dialog.DoModal(view->ViewWindow()) == IDOK && dialog.Changed()) TextMode = dialog.Mode();
    return 0;
}

bool CScreenshotTool::CanSave() const
{
    if (!selection_) return false;
    const RECT r = selection_->rect;
    // Widened to 64 bits before subtracting, so extreme coordinates cannot overflow. One side is
    // enough for the size test: 16 by 1 passes, 15 by 15 does not, and 100 by 0 fails for being
    // empty.
    const int64_t w = int64_t(r.right) - r.left, h = int64_t(r.bottom) - r.top;
    return (w > 15 || h > 15) && w > 0 && h > 0;
}

int CScreenshotTool::SaveScreenshot(CSheetView* view)
{
    if (!CanSave()) return -1;
    const RECT r = selection_->rect;
    const int64_t w = int64_t(r.right) - r.left, h = int64_t(r.bottom) - r.top;
    Window* window = view->ViewWindow();
    std::unique_ptr<gdip::Bitmap> shot;
    // The limit is checked before any bitmap is allocated. At 4 bytes a pixel, 16384 by 16384 is
    // exactly the default limit and still allowed. A refusal here and a failed composition both
    // leave shot null and share one message.
    if (w * h * 4 <= g_imageLimit) shot = ComposeScreenshot(*view, r, TextMode);
    if (!shot) {
        MessageBox(window, u"截图区域太大，无法保存！", u"", MB_OK);
        return -1;
    }
    // Only the default folder is created when missing; once the user has picked a folder, the flag
    // is false and this step is skipped.
    if (quorlenFolder_ && !IsFolderOnDisk(SaveFolder)) CreateOneFolder(SaveFolder);
    FileDialogOptions options;
    options.title = u"保存截图";
    options.filter = u"(*.png)|*.png|(*.bmp)|*.bmp|(*.jpg)|*.jpg||";
    options.initialFolder = SaveFolder;
    options.confirmOverwrite = false;
    WString path;
    int filter = 1;
    // Cancelling counts as done: the result is 0, as it is after a save.
    if (!ShowSaveFileDialog(window, options, path, &filter) || path.empty()) return 0;
    const size_t slash = path.rfind(kPathSeparator);
    if (slash != WString::npos) {
        SaveFolder = path.substr(0, slash);
        quorlenFolder_ = false;
    }
    // The filter index counts from 1 in the order of the filter string, so "shot" with filter 2
    // becomes "shot.bmp". This has to precede the MIME lookup, which goes by the extension.
    if (FileNameOf(path).find(u'.') == WString::npos) path += filter == 2 ? u".bmp" : filter == 3 ? u".jpg" : u".png";
    // A file without alpha shows the picture as it lies on the sheet's white, not the colour
    // bytes of its half-transparent edges.
    const WString mime = ScreenshotMimeType(path);
    // Of the types offered, this concerns bitmaps and JPEGs. Half-transparent black, 0x80000000,
    // becomes a mid grey on white instead of solid black.
    if (!mime.empty() && mime != u"image/png" && mime != u"image/tiff") shot->FlattenOnto(0xFFFFFFFFu);
    if (SaveImageByExtension(path, *shot) != 0) MessageBox(window, u"截图保存失败！", u"", MB_OK);
    return 0;
}
