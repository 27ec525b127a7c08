// The sheet view: one per open sheet. It owns the sheet's four layers (text, pictures, drawings,
// screenshots) and its database descriptor, keeps the tool mode, routes input to the layer of
// that mode, takes the panes' private messages, and paints by composing two back buffers.
#pragma once

#include <cstdint>

#include "app/ZoomView.h"
#include "common/PrivateMessages.h"
#include "common/SheetDatabase.h"
#include "common/SheetView.h"
#include "common/TextRecords.h"
#include "drawing/ui/DrawObjLayer.h"
#include "drawing/ui/PictureLayer.h"
#include "drawing/ui/ScreenshotTool.h"
#include "text/ui/WordsLayer.h"

class CQuorlenView : public CZoomView, public CSheetView {
public:
    CQuorlenView();
    ~CQuorlenView() override;

    // The main window's active child's active view, when it is a sheet view.
    static CQuorlenView* GetActiveSheetView();
    static void ShowCursorPositionInStatusBar(int32_t x, int32_t y);
    // The text format new sheets start with, built on a device context.
    static WordsFormat BuildDefaultTextFormat(const DC& dc);

    // ---- CSheetView
    Window* ViewWindow() override { return this; }
    MemoryDC& FrameBuffer() override
    {
        EnsureFrame();
        return frameBuffer_;
    }
    MemoryDC& FrameBufferOver(const RECT& part) override
    {
        ComposeFrameOver(part);
        return frameBuffer_;
    }
    // Whether a zoomed paint may put the frame's composition off (it may unless told not to),
    // and whether it is put off now.
    void AllowFramePutOff(bool allow) { putOffAllowed_ = allow; }
    bool FramePutOff() const { return frameDeferred_; }
    int RequestRedraw(uint8_t rebuildLayer) override;
    int RequestComposeOf(const RECT& sheetRect) override;
    int RedrawBuffers(uint8_t rebuildLayer) override;
    int ShowZoomedCaret(int32_t height, int32_t x, int32_t y) override;
    int LeaveToolMode() override;
    void ShowCursorPosition(int32_t x, int32_t y) override { ShowCursorPositionInStatusBar(x, y); }
    int32_t GetZoomPercent() const override { return ZoomPercent(); }
    float GetZoomScale() const override { return Scale(); }
    void DeviceToLogicalPoint(POINT& p) override { CZoomView::DeviceToLogicalPoint(p); }
    void LogicalToDeviceRect(RECT& r) override { CZoomView::LogicalToDeviceRect(r); }
    void DeviceToSheet(POINT& p) override;
    void DeviceToSheetRect(RECT& r) override;
    void SheetToDevice(POINT& p) override;
    void SheetToDeviceRect(RECT& r) override;
    int AutoScrollToPoint(POINT client) override;
    int KeepEdgeVisible(int direction, uint8_t& scrolled, int32_t x, int32_t y) override;
    int KeepRectVisible(int direction, uint8_t& scrolled, int32_t l, int32_t t, int32_t r, int32_t b) override;
    int DragRectGrowSheet(uint8_t& inside, RECT& rect, POINT client, int32_t dx, int32_t dy) override;
    void ExtendContentArea(const RECT& r) override;
    int GrowSheetToRect(const RECT& r) override;
    void UnionContentArea(int layer, const RECT& area) override;
    int UnionContentAreaAndGrow(int layer, const RECT& area) override;
    int ScrollCaretIntoView(int32_t x, int32_t y, int32_t height, const RECT& box, int mode) override;
    int AutoScrollWhileDragging(POINT inBox, const RECT& box) override;
    int ExtendContentAreaToPoint(POINT p) override;
    int ExtendContentAreaInDirection(int grip, POINT p) override;
    int ExtendSheetToRect(const RECT& r) override;
    int DrawLayerInRect(SheetLayer layer, gdip::Graphics& graphics, const RECT& rect,
                        ScreenshotTextMode textMode) override;

    // ---- View
    void OnInitialUpdate() override;
    void OnActivateView(bool activate, View* activated, View* deactivated) override;
    void OnDraw(DC*) override {}
    bool PreTranslateMessage(MSG* msg) override;
    // A new size may move the scroll position (the bars keep it in their new range).
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override;

    // ---- Mode commands
    void OnToolText();
    void OnToolDraw();
    void OnToolPicture();
    void OnToolScreenshot();

    // ---- The sheet file (folder with a trailing separator, file name, version).
    int SetDocumentPath(const WString& path);
    int LoadSheet(const WString& path);
    // 0 saved; -1 cancelled or failed ("保存失败！" shown, every modified flag kept).
    int OnFileSave();
    int OnFileSaveAs();
    int WriteSheetXml(const WString& path, const WString& content, const WString& databaseName,
                      const WString& textName);
    // The sheet file written whole to its temporary form for the caller to commit; unchanged
    // (nothing to commit) when the file holds these bytes already. 0, or -1.
    int PrepareSheetXml(const WString& path, const WString& content, const WString& databaseName,
                        const WString& textName, AtomicFileWriter& file, bool& unchanged);
    int ReadSheetXml(const WString& path, WString& content, WString& databaseName, WString& textName);
    int SaveAreas();
    int LoadAreas();
    int FitContentArea();
    // Set when the sheet named by the folder and file name could not be read whole: a Save then
    // asks for a name rather than put this sheet in place of the files it failed to read.
    bool SheetLoadFailed = false;
    // True when the text, picture or drawing layer holds unsaved changes.
    bool HasUnsavedChanges() const;

    CWordsLayer& TextLayer() { return textLayer_; }
    CPictureLayer& PictureLayer() { return pictureLayer_; }
    CDrawObjLayer& DrawLayer() { return drawLayer_; }
    CScreenshotTool& Screenshot() { return screenshot_; }
    CSheetDatabase& SheetDatabase() { return database_; }
    const WordsFormat& DefaultTextFormat() const { return defaultFormat_; }
    POINT RightClickPoint{};
    uint8_t ViewActive = 0;
    COLORREF BackgroundColour = 0x00FFFFFF;
    WString SheetFolder;
    WString SheetFileName;
    int32_t FileVersion = 5103;

    DECLARE_MESSAGE_TABLE()

protected:
    // Message handlers.
    LRESULT OnLButtonDown(WPARAM w, LPARAM l);
    LRESULT OnLButtonUp(WPARAM w, LPARAM l);
    LRESULT OnMouseMove(WPARAM w, LPARAM l);
    LRESULT OnLButtonDblClk(WPARAM w, LPARAM l);
    LRESULT OnRButtonDown(WPARAM w, LPARAM l);
    LRESULT OnChar(WPARAM w, LPARAM l);
    LRESULT OnPaint(WPARAM w, LPARAM l);
    LRESULT OnEraseBkgnd(WPARAM w, LPARAM l);
    LRESULT OnDropFiles(WPARAM w, LPARAM l);
    LRESULT OnApplyTextFormat(WPARAM w, LPARAM l);
    LRESULT OnSelectShapeKind(WPARAM w, LPARAM l);
    LRESULT OnSetShapeStyle(WPARAM w, LPARAM l);
    LRESULT OnVScroll(WPARAM w, LPARAM l);
    LRESULT OnHScroll(WPARAM w, LPARAM l);
    LRESULT OnMouseWheel(WPARAM w, LPARAM l);

    void OnUpdateToolText(CmdUI* ui);
    void OnUpdateToolDraw(CmdUI* ui);
    void OnUpdateToolPicture(CmdUI* ui);
    void OnUpdateToolScreenshot(CmdUI* ui);
    void OnZoomOut();
    void OnZoomIn();
    void OnUpdateZoomOut(CmdUI* ui);
    void OnUpdateZoomIn(CmdUI* ui);
    void OnZoomPercent(UINT id);
    void OnUpdateZoomPercent(CmdUI* ui);
    void OnInsertPicture();
    void OnRotatePicture();
    void OnUpdateRotatePicture(CmdUI* ui);
    void OnUpdateSaveScreenshot(CmdUI* ui);
    void OnUpdateEditCommand(CmdUI* ui);
    void OnCaptureByCoordinates();
    void OnScreenshotSettings();
    void OnSaveScreenshot();
    void OnSaveCommand();
    void OnSaveAsCommand();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditCut();

    // Paint steps 6 and 7: the layer buffer, then the frame buffer.
    void RebuildLayerBuffer(DC* reference);
    void ComposeFrameBuffer(DC* reference);
    // True while the layer buffer holds nothing but the colour it was filled with.
    bool LayerBufferIsPlain() const;
    // Step 7 for a part of the back buffer (sheet coordinates) when only that part changed;
    // false when the frame cannot be composed in part (it must then be composed whole).
    bool ComposeFramePart(const RECT& part);
    // The layer buffer, then the boxes, within a sheet rectangle the back buffer holds.
    void ComposeFrameIn(const RECT& r);
    // The colour a frame starts as where the layer buffer is plain.
    COLORREF PlainFrameColour() const { return layerBitmap_.IsNull() ? BackgroundColour : plainColour_; }
    // At a zoom the frame's composition may be put off: the paint then makes the client's
    // picture band by band from the boxes (the same pixels), and the frame is composed only when
    // something asks for it (a scroll or a zoom out that shows only boxes composes none).
    bool CanPutOffFrame() const;
    void PutOffFrame();
    void EnsureFrame();
    // Composes the part of a frame put off that a sheet rectangle holds, if it is not yet.
    void ComposeFrameOver(const RECT& part);
    // A change within a sheet rectangle while the frame is put off: the part of it composed is
    // composed there again, and the paints take a new stamp for it.
    void ChangePutOffFrame(const RECT& part);
    // The stamp of what the frame holds, or stands for while it is put off.
    uint64_t FrameStamp() const { return frameDeferred_ ? deferredStamp_ : frameBitmap_.ChangeStamp(); }
    // Draws the client's sheet rectangle (lx, ly, lw, lh) of the frame put off, whose pixel
    // (fx, fy) it starts at, onto a surface prepared as the client is, all of it or (rowsTop not
    // negative) only the rows of it from rowsTop, rowsHeight high; false when it cannot be made
    // in bands (nothing, or not all of it, drawn).
    bool DrawFramePutOff(DC* target, double lx, double ly, double lw, double lh, double fx, double fy,
                         double rowsTop = -1.0, double rowsHeight = 0.0);
    // The client pixels that a change of the frame within a sheet rectangle can change: the
    // rectangle where it shows, widened by what the zoom's filter reads around a pixel and by a
    // pixel for rounding, within the client.
    RECT ClientAreaOfSheetPart(const RECT& sheet);
    // What a paint's composition in part changed: the frame's change stamps before and after it,
    // and the part (sheet coordinates).
    struct FramePart {
        uint64_t before = 0, after = 0;
        RECT sheet{};
    };
    // Paint step 10: the visible part of the frame buffer onto the whole client, scaled by the
    // zoom; `changed` when this paint composed the frame only in part.
    void PaintFrameToClient(DC* dc, const RECT& visible, const FramePart* changed);
    // After a zoom change: the text layer follows in text mode.
    void AfterZoomChange(int result);
    // Writes the whole file set as folder + xmlName and folder + BASE + "/", BASE being xmlName
    // without its extension: 0, or -1 with "保存失败！" shown.
    int SaveSheetSet(const WString& folder, const WString& xmlName);
    // The extent's size and a scroll position that puts sheet point (0, 0) at the window's corner.
    void ShowSheetExtent();
    // Scroll helpers of the growing sheet.
    void ScrollHorizontallyTo(int32_t pos);
    void ScrollVerticallyTo(int32_t pos);
    void ScrollBarTo(int bar, int32_t pos);
    void ResizeToExtent();
    RECT VisibleSheetRect();
    bool MoveExtentWithContent(const RECT& before, bool scrollOnEdgeMove);
    bool LayerUnion(int layer, const RECT& area, RECT& out) const;
    void ExtendContentAreaAxes(POINT p, bool horizontal, bool vertical);
    // Shrink-back: the range of one axis that scrolling keeps (the content, widened around a text
    // caret outside it by at most capLo before and capHi after), and the scroll handling itself.
    static void KeptRange(int32_t contentLo, int32_t contentHi, int32_t extentLo, int32_t extentHi,
                          bool caretOutside, int32_t caret, int32_t capLo, int32_t capHi, int32_t& keptLo,
                          int32_t& keptHi);
    void KeptRangeOfAxis(int bar, int32_t& keptLo, int32_t& keptHi) const;
    LRESULT ShrinkBackScroll(int bar, UINT code, int thumbPos);
    LRESULT BaseWheel(WPARAM w, LPARAM l);
    LRESULT WheelScroll(WPARAM w, LPARAM l);
    void AfterShrinkBack();
    // Puts the edit overlay back over its box after the sheet moved on the screen.
    void FollowEditedBox();

private:
    WordsFormat defaultFormat_;
    CWordsLayer textLayer_;
    CPictureLayer pictureLayer_;
    CDrawObjLayer drawLayer_;
    CScreenshotTool screenshot_;
    CSheetDatabase database_;
    GdiBitmap layerBitmap_;
    GdiBitmap frameBitmap_;
    // Set while the frame's composition is put off; the stamp the paints take for it then.
    bool frameDeferred_ = false;
    uint64_t deferredStamp_ = 0;
    // The part of the frame put off that is composed (sheet coordinates; empty for none).
    RECT frameComposed_{};
    bool putOffAllowed_ = true;
    // The part of the frame that the pending composition needs while ComposePending holds
    // kComposeParts.
    RECT composePart_{};
    // The layer buffer's change stamp when a rebuild left it the plain background colour, else 0.
    uint64_t plainLayer_ = 0;
    COLORREF plainColour_ = 0;
    // The frame as the last paint put it on the client (kept at the client's size), and what it
    // was made from.
    struct ShownFrame {
        uint64_t frame = 0;
        int32_t zoom = 0;
        POINT scroll{};
        RECT client{}, extent{}, backBuffer{};
        SIZE device{}, logical{};
        bool operator==(const ShownFrame&) const = default;
    };
    MemoryDC screenDC_;
    GdiBitmap screenBitmap_;
    ShownFrame shown_;
    // The last picture drawn straight onto the client.
    ShownFrame drawnOnce_;
};
