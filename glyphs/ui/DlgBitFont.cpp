/*
 * Runs the canvas on which one character's glyph is drawn by hand or filled from a picture file,
 * then stored as a new version. BeginGlyph has to come first: it makes the bitmap that the pointer
 * handlers, LoadPicture and SaveGlyph work on. Strokes go into that bitmap through memDC_, and
 * each change asks for a repaint; PaintInto copies the bitmap to the window and adds the pen
 * outline and the line band on top. Pointer positions arrive in canvas coordinates and ToGlyph
 * turns them into glyph pixels. Whether picture_ is set decides the form in which the glyph is
 * saved.
 */
#include "glyphs/ui/DlgBitFont.h"

#include <algorithm>
#include <vector>

#include "common/ScrollShift.h"
#include "glyphs/GlyphDatabase.h"
#include "glyphs/GlyphPayload.h"
#include "glyphs/WordCache.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBackground = RGB(148, 182, 225);
const POINT kNoPoint{-1, -1};

// Only the exact pair (-1, -1) means no point. A captured pointer can lie left of or above the
// window, so a single coordinate of -1 still counts as a position.
bool IsSet(POINT p) { return p.x != -1 || p.y != -1; }

}   // namespace

CDlgBitFont::CDlgBitFont() = default;

CDlgBitFont::~CDlgBitFont()
{
    // The glyph must leave the device context first: GDI does not delete a bitmap that is still
    // selected into one.
    memDC_.SelectBitmap(GdiBitmap());
    glyph_.Delete();
}

const MessageTable* CDlgBitFont::StaticMessageTable()
{
    using M = MessageMap<CDlgBitFont>;
    // A double click is handled like a press, because Windows can send it in place of the second
    // WM_LBUTTONDOWN; quick clicks then each leave their mark.
    static const M table(nullptr, {
        M::Message(WM_PAINT, &CDlgBitFont::OnPaint),
        M::Message(WM_ERASEBKGND, &CDlgBitFont::OnEraseBkgnd),
        M::Message(WM_LBUTTONDOWN, &CDlgBitFont::OnLButtonDown),
        M::Message(WM_LBUTTONDBLCLK, &CDlgBitFont::OnLButtonDown),
        M::Message(WM_LBUTTONUP, &CDlgBitFont::OnLButtonUp),
        M::Message(WM_MOUSEMOVE, &CDlgBitFont::OnMouseMove),
        M::Message(WM_HSCROLL, &CDlgBitFont::OnHScroll),
        M::Message(WM_VSCROLL, &CDlgBitFont::OnVScroll),
    });
    return &table;
}

bool CDlgBitFont::CreateChild(Window* parent, const RECT& rect)
{
    if (!Create(parent, rect, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 0)) return false;
    // Windows sends this message to dialogs only, and this is created as a plain child window, so
    // it is sent by hand.
    SendMessage(WM_INITDIALOG, 0, 0);
    return true;
}

bool CDlgBitFont::OnInitDialog()
{
    ApplyInk();
    return true;
}

void CDlgBitFont::ApplyInk()
{
    // White is the colour of the empty glyph, so index 1 works as an eraser. This is the only
    // place that sets inkColour_, so a change of inkIndex needs a call here before it shows in
    // strokes.
    inkColour_ = inkIndex == 1 ? kWhite : kBlack;
    memDC_.SetPen(PS_SOLID, std::max(1, penSize), inkColour_);
    memDC_.SetBrush(inkColour_);
}

int CDlgBitFont::BeginGlyph(int32_t halfFlag, int32_t sizeMode, int32_t code)
{
    // Size mode 1 gives 256 rows and any other mode 128; a half-width glyph is half as wide as
    // high, for example 128 x 256.
    const int32_t height = sizeMode == 1 ? 256 : 128;
    if (!glyph_.IsNull()) {
        // A stroke in progress ends here, so that the message box gets the mouse. No is the
        // default button, and refusing leaves the present glyph as it was.
        if (Window::GetCapture()) Window::ReleaseCapture();
        if (MessageBox(this, u"这样会清除以前的所有数据！", u"编辑文字", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return -1;
        // Forgotten together with the old glyph; otherwise SaveGlyph would store the new one as a
        // picture.
        picture_.reset();
        memDC_.SelectBitmap(GdiBitmap());
        glyph_.Delete();
        glyph_ = GdiBitmap();
    }
    hScroll_ = vScroll_ = 0;
    code_ = code;
    halfFlag_ = halfFlag;
    const int32_t width = halfFlag ? height / 2 : height;
    GdiBitmap bitmap;
    // On failure glyph_ stays null, and the pointer handlers and SaveGlyph then do nothing.
    if (!bitmap.Create(width, height)) return -1;
    glyph_ = bitmap;
    memDC_.SelectBitmap(glyph_);
    memDC_.FillSolidRect(RECT{0, 0, width, height}, kWhite);
    ApplyInk();

    // Each axis is handled separately. A glyph larger than the canvas starts at 0 and is moved by
    // its scroll bar, and vScroll_ or hScroll_ tells ToGlyph and PaintInto to take the bar's
    // position into account.
    if (height > canvasHeight) {
        SetScrollInfo(SB_VERT, 0, height, canvasHeight, 0);
        vScroll_ = 1;
        glyphRect_.top = 0;
        glyphRect_.bottom = height;
    } else {
        // A page as large as the range leaves nothing to scroll, and the glyph is centred: 128
        // rows in a canvas of 300 run from 86 to 214.
        SetScrollInfo(SB_VERT, 0, canvasHeight - 1, canvasHeight, 0);
        glyphRect_.top = (canvasHeight - height) / 2;
        glyphRect_.bottom = glyphRect_.top + height;
    }
    if (width > canvasWidth) {
        SetScrollInfo(SB_HORZ, 0, width, canvasWidth, 0);
        hScroll_ = 1;
        glyphRect_.left = 0;
        glyphRect_.right = width;
    } else {
        SetScrollInfo(SB_HORZ, 0, canvasWidth - 1, canvasWidth, 0);
        glyphRect_.left = (canvasWidth - width) / 2;
        glyphRect_.right = glyphRect_.left + width;
    }
    glyphWidth_ = width;
    glyphHeight_ = height;
    Invalidate(false);
    previewPoint_ = kNoPoint;
    return 0;
}

COLORREF CDlgBitFont::GlyphPixel(int32_t x, int32_t y)
{
    if (glyph_.IsNull()) return CLR_INVALID;
    // GDI may still hold drawing calls in its batch; without the flush the pixel read could be
    // older than the last stroke.
    memDC_.Flush();
    return glyph_.GetPixel(x, y);
}

// ---- Pointer and pen -----------------------------------------------------------------------

bool CDlgBitFont::ToGlyph(POINT canvas, POINT& glyph) const
{
    // With the bar at 40, canvas x 10 is glyph column 50. In a centred glyph whose left edge is
    // 86, canvas x 100 is column 14. The right and bottom edges are outside, and `glyph` is left
    // unset for a point outside.
    const int32_t x = canvas.x + (hScroll_ ? GetScrollPos(SB_HORZ) : 0);
    const int32_t y = canvas.y + (vScroll_ ? GetScrollPos(SB_VERT) : 0);
    if (x < glyphRect_.left || x >= glyphRect_.right || y < glyphRect_.top || y >= glyphRect_.bottom) return false;
    glyph = POINT{x - glyphRect_.left, y - glyphRect_.top};
    return true;
}

void CDlgBitFont::StampDab(int32_t gx, int32_t gy)
{
    if (penSize <= 2) {
        memDC_.SetPixel(gx, gy, inkColour_);
        return;
    }
    // Integer division makes sizes 3 and 4 reach 1 pixel from the centre and sizes 5 and 6 reach
    // 2.
    const int32_t half = (penSize - 1) / 2;
    const RECT r{gx - half, gy - half, gx + half, gy + half};
    if (penShape == 0) {
        // Without the null pen the outline would widen the dab by the pen's own width. The solid
        // pen is put back afterwards.
        memDC_.SetPen(PS_NULL, 1, inkColour_);
        memDC_.SetBrush(inkColour_);
        memDC_.Ellipse(r);
        memDC_.SetPen(PS_SOLID, std::max(1, penSize), inkColour_);
    } else {
        memDC_.FillSolidRect(r, inkColour_);
    }
}

LRESULT CDlgBitFont::OnLButtonDown(WPARAM, LPARAM l)
{
    const POINT p = PointFromLParam(l);
    POINT g;
    if (glyph_.IsNull() || !ToGlyph(p, g)) return 0;
    // Capture keeps the moves and the release coming when the pointer leaves the window. The other
    // two handlers also read it as the sign that a stroke is in progress.
    SetCapture();
    SetFocus();
    lineStartGlyph_ = g;
    if (drawMode == 0) {
        StampDab(g.x, g.y);
        Invalidate(false);
        previewPoint_ = kNoPoint;
    } else {
        // The line's start is kept twice: in canvas coordinates for the band on screen and in
        // glyph coordinates for the line drawn at release.
        lineStartCanvas_ = p;
        bandEnd_ = p;
    }
    return 0;
}

LRESULT CDlgBitFont::OnMouseMove(WPARAM, LPARAM l)
{
    const POINT p = PointFromLParam(l);
    if (GetCapture() == this) {
        POINT g;
        // Points outside the glyph are skipped without ending the stroke, so drawing resumes when
        // the pointer comes back.
        if (!ToGlyph(p, g)) return 0;
        if (drawMode == 0) {
            StampDab(g.x, g.y);
            Invalidate(false);
            previewPoint_ = kNoPoint;
        } else {
            // The band is drawn inverted over the glyph at the next paint.
            bandEnd_ = p;
            Invalidate(false);
        }
        return 0;
    }
    if (!glyph_.IsNull()) DrawCursorPreview(p);
    return 0;
}

LRESULT CDlgBitFont::OnLButtonUp(WPARAM, LPARAM l)
{
    if (GetCapture() != this) return 0;
    const POINT p = PointFromLParam(l);
    if (drawMode == 1) {
        POINT g;
        // The line enters the bitmap only when the button is released over the glyph; a release
        // elsewhere draws nothing into it.
        if (ToGlyph(p, g)) {
            memDC_.SetPen(PS_SOLID, std::max(1, penSize), inkColour_);
            memDC_.MoveTo(lineStartGlyph_.x, lineStartGlyph_.y);
            memDC_.LineTo(g.x, g.y);
            bandEnd_ = kNoPoint;
        }
    }
    Invalidate(false);
    previewPoint_ = kNoPoint;
    ReleaseCapture();
    return 0;
}

void CDlgBitFont::DrawCursorPreview(POINT canvas)
{
    // Such pens mark a single pixel, so they get no outline.
    if (penSize <= 2) return;
    POINT g;
    previewPoint_ = ToGlyph(canvas, g) ? canvas : kNoPoint;
    if (IsSet(bandEnd_)) {
        bandEnd_ = kNoPoint;
        previewPoint_ = kNoPoint;
    }
    Invalidate(false);
}

void CDlgBitFont::DrawPenShape(DC& dc, POINT at) const
{
    // Uses the same half size as StampDab, so the outline shows where a dab would fall.
    const int32_t half = (penSize - 1) / 2;
    const RECT r{at.x - half, at.y - half, at.x + half, at.y + half};
    dc.SetPen(PS_SOLID, 1, kBlack);
    dc.SetNullBrush();
    if (penShape == 0) dc.Ellipse(r);
    else dc.Rectangle(r);
}

// ---- Painting and scrolling ------------------------------------------------------------------

void CDlgBitFont::PaintInto(DC& dc)
{
    RECT r = GetClientRect();
    dc.FillSolidRect(RECT{r.left - 2, r.top - 2, r.right + 2, r.bottom + 2}, kBackground);
    if (glyph_.IsNull()) return;
    const int32_t x = hScroll_ ? -GetScrollPos(SB_HORZ) : glyphRect_.left;
    const int32_t y = vScroll_ ? -GetScrollPos(SB_VERT) : glyphRect_.top;
    dc.BitBlt(x, y, glyphWidth_, glyphHeight_, &memDC_, 0, 0, SRCCOPY);
    // Inverting makes the outline and the band visible on black and on white alike, whatever the
    // pen colour. They go to the window only, so they are never saved with the glyph.
    dc.SetROP2(R2_NOT);
    if (IsSet(previewPoint_)) DrawPenShape(dc, previewPoint_);
    if (IsSet(bandEnd_) && drawMode == 1) {
        dc.SetPen(PS_SOLID, std::max(1, penSize), kBlack);
        dc.MoveTo(lineStartCanvas_.x, lineStartCanvas_.y);
        dc.LineTo(bandEnd_.x, bandEnd_.y);
    }
    dc.SetROP2(R2_COPYPEN);
}

LRESULT CDlgBitFont::OnPaint(WPARAM, LPARAM)
{
    PaintDC dc(this);
    PaintInto(dc);
    return 0;
}

// Reports the background as erased. PaintInto fills the whole client area itself, and a separate
// erase would flicker.
LRESULT CDlgBitFont::OnEraseBkgnd(WPARAM, LPARAM) { return 1; }

LRESULT CDlgBitFont::OnHScroll(WPARAM w, LPARAM)
{
    OnScroll(SB_HORZ, LOWORD(w));
    return 0;
}

LRESULT CDlgBitFont::OnVScroll(WPARAM w, LPARAM)
{
    OnScroll(SB_VERT, LOWORD(w));
    return 0;
}

void CDlgBitFont::OnScroll(int bar, UINT code)
{
    int minPos = 0, maxPos = 0;
    GetScrollRange(bar, &minPos, &maxPos);
    const int page = GetScrollPage(bar);
    const int position = GetScrollPos(bar);
    // The last position is the part of the glyph that does not fit: 256 rows in a canvas of 200
    // give 56.
    const int last = maxPos - page;
    const int d = CanvasScrollShift(code, position, last, page, code == SB_THUMBTRACK ? GetScrollTrackPos(bar) : 0);
    if (d == 0) return;
    // The shift describes the movement of the content, so the position changes by its negative.
    SetScrollPos(bar, position - d);
    Invalidate(false);
}

// ---- Pictures and saving ---------------------------------------------------------------------

int CDlgBitFont::LoadPicture(const WString& path)
{
    if (glyph_.IsNull()) {
        MessageBox(this, u"请先输入对应文字并按下编辑文字按钮！", u"", MB_OK);
        return -1;
    }
    // Dropped before loading, so after a failed load the glyph is saved as one-bit pixels.
    picture_.reset();
    std::unique_ptr<gdip::Image> image = gdip::Image::FromFile(path);
    if (!image || image->IsNull() || image->GetLastStatus() != gdip::Ok) {
        MessageBox(this, u"图片加载失败！", u"", MB_OK);
        return -1;
    }
    // Kept after it is drawn, since its presence makes SaveGlyph store a JPEG. That JPEG is made
    // from the glyph bitmap, so strokes added over the picture are included.
    picture_ = std::move(image);
    DrawPicture();
    Invalidate(false);
    previewPoint_ = kNoPoint;
    return 0;
}

void CDlgBitFont::DrawPicture()
{
    // Gives transparent parts of the picture a white ground and removes what was drawn before.
    memDC_.FillSolidRect(RECT{0, 0, glyphWidth_, glyphHeight_}, kWhite);
    gdip::Graphics g(&memDC_);
    if (int32_t(picture_->GetWidth()) != glyphWidth_ || int32_t(picture_->GetHeight()) != glyphHeight_) {
        g.SetInterpolationMode(gdip::InterpolationModeHighQualityBilinear);
        g.SetPixelOffsetMode(gdip::PixelOffsetModeHighQuality);
    }
    // The top-left, top-right and bottom-left corners stretch the picture over the whole glyph
    // without keeping its aspect.
    const gdip::PointF corners[3] = {{0, 0}, {float(glyphWidth_), 0}, {0, float(glyphHeight_)}};
    g.DrawImage(picture_.get(), corners, 3);
}

int CDlgBitFont::StoreVersion(int32_t type, const uint8_t* payload, size_t length)
{
    const GlyphRecordHeader header = MakeGlyphHeader(type, glyphWidth_, glyphHeight_, 1, int32_t(length) + 9);
    // The row must be stored before the cache is told, because the next lookup reads the database
    // again. A failed insertion leaves the cache as it was.
    if (TheGlyphDatabase().InsertVersion(char16_t(code_), header, payload, length) != 0) {
        MessageBox(this, u"保存失败！", u"", MB_OK);
        return -1;
    }
    // No older version stays cached as the one in use: text takes the new one from its next lookup.
    TheWordCache().ForgetInUse(uint32_t(code_));
    MessageBox(this, u"保存成功！", u"", MB_OK);
    return 0;
}

int CDlgBitFont::SavePictureGlyph()
{
    memDC_.Flush();
    gdip::Bitmap bitmap(glyph_);
    std::vector<uint8_t> jpeg;
    if (ImageToJpegBytes(&bitmap, jpeg) != 0 || jpeg.empty()) return -1;
    return StoreVersion(kGlyphTypeJpeg, jpeg.data(), jpeg.size());
}

int CDlgBitFont::SaveGlyph()
{
    if (glyph_.IsNull()) return -1;
    if (picture_) return SavePictureGlyph();
    memDC_.Flush();
    // The glyph as a bottom-up 24-bit bitmap, blue first, rows unpadded.
    std::vector<uint8_t> pixels(size_t(glyphWidth_) * size_t(glyphHeight_) * 3, 0);
    size_t i = 0;
    // Rows are read from the last to the first while `i` only counts up, so the first three bytes
    // belong to the bottom-left pixel. A 128 x 256 glyph fills exactly 98304 bytes.
    for (int32_t y = glyphHeight_ - 1; y >= 0; --y)
        for (int32_t x = 0; x < glyphWidth_; ++x) {
            const COLORREF c = glyph_.GetPixel(x, y);
            pixels[i++] = GetBValue(c);
            pixels[i++] = GetGValue(c);
            pixels[i++] = GetRValue(c);
        }
    // One byte longer than the packed bits need; that extra byte is left out of the length stored.
    std::vector<uint8_t> bits(MonoBitsLength(glyphWidth_, glyphHeight_) + 1, 0);
    PackMonoBits(glyphWidth_, glyphHeight_, pixels.data(), bits.data());
    return StoreVersion(kGlyphTypeBits, bits.data(), bits.size() - 1);
}
