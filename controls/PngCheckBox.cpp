/*
 * Composes a check box or radio button on one face surface from two parts that are redrawn and
 * invalidated separately: the box, which follows the on state, and the label, which follows the
 * pointer. Each part is first restored from a saved copy of the dialog background and then gets
 * its image. The images have to be loaded before Create, which draws both parts at once. The type
 * is given to both calls and has to be the same, as one picks the images and the other the
 * geometry.
 */
#include "controls/PngCheckBox.h"

#include "controls/PngButton.h"

void CPngCheckBox::LoadImages(uint8_t type, const WString& folder, const WString& labelNormal,
                              const WString& labelPressed, const WString& labelHover)
{
    // Cleared first because another type loads no box images and would otherwise keep those of an
    // earlier call.
    boxOn_.reset();
    boxOff_.reset();
    if (type == kCheckBoxType) {
        boxOn_ = LoadSkinImage(folder, u"\\res\\CheckSelLeft.png");
        boxOff_ = LoadSkinImage(folder, u"\\res\\CheckUnSelLeft.png");
    } else if (type == kRadioButtonType) {
        boxOn_ = LoadSkinImage(folder, u"\\res\\RatioSelLeft.png");
        boxOff_ = LoadSkinImage(folder, u"\\res\\RatioUnSelLeft.png");
    }
    labelNormal_ = LoadSkinImage(folder, labelNormal);
    labelPressed_ = LoadSkinImage(folder, labelPressed);
    labelHover_ = LoadSkinImage(folder, labelHover);
}

int CPngCheckBox::Create(const DC* background, Window* parent, uint8_t type, bool on, const RECT& rect,
                         int32_t srcX, int32_t srcY)
{
    parent_ = parent;
    rect_ = rect;
    type_ = type;
    on_ = on ? 1 : 0;
    labelState_ = kButtonNormal;
    const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    // The box is centred vertically, 15 pixels square for a radio button and 14 for a check box.
    // With a height of 20 the radio box spans 2 to 17 and the check box 3 to 17.
    if (type == kRadioButtonType) {
        const int32_t top = (h - 15) / 2;
        boxRect_ = RECT{2, top, 17, top + 15};
    } else {
        const int32_t top = (h - 14) / 2;
        boxRect_ = RECT{2, top, 16, top + 14};
    }
    // The label starts at column 23, the same split that InvalidateBox and InvalidateLabel use;
    // change the three together.
    labelRect_ = RECT{23, 0, w, h};
    if (!background_.Make(w, h, background, rect.left + srcX, rect.top + srcY) ||
        !face_.Make(w, h, background, rect.left + srcX, rect.top + srcY)) {
        background_.Free();
        face_.Free();
        return -1;
    }
    DrawBox();
    DrawLabel();
    if (parent_) parent_->InvalidateRect(&rect_, true);
    return 0;
}

void CPngCheckBox::DrawBox()
{
    face_.CopyFrom(background_, boxRect_.left, boxRect_.top, boxRect_.right - boxRect_.left,
                   boxRect_.bottom - boxRect_.top);
    face_.DrawImage(on_ ? boxOn_.get() : boxOff_.get(), boxRect_.left, boxRect_.top);
}

void CPngCheckBox::DrawLabel()
{
    face_.CopyFrom(background_, labelRect_.left, labelRect_.top, labelRect_.right - labelRect_.left,
                   labelRect_.bottom - labelRect_.top);
    const gdip::Image* image = labelState_ == kButtonPressed ? labelPressed_.get()
                               : labelState_ == kButtonHover ? labelHover_.get()
                                                             : labelNormal_.get();
    face_.DrawImage(image, labelRect_.left, labelRect_.top);
}

void CPngCheckBox::InvalidateBox()
{
    // The box and label rectangles are relative to the face, while the parent needs its own
    // coordinates, hence the offset by rect_.
    RECT r{rect_.left, rect_.top, rect_.left + 23, rect_.bottom};
    if (parent_) parent_->InvalidateRect(&r, true);
}

void CPngCheckBox::InvalidateLabel()
{
    RECT r{rect_.left + 23, rect_.top, rect_.right, rect_.bottom};
    if (parent_) parent_->InvalidateRect(&r, true);
}

int32_t CPngCheckBox::OnLButtonDown(int32_t x, int32_t y)
{
    if (!InRect(rect_, x, y)) return 0;
    int32_t result = 0;
    bool changed = false;
    if (type_ == kCheckBoxType) {
        on_ = on_ ? 0 : 1;
        changed = true;
        result = id_;
    } else if (type_ == kRadioButtonType && !on_) {
        on_ = 1;
        changed = true;
        result = id_;
    }
    if (changed) {
        DrawBox();
        InvalidateBox();
    }
    // The label shows the press even when the on state did not change.
    if (labelState_ != kButtonPressed) {
        labelState_ = kButtonPressed;
        DrawLabel();
        InvalidateLabel();
    }
    return result;
}

void CPngCheckBox::TrackPointer(int32_t x, int32_t y)
{
    // The label leaves the pressed look at the first move or release, as there are only two
    // outcomes here.
    const uint8_t state = InRect(rect_, x, y) ? kButtonHover : kButtonNormal;
    if (state == labelState_) return;
    labelState_ = state;
    DrawLabel();
    InvalidateLabel();
}

int CPngCheckBox::OnLButtonUp(int32_t x, int32_t y)
{
    TrackPointer(x, y);
    return 0;
}

int CPngCheckBox::OnMouseMove(POINT point)
{
    TrackPointer(point.x, point.y);
    return 0;
}

int CPngCheckBox::Uncheck()
{
    if (!on_) return -1;
    on_ = 0;
    DrawBox();
    InvalidateBox();
    return 0;
}

void CPngCheckBox::Paint(DC& dc) const { face_.BlitTo(dc, rect_.left, rect_.top); }

void CPngCheckBox::FreeResources()
{
    background_.Free();
    face_.Free();
    boxOn_.reset();
    boxOff_.reset();
    labelNormal_.reset();
    labelPressed_.reset();
    labelHover_.reset();
}
