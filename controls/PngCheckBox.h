// The owner-drawn check box (type 1) and radio button (type 2) of the skinned dialogs: a box
// image on the left showing on or off, and a label image on the right with normal, hover and
// pressed looks. A press that changes the on state reports the control's id; the dialog keeps
// radio groups consistent by unchecking the other members.
#pragma once

#include <cstdint>
#include <memory>

#include "controls/SkinSurface.h"
#include "platform/Gdi.h"
#include "platform/Graphics.h"
#include "platform/Window.h"

constexpr uint8_t kCheckBoxType = 1;
constexpr uint8_t kRadioButtonType = 2;

class CPngCheckBox {
public:
    CPngCheckBox() = default;
    ~CPngCheckBox() { FreeResources(); }
    CPngCheckBox(const CPngCheckBox&) = delete;
    CPngCheckBox& operator=(const CPngCheckBox&) = delete;

    // The type's two box images (none for another type) and the three label images.
    void LoadImages(uint8_t type, const WString& folder, const WString& labelNormal, const WString& labelPressed,
                    const WString& labelHover);
    int Create(const DC* background, Window* parent, uint8_t type, bool on, const RECT& rect, int32_t srcX,
               int32_t srcY);
    // The id when the press changed the on state, else 0.
    int32_t OnLButtonDown(int32_t x, int32_t y);
    int OnLButtonUp(int32_t x, int32_t y);
    int OnMouseMove(POINT point);
    // Turns the control off: 0, or -1 when it was off already.
    int Uncheck();
    void DrawBox();
    void DrawLabel();
    void Paint(DC& dc) const;
    void FreeResources();

    void SetId(int32_t id) { id_ = id; }
    int32_t Id() const { return id_; }
    bool IsOn() const { return on_ != 0; }
    uint8_t LabelState() const { return labelState_; }
    const RECT& Rect() const { return rect_; }
    const RECT& BoxRect() const { return boxRect_; }
    const SkinSurface& Face() const { return face_; }

private:
    void InvalidateBox();
    void InvalidateLabel();
    void TrackPointer(int32_t x, int32_t y);

    Window* parent_ = nullptr;
    RECT rect_{};
    RECT boxRect_{};
    RECT labelRect_{};
    SkinSurface background_;
    SkinSurface face_;
    uint8_t on_ = 0;
    uint8_t labelState_ = 0;   // 0 normal, 1 hover, 2 pressed
    uint8_t type_ = 0;
    int32_t id_ = 0;
    std::unique_ptr<gdip::Image> boxOn_, boxOff_, labelNormal_, labelPressed_, labelHover_;
};
