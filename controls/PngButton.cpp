/*
 * Keeps a ready-drawn face for the button and rebuilds it when the look changes, so painting is a
 * single copy. Create cuts out the piece of background, DrawFace lays the image of the current
 * state over it, and the mouse handlers change the state, redraw and invalidate the rect.
 * LoadImages does not redraw, so it belongs before Create.
 */
#include "controls/PngButton.h"

void CPngButton::LoadImages(const WString& folder, const WString& normal, const WString& pressed, const WString& hover)
{
    normal_ = LoadSkinImage(folder, normal);
    pressed_ = LoadSkinImage(folder, pressed);
    hover_ = LoadSkinImage(folder, hover);
}

int CPngButton::Create(const DC* background, Window* parent, const RECT& rect, int32_t srcX, int32_t srcY)
{
    rect_ = rect;
    parent_ = parent;
    state_ = kButtonNormal;
    const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (!background_.Make(w, h, background, rect.left + srcX, rect.top + srcY) || !face_.Make(w, h, nullptr, 0, 0)) {
        // Both surfaces go together, since DrawFace copies one onto the other and tests only the
        // face.
        background_.Free();
        face_.Free();
        return -1;
    }
    DrawFace();
    if (parent_) parent_->InvalidateRect(&rect_, true);
    return 0;
}

void CPngButton::DrawFace()
{
    if (!face_.Exists()) return;
    // The background goes down first, otherwise the previous look would show through transparent
    // parts of the new image.
    face_.CopyFrom(background_, 0, 0, face_.Width(), face_.Height());
    const gdip::Image* image = state_ == kButtonPressed ? pressed_.get() : state_ == kButtonHover ? hover_.get() : normal_.get();
    face_.DrawImage(image, 0, 0);
}

int32_t CPngButton::OnLButtonDown(int32_t x, int32_t y)
{
    if (!InRect(rect_, x, y)) return 0;
    if (parent_) parent_->SetCapture();
    state_ = kButtonPressed;
    DrawFace();
    if (parent_) parent_->InvalidateRect(&rect_, true);
    return id_;
}

void CPngButton::TrackPointer(int32_t x, int32_t y)
{
    // Pressed is not kept here: a move after the press gives hover inside the rect and normal
    // outside, even with the mouse button still down.
    const uint8_t state = InRect(rect_, x, y) ? kButtonHover : kButtonNormal;
    if (state == state_) return;
    state_ = state;
    DrawFace();
    if (parent_) parent_->InvalidateRect(&rect_, true);
}

int CPngButton::OnLButtonUp(int32_t x, int32_t y)
{
    TrackPointer(x, y);
    return 0;
}

int CPngButton::OnMouseMove(POINT point)
{
    TrackPointer(point.x, point.y);
    return 0;
}

void CPngButton::Paint(DC& dc) const { face_.BlitTo(dc, rect_.left, rect_.top); }

void CPngButton::FreeResources()
{
    background_.Free();
    face_.Free();
    normal_.reset();
    pressed_.reset();
    hover_.reset();
}
