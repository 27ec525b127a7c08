// A sheet view for the text layer without the rest of the program: a real window that routes
// mouse, key, character and command messages to its text layer as the program's sheet view does,
// composes a frame buffer of a known colour, and maps client to sheet coordinates by a zoom and
// the sheet origin (no scrolling). Boxes measure every character 10 wide and as high as its font,
// and have no hand-made glyphs, so positions are exact numbers. No gtest in here: the typing
// benchmark uses it too.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "common/PrivateMessages.h"
#include "common/Resources.h"
#include "common/SheetView.h"
#include "platform/Messages.h"
#include "platform/Window.h"
#include "text/GlyphSource.h"
#include "text/TextMeasurer.h"
#include "text/Words.h"
#include "text/ui/DlgWorsTrans.h"
#include "text/ui/WordsLayer.h"

inline std::ostream& operator<<(std::ostream& os, const RECT& r)
{
    return os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace layer_test {

class FixedMeasurer : public TextMeasurer {
public:
    SIZE MeasureChar(const LOGFONTW& font, char16_t) override { return SIZE{10, font.lfHeight}; }
};

class NoGlyphs : public GlyphSource {
public:
    int FindGlyph(int32_t&, uint32_t, const WordsRun&) override { return -1; }
    int DrawGlyph(const WordsRun&, WordCell&, gdip::Graphics&, int32_t, int32_t, int32_t, int32_t) override
    {
        return -1;
    }
};

// What the frame buffer is filled with, so a copy of it can be recognised.
constexpr COLORREF kSheetColour = RGB(0xF0, 0xE0, 0xD0);

class FakeSheetView : public Window, public CSheetView {
public:
    FakeSheetView()
    {
        BackBufferRect = RECT{0, 0, 1200, 900};
        CurrentToolMode = ToolText;
    }

    Window* ViewWindow() override { return this; }
    int RequestRedraw(uint8_t rebuild) override
    {
        ComposePending = 1;
        LayerRebuildPending = rebuild;
        Invalidate(false);
        return 0;
    }
    int RedrawBuffers(uint8_t) override
    {
        ++redraws;
        const int32_t w = BackBufferRect.Width(), h = BackBufferRect.Height();
        if (frame.IsNull() || frame.Width() != w || frame.Height() != h) {
            frameBuffer_.SelectBitmap(GdiBitmap());
            frame.Create(w, h);
            frameBuffer_.SelectBitmap(frame);
        }
        frameBuffer_.FillSolidRect(RECT{0, 0, w, h}, kSheetColour);
        layer.DrawVisibleBoxes(&frameBuffer_, TextListStale, BackBufferRect);
        return 0;
    }
    int ShowZoomedCaret(int32_t height, int32_t x, int32_t y) override
    {
        int32_t width = (height + 5) / 10;
        if (zoom != 100) {
            width = int32_t(float(width) * GetZoomScale() + 0.5f);
            height = int32_t(float(height) * GetZoomScale() + 0.5f);
        }
        CreateCaret(this, width, height);
        SetCaretPos(x, y);
        ShowCaret(this);
        sheetCarets.push_back(POINT{x, y});
        return 0;
    }
    int LeaveToolMode() override
    {
        layer.EndEditing();
        DestroyCaret();
        return 0;
    }
    void ShowCursorPosition(int32_t x, int32_t y) override { shownPosition = POINT{x, y}; }
    int32_t GetZoomPercent() const override { return zoom; }
    float GetZoomScale() const override { return float(zoom) / 100.0f; }
    void DeviceToLogicalPoint(POINT& p) override { p = POINT{MulDiv(p.x, 100, zoom), MulDiv(p.y, 100, zoom)}; }
    void LogicalToDeviceRect(RECT& r) override
    {
        r = RECT{MulDiv(r.left, zoom, 100), MulDiv(r.top, zoom, 100), MulDiv(r.right, zoom, 100),
                 MulDiv(r.bottom, zoom, 100)};
    }
    void DeviceToSheet(POINT& p) override
    {
        DeviceToLogicalPoint(p);
        p.x += SheetExtent.left;
        p.y += SheetExtent.top;
    }
    void DeviceToSheetRect(RECT& r) override
    {
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        DeviceToSheet(a);
        DeviceToSheet(b);
        r = RECT{a.x, a.y, b.x, b.y};
    }
    void SheetToDevice(POINT& p) override
    {
        p = POINT{MulDiv(p.x - SheetExtent.left, zoom, 100), MulDiv(p.y - SheetExtent.top, zoom, 100)};
    }
    void SheetToDeviceRect(RECT& r) override
    {
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        SheetToDevice(a);
        SheetToDevice(b);
        r = RECT{a.x, a.y, b.x, b.y};
    }
    int AutoScrollToPoint(POINT) override { return -1; }
    int KeepEdgeVisible(int, uint8_t&, int32_t, int32_t) override { return -1; }
    int KeepRectVisible(int, uint8_t&, int32_t, int32_t, int32_t, int32_t) override { return -1; }
    // Moves always succeed here (the growing sheet is the view's own business).
    int DragRectGrowSheet(uint8_t& inside, RECT& rect, POINT, int32_t dx, int32_t dy) override
    {
        inside = 1;
        OffsetRect(rect, dx, dy);
        return 0;
    }
    void ExtendContentArea(const RECT&) override {}
    int GrowSheetToRect(const RECT&) override { return -1; }
    void UnionContentArea(int which, const RECT& area) override
    {
        unions.push_back(which);
        ContentArea = area;
    }
    int UnionContentAreaAndGrow(int which, const RECT& area) override
    {
        grows.push_back(which);
        if (ContentArea == area) return -1;
        ContentArea = area;
        return 0;
    }
    int ScrollCaretIntoView(int32_t, int32_t, int32_t, const RECT&, int) override { return -1; }
    int AutoScrollWhileDragging(POINT, const RECT&) override { return -1; }
    int ExtendContentAreaToPoint(POINT) override { return 0; }
    int ExtendContentAreaInDirection(int, POINT) override { return 0; }
    int ExtendSheetToRect(const RECT&) override { return -1; }

    // Input routing and paint as the program's sheet view does them in text mode.
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        const POINT client = PointFromLParam(l);
        POINT sheet = client;
        DeviceToSheet(sheet);
        switch (message) {
        case WM_LBUTTONDOWN: layer.OnLButtonDown(this, sheet.x, sheet.y, client.x, client.y); return 0;
        case WM_MOUSEMOVE: layer.OnMouseMove(this, sheet.x, sheet.y, client.x, client.y); return 0;
        case WM_LBUTTONUP:
            if (Window::GetCapture() == this) layer.OnLButtonUp(this);
            return 0;
        case WM_CHAR:
            if (!layer.SheetCaretShown() && !layer.OverlayVisible()) return 0;
            if (w == 8) layer.Backspace();
            else if (w == 13 || w >= 32) layer.OnViewChar(this, int32_t(w));
            return 0;
        case WM_COMMAND:
            commands.push_back(UINT(w));
            if (w == ID_EDIT_COPY) layer.Copy();
            else if (w == ID_EDIT_PASTE) layer.Paste();
            else if (w == ID_EDIT_CUT) layer.Cut();
            return 0;
        case WM_PAINT:
            if (ComposePending) {
                ComposePending = 0;
                RedrawBuffers(LayerRebuildPending);
                if (layer.State() == TextEditing) layer.PaintOverlayBackground(BackBufferRect);
                layer.DrawRubberBand(this);
            }
            LayerRebuildPending = 0;
            if (DC* dc = CurrentPaintDC()) {
                if (!frame.IsNull()) dc->BitBlt(0, 0, frame.Width(), frame.Height(), &frameBuffer_, 0, 0, SRCCOPY);
            }
            return 0;
        default:
            return Window::WindowProc(message, w, l);
        }
    }
    bool PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_KEYUP && msg->wParam == VK_DELETE) {
            ++viewDeletes;
            layer.DeleteForward();
            return true;
        }
        if (msg->message == WM_KEYDOWN && (msg->wParam == VK_LEFT || msg->wParam == VK_UP ||
                                           msg->wParam == VK_RIGHT || msg->wParam == VK_DOWN))
            return true;
        return false;
    }

    int32_t zoom = 100;
    int redraws = 0;
    int viewDeletes = 0;
    POINT shownPosition{};
    std::vector<POINT> sheetCarets;
    std::vector<int> unions, grows;
    std::vector<UINT> commands;
    GdiBitmap frame;
    // Declared last: it goes first, before the view's window, as in the program.
    CWordsLayer layer;
};

// Runs posted messages (and paints) for at least ms milliseconds.
inline void ProcessEvents(int ms = 0)
{
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    } while (t.elapsed() < ms);
}

// The program's default text format as the sheet view makes it: Times New Roman 16 bold with
// hand-made glyphs, line height 19.
inline WordsFormat DefaultFormat()
{
    WordsFormat f{};
    f.font = GetDefaultDCFont();
    SetFaceName(f.font, u"Times New Roman");
    f.flags = kFormatUseGlyphs;
    f.lineWord = int32_t(double(f.font.lfHeight) * 1.2);
    f.colour = 0xFF000000u;
    return f;
}

// The text of a box, one unit per cell (a break shows as '\r').
inline std::u16string TextOf(const CWordsBase& box)
{
    std::u16string s;
    for (const WordsRun* run : box.Runs())
        for (const WordCell* cell : run->cells) s.push_back(char16_t(cell->code));
    return s;
}

// A view shown on the offscreen screen with its text layer, in text mode.
class LayerHarness {
public:
    explicit LayerHarness(bool manualTypingThread = true, RECT rect = RECT{0, 0, 1000, 800})
    {
        SetTextMeasurer(&measurer);
        SetGlyphSource(&glyphs);
        CWords::LayoutState() = CWords::IncrementalState{};
        if (!TheContextMenuManager().IsRegistered(119)) TheContextMenuManager().AddMenu(u"编辑", 119);
        view = std::make_unique<FakeSheetView>();
        view->Create(nullptr, rect, WS_POPUP);
        view->ShowWindow(SW_SHOW);
        if (manualTypingThread) {
            // The typing thread is driven by hand: starting it only counts.
            view->layer.SetTypingThreadStartForTest([this](CWordsLayer&, std::thread&) {
                ++threadStarts;
                return true;
            });
        }
        view->layer.CreateOverlay(view.get());
        view->layer.SetFormat(DefaultFormat());
        view->RedrawBuffers(0);
    }
    ~LayerHarness()
    {
        view.reset();
        ProcessEvents();
        SetTextMeasurer(nullptr);
        SetGlyphSource(nullptr);
        DestroyCaret();
    }

    CWordsLayer& Layer() { return view->layer; }
    CDlgWorsTrans& Overlay() { return *view->layer.Overlay(); }
    CWordsBase* Box(size_t i = 0) { return i < Layer().Boxes().size() ? Layer().Boxes()[i].get() : nullptr; }

    // Mouse messages at a client point of the view, to the window that holds the capture (in
    // its own client coordinates) or else to the view, as the message loop delivers them.
    void Mouse(UINT message, int32_t x, int32_t y)
    {
        Window* target = Window::GetCapture();
        if (!target && message == WM_LBUTTONDOWN && Layer().OverlayVisible() &&
            Overlay().WindowRect().Contains(POINT{x, y}))
            target = &Overlay();
        if (!target) target = view.get();
        POINT p{x, y};
        if (target == &Overlay()) {
            p.x -= Overlay().WindowRect().left;
            p.y -= Overlay().WindowRect().top;
        }
        Window::PumpMessage(MSG{target, message, message == WM_MOUSEMOVE ? 0u : MK_LBUTTON, MAKELPARAM(p.x, p.y)});
    }
    void Press(int32_t x, int32_t y) { Mouse(WM_LBUTTONDOWN, x, y); }
    void Move(int32_t x, int32_t y) { Mouse(WM_MOUSEMOVE, x, y); }
    void Release(int32_t x, int32_t y) { Mouse(WM_LBUTTONUP, x, y); }
    void Click(int32_t x, int32_t y)
    {
        Press(x, y);
        Release(x, y);
    }
    // Keys and characters go to the window with the focus, as the message loop sends them: a
    // key-down that no one consumed makes its character.
    Window* FocusWindow() { return Window::GetFocus() ? Window::GetFocus() : view.get(); }
    bool KeyDown(UINT vk) { return Window::PumpMessage(MSG{FocusWindow(), WM_KEYDOWN, vk, 1}); }
    bool KeyUp(UINT vk) { return Window::PumpMessage(MSG{FocusWindow(), WM_KEYUP, vk, LPARAM(0xC0000001)}); }
    void Char(char16_t c) { Window::PumpMessage(MSG{FocusWindow(), WM_CHAR, WPARAM(c), 1}); }
    void Type(const std::u16string& text)
    {
        for (char16_t c : text) Char(c);
    }
    // What the typing thread's message does.
    void Flush() { Overlay().SendMessage(WM_FLUSH_WORDS, 0, 0); }

    FixedMeasurer measurer;
    NoGlyphs glyphs;
    std::unique_ptr<FakeSheetView> view;
    int threadStarts = 0;
};

}   // namespace layer_test
