// The style palette, the second page of the drawing pane: a 200 × 55 header strip with three hot
// buttons (add a line style, add a fill style, save the user's styles) over the scrolling list
// of styles. A button acts on the release after a press on it, wherever the release is.
#pragma once

#include <algorithm>
#include <cstdint>

#include "common/HoverWatch.h"
#include "controls/PaletteItems.h"
#include "platform/Gdi.h"
#include "platform/Window.h"

class CDlgPalDrawSet;

// Hot states of the header.
constexpr uint8_t kHeaderHotNone = 0;
constexpr uint8_t kHeaderAddLineHover = 1;
constexpr uint8_t kHeaderAddLinePressed = 2;
constexpr uint8_t kHeaderAddFillHover = 3;
constexpr uint8_t kHeaderAddFillPressed = 4;
constexpr uint8_t kHeaderSaveHover = 5;
constexpr uint8_t kHeaderSavePressed = 6;

class CDlgDrawSet : public Window {
public:
    CDlgDrawSet();
    ~CDlgDrawSet() override;

    // Creates the page and its list, which reads the LineColor.xml at the path.
    bool CreatePage(Window* pane, const RECT& rect, const WString& lineColorPath);

    // The line and fill dialogs; on valid input a new row.
    int OnAddLineStyle();
    int OnAddFillStyle();

    CDlgPalDrawSet* Palette() const { return palette_; }
    uint8_t HotState() const { return hot_.Code(); }
    bool IsWatching() const { return watch_.IsRunning(); }

    static constexpr RECT kAddLineRect{72, 3, 123, 28};
    static constexpr RECT kAddFillRect{127, 3, 195, 28};
    static constexpr RECT kSaveRect{10, 28, 58, 53};
    static constexpr int32_t kStripWidth = 200;
    static constexpr int32_t kStripHeight = 55;

    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override;
    DECLARE_MESSAGE_TABLE()

protected:
    LRESULT OnPaint(WPARAM w, LPARAM l);
    LRESULT OnEraseBkgnd(WPARAM w, LPARAM l);
    LRESULT OnSize(WPARAM w, LPARAM l);
    LRESULT OnLButtonDown(WPARAM w, LPARAM l);
    LRESULT OnMouseMove(WPARAM w, LPARAM l);
    LRESULT OnLButtonUp(WPARAM w, LPARAM l);
    LRESULT OnHoverCheck(WPARAM w, LPARAM l);

private:
    void PlacePalette();

    CDlgPalDrawSet* palette_ = nullptr;   // owned child
    GdiBitmap header_;
    HoverWatch watch_{*this};
    PaletteHotItems hot_;   // items 0 add line, 1 add fill, 2 save
};
