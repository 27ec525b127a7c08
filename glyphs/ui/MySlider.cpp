/*
 * Turns mouse presses and drags on a fixed track into a pen size and draws the result from two
 * bitmaps. The thumb rectangle is the state behind it: the button handlers move it, ShowValue
 * derives the value from its left edge and passes it to the editor, and the next paint shows it.
 * last_ holds the pointer position from which the following move is measured. Init has to succeed
 * before OnPaint draws anything.
 */
#include "glyphs/ui/MySlider.h"

#include <algorithm>

#include "common/Utilities.h"
#include "glyphs/ui/DlgFontEdit.h"

namespace {

// The thumb image's light colours, (200, 200, 200) to (255, 255, 255), are see-through.
std::unique_ptr<gdip::Image> KeyedThumb(const gdip::Image& image)
{
    // The pixels are changed in a copy, as the source image is const.
    auto bitmap = std::make_unique<gdip::Bitmap>(image);
    for (int32_t y = 0; y < int32_t(bitmap->GetHeight()); ++y)
        for (int32_t x = 0; x < int32_t(bitmap->GetWidth()); ++x) {
            ARGB c = 0;
            bitmap->GetPixel(x, y, &c);
            // All three channels must reach 200, so (255, 199, 255) stays opaque. The replacement
            // has alpha 0.
            if (ArgbRed(c) >= 200 && ArgbGreen(c) >= 200 && ArgbBlue(c) >= 200) bitmap->SetPixel(x, y, 0x00FFFFFF);
        }
    return bitmap;
}

std::unique_ptr<gdip::Image> LoadResImage(const char* name)
{
    // The names are byte strings widened in the ANSI code page.
    const WString path = GetExeFolder() + u"/res/" + AnsiToWide(name);
    std::unique_ptr<gdip::Image> image = gdip::Image::FromFile(path);
    if (!image || image->IsNull() || image->GetLastStatus() != gdip::Ok) return nullptr;
    return image;
}

}   // namespace

CMySlider::CMySlider() = default;
CMySlider::~CMySlider() = default;

const MessageTable* CMySlider::StaticMessageTable()
{
    using M = MessageMap<CMySlider>;
    // A quick second press arrives as a double click, so it shares the button-down handler;
    // otherwise it would be ignored.
    static const M table(nullptr, {
        M::Message(WM_LBUTTONDOWN, &CMySlider::OnLButtonDown),
        M::Message(WM_LBUTTONDBLCLK, &CMySlider::OnLButtonDown),
        M::Message(WM_MOUSEMOVE, &CMySlider::OnMouseMove),
        M::Message(WM_LBUTTONUP, &CMySlider::OnLButtonUp),
        M::Message(WM_PAINT, &CMySlider::OnPaint),
        M::Message(WM_ERASEBKGND, &CMySlider::OnEraseBkgnd),
    });
    return &table;
}

int CMySlider::Init(CDlgFontEdit* editor)
{
    editor_ = editor;
    initialised_ = 1;
    track_ = RECT{0, 0, kTrackWidth, kTrackHeight};
    thumb_ = RECT{0, 0, kThumbWidth, kTrackHeight};
    trackImage_ = LoadResImage("BitFontSlideBk.bmp");
    std::unique_ptr<gdip::Image> thumb = LoadResImage("BitFontSlideThumb.bmp");
    if (!trackImage_ || !thumb) return -1;
    thumbImage_ = KeyedThumb(*thumb);
    return 0;
}

bool CMySlider::CreateAt(Window* parent, const RECT& rect) { return Create(parent, rect, WS_CHILD | WS_VISIBLE, 1048); }

void CMySlider::ShowValue(bool apply)
{
    // Each 20 pixels is one step: left edge 0 to 19 gives 1, 100 gives 6, 199 gives 10 and 200
    // gives 11.
    value_ = std::clamp<int32_t>(thumb_.left / 20 + 1, 1, 11);
    if (editor_) editor_->SetPenSize(value_, apply ? 1 : 0);
}

bool CMySlider::MoveBy(int32_t d)
{
    if (d < 0) {
        // A refused move makes OnMouseMove keep last_, so a pointer dragged beyond the end must
        // come back past that point before the thumb follows.
        if (thumb_.left <= track_.left) return false;
        thumb_.left = std::max(track_.left, thumb_.left + d);
    } else if (d > 0) {
        if (thumb_.right >= track_.right) return false;
        thumb_.left = std::min(track_.right - kThumbWidth, thumb_.left + d);
    }
    thumb_.right = thumb_.left + kThumbWidth;
    return true;
}

LRESULT CMySlider::OnLButtonDown(WPARAM, LPARAM l)
{
    SetCapture();
    SetFocus();
    const POINT p = PointFromLParam(l);
    const int32_t half = kThumbWidth / 2;
    // Only x from 24 to 221 moves the thumb by a press, giving left edges 2 to 199. Value 11
    // therefore needs a drag.
    if (p.x <= half + 1 || p.x >= kTrackWidth - (half + 1)) return 0;
    thumb_.left = p.x - half;
    thumb_.right = thumb_.left + kThumbWidth;
    last_ = p;
    ShowValue(false);
    Invalidate(false);
    return 0;
}

LRESULT CMySlider::OnMouseMove(WPARAM, LPARAM l)
{
    if (GetCapture() != this) return 0;
    const POINT p = PointFromLParam(l);
    const int32_t d = p.x - last_.x;
    if (d == 0 || !MoveBy(d)) return 0;
    last_ = p;
    ShowValue(false);
    Invalidate(false);
    return 0;
}

LRESULT CMySlider::OnLButtonUp(WPARAM, LPARAM l)
{
    if (GetCapture() != this) return 0;
    ReleaseCapture();
    const POINT p = PointFromLParam(l);
    // The result is ignored because the value must be applied even when the thumb did not move.
    MoveBy(p.x - last_.x);
    ShowValue(true);
    Invalidate(false);
    return 0;
}

LRESULT CMySlider::OnPaint(WPARAM, LPARAM)
{
    PaintDC dc(this);
    if (!trackImage_ || !thumbImage_) return 0;
    gdip::Graphics g(&dc);
    g.DrawImage(trackImage_.get(), gdip::RectF(0, 0, float(kTrackWidth), float(kTrackHeight)));
    g.DrawImage(thumbImage_.get(), gdip::RectF(float(thumb_.left), float(thumb_.top), float(thumbImage_->GetWidth()),
                                               float(thumbImage_->GetHeight())));
    return 0;
}

// Claiming the background as erased avoids flicker, since the track image is drawn over it.
LRESULT CMySlider::OnEraseBkgnd(WPARAM, LPARAM) { return 1; }
