// The shape palette, the first page of the drawing pane: a 200 × 150 picture with six hot items,
// one per drawing tool kind (select, line, rectangle, rounded rectangle, ellipse, polygon). A
// completed press of an item, wherever the button is released, selects it and asks the active
// sheet view to draw that kind. The tools and the view put it back to the select item when a
// shape is finished or drawing mode is left (ShapePaletteClearSelection).
#pragma once

#include <cstdint>

#include "common/HoverWatch.h"
#include "controls/PaletteItems.h"
#include "platform/Gdi.h"
#include "platform/Graphics.h"
#include "platform/Window.h"

constexpr int32_t kShapeItemCount = 6;
constexpr int32_t kShapePictureWidth = 200;
constexpr int32_t kShapePictureHeight = 150;

class CDlgDrawObj : public Window {
public:
    CDlgDrawObj();
    ~CDlgDrawObj() override;

    bool CreatePage(Window* pane, const RECT& rect);

    // Back to the select item, repainting the picture; nothing when it is already selected.
    void ClearSelection();
    // Posts WM_SELECT_SHAPE_KIND (kind, 0) to the active sheet view; nothing without one.
    static void PostShapeKind(int32_t kind);

    uint8_t SelectedItem() const { return selected_; }
    // 0 none, 2k + 1 item k hovered, 2k + 2 item k pressed.
    uint8_t HotCode() const { return hot_.Code(); }
    bool IsWatching() const { return watch_.IsRunning(); }
    // The item at a client point, or -1.
    int32_t ItemAt(POINT p) const { return hot_.ItemAt(p); }
    static RECT ItemRect(int32_t item);

    // The palette of the running program (the last one made that still lives), or null.
    static CDlgDrawObj* Live();

    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override;
    DECLARE_MESSAGE_TABLE()

protected:
    LRESULT OnPaint(WPARAM w, LPARAM l);
    LRESULT OnEraseBkgnd(WPARAM w, LPARAM l);
    LRESULT OnLButtonDown(WPARAM w, LPARAM l);
    LRESULT OnMouseMove(WPARAM w, LPARAM l);
    LRESULT OnLButtonUp(WPARAM w, LPARAM l);
    LRESULT OnHoverCheck(WPARAM w, LPARAM l);

private:
    void InvalidatePicture();

    uint8_t selected_ = 0;
    GdiBitmap picture_;
    HoverWatch watch_{*this};
    PaletteHotItems hot_;
};

// What the drawing tools and the view call when a shape is finished or drawing mode is left.
void ShapePaletteClearSelection();
