// The three-state push button of the skinned dialogs, drawn from a normal, a pressed and a hover
// image over its piece of the dialog background. A press inside reports the button's id at once
// (the dialog acts on the press, not on the release) and captures the mouse for the dialog.
#pragma once

#include <cstdint>
#include <memory>

#include "controls/SkinSurface.h"
#include "platform/Gdi.h"
#include "platform/Graphics.h"
#include "platform/Window.h"

// Button looks.
constexpr uint8_t kButtonNormal = 0;
constexpr uint8_t kButtonHover = 1;
constexpr uint8_t kButtonPressed = 2;

class CPngButton {
public:
    CPngButton() = default;
    ~CPngButton() { FreeResources(); }
    CPngButton(const CPngButton&) = delete;
    CPngButton& operator=(const CPngButton&) = delete;

    // The three images of folder + path each ("\res\BtnOnOkNorm.png" ...). A missing image
    // draws nothing: the button shows the bare background and still reports clicks.
    void LoadImages(const WString& folder, const WString& normal, const WString& pressed, const WString& hover);
    // Copies the dialog background at (left + srcX, top + srcY), draws the face and invalidates
    // the rect. 0, or -1 when the surfaces cannot be had (the button then shows nothing).
    int Create(const DC* background, Window* parent, const RECT& rect, int32_t srcX, int32_t srcY);
    // The id for a press inside the rect, else 0.
    int32_t OnLButtonDown(int32_t x, int32_t y);
    int OnLButtonUp(int32_t x, int32_t y);
    int OnMouseMove(POINT point);
    void DrawFace();
    // Copies the face to its rect, when there is one.
    void Paint(DC& dc) const;
    void FreeResources();

    void SetId(int32_t id) { id_ = id; }
    int32_t Id() const { return id_; }
    uint8_t State() const { return state_; }
    const RECT& Rect() const { return rect_; }
    bool HasFace() const { return face_.Exists(); }
    const SkinSurface& Face() const { return face_; }

private:
    // Hover inside, normal outside; redraws on a change.
    void TrackPointer(int32_t x, int32_t y);

    RECT rect_{};
    SkinSurface background_;
    SkinSurface face_;
    uint8_t state_ = kButtonNormal;
    Window* parent_ = nullptr;
    std::unique_ptr<gdip::Image> normal_, pressed_, hover_;
    int32_t id_ = 0;
};
