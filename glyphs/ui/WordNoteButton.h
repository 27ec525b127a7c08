// The Use and Delete buttons inside a glyph-version cell of word management: three-state PNG
// buttons whose background is the cell's piece of the strip, which repaint through their cell
// and run their cell's action themselves when pressed.
#pragma once

#include <cstdint>

#include "controls/PngButton.h"

class CWordNoteItem;

class CWordNoteButton {
public:
    void LoadImages(const WString& folder, const WString& normal, const WString& pressed, const WString& hover);
    // rect in cell coordinates; the background is copied from `background` at (left + srcX,
    // top + srcY), the cell's place in the strip.
    int Create(const DC* background, CWordNoteItem* cell, const RECT& rect, int32_t srcX, int32_t srcY);
    // After the cell moved: the background again from the new place, the normal look, no repaint.
    int RecopyBackground(const DC* background, int32_t srcX, int32_t srcY);
    // 0 when the dialog holds the capture already or the point (cell coordinates) is outside;
    // otherwise the press runs the cell's action and returns the id.
    int32_t OnLButtonDown(bool dialogHasCapture, int32_t x, int32_t y);
    int OnLButtonUp(int32_t x, int32_t y);
    int OnMouseMove(POINT point);
    // Copies the face at the rect shifted by the cell's place in the dialog.
    void BlitFace(int32_t dx, int32_t dy, DC& target) const;
    void FreeResources() { button_.FreeResources(); }

    void SetId(int32_t id) { button_.SetId(id); }
    uint8_t State() const { return button_.State(); }
    const RECT& Rect() const { return button_.Rect(); }

private:
    void Track(int32_t x, int32_t y, bool release);

    CPngButton button_;
    CWordNoteItem* cell_ = nullptr;
};
