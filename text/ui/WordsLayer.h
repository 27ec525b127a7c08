// The text layer of a sheet view: every text box of the sheet, the sheet caret, selecting, moving
// and resizing boxes, the one box being edited in the edit overlay, the typing buffer with its
// typing thread, the layer's own area on the sheet, and drawing the boxes into the view's frame
// buffer. Owned by the view, driven by the view's input routing and paint; all of it runs on the
// user-interface thread except the typing thread, which shares only the typing members below.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "common/SheetView.h"
#include "common/TextRecords.h"
#include "platform/Gdi.h"
#include "platform/Graphics.h"
#include "platform/Thread.h"
#include "platform/Types.h"
#include "platform/Window.h"
#include "text/BoxHost.h"
#include "text/WordsBase.h"

class AtomicFileWriter;
class CDlgWorsTrans;

// What the layer is doing.
enum TextLayerState : int32_t {
    TextIdle = 0,             // no box edited; the sheet caret may stand at the press point
    TextResizing = 1,         // dragging the right (or bottom) edge of the one selected box
    TextMoving = 2,           // dragging the selected boxes
    TextEditing = 3,          // the one selected box is edited in the overlay
    TextEditingPending = 4,   // editing, and the next typed codes start a run of the pending format
    TextBand = 5,             // rubber band, and afterwards the boxes it selected
};

class CWordsLayer final : public BoxHost {
public:
    // The typing buffer's size: a full buffer is flushed before the next code is queued.
    static constexpr int32_t kTypingBufferSize = 32;

    CWordsLayer();
    ~CWordsLayer() override;
    CWordsLayer(const CWordsLayer&) = delete;
    CWordsLayer& operator=(const CWordsLayer&) = delete;

    // ---- What the sheet view calls. Sheet points are in sheet coordinates, client points in
    // the view's client coordinates.
    // Makes the edit overlay (hidden, a child of the view): 0, or -1 when its window failed.
    int CreateOverlay(CSheetView* view);
    // A character typed while the sheet caret is shown or the overlay is visible: 0 queued,
    // -1 when no overlay shows (the code is dropped).
    int OnViewChar(CSheetView* view, int32_t code);
    // Backspace and Delete in the edited box (Delete also deletes band-selected boxes).
    int Backspace();
    int DeleteForward();
    int Cut();
    int Copy();
    int Paste();
    int OnLButtonDown(CSheetView* view, int32_t sx, int32_t sy, int32_t cx, int32_t cy);
    int OnMouseMove(CSheetView* view, int32_t sx, int32_t sy, int32_t cx, int32_t cy);
    int OnLButtonUp(CSheetView* view);
    // 0 taken as the current format, 1 made pending for the caret, -1 refused.
    int SetFormat(WordsFormat format);
    int SetZoom(int32_t percent);
    int EndEditing();
    // Draws the visible boxes onto the frame whose origin is the paint rectangle's top-left
    // corner (or the sheet point `origin` when given); with a part (sheet coordinates) only the
    // pixels inside it are drawn. The number of boxes drawn.
    int DrawVisibleBoxes(DC* frame, uint8_t& stale, const RECT& paintRect, const RECT* part = nullptr,
                         const POINT* origin = nullptr);
    // The bounds, within a part of the sheet, of what DrawVisibleBoxes draws there; empty when
    // it draws nothing there.
    RECT VisibleDrawnIn(uint8_t& stale, const RECT& paintRect, const RECT& part);
    int PaintOverlayBackground(const RECT& backBuffer);
    int DrawRubberBand(CSheetView* view);
    int RecomputeExtent(RECT& out);
    // Takes a saved area as the layer's own, with no edge held.
    void SetTextArea(const RECT& area);
    // Deletes every box (before a text file is loaded into the layer).
    int DeleteAllBoxes();
    // Mode 0 draws each box's bitmap, mode 1 draws each box anew from its runs, onto a surface
    // whose origin is the rectangle's top-left corner: 0, or -1 without boxes.
    int DrawBoxesToGraphics(int mode, gdip::Graphics& graphics, const RECT& rect);
    // Moves the edit overlay back over its box after the view scrolled or the sheet origin moved.
    int PlaceOverlayOverBox();
    // Takes a loaded box into the list of all boxes (the layer owns it from then on).
    int AppendBox(std::unique_ptr<CWordsBase> box);
    // The text file: base path (folder and base name) + ".qtxt". Saving writes every box (0, or
    // -1 with the old file untouched); loading replaces the boxes with the file's (0, or -1 when
    // the version is refused or the file is missing or unsound, the boxes on screen untouched).
    // Both leave the layer unmodified when they succeed.
    int SaveText(const WString& basePath);
    // The text file written whole to its temporary form, for the caller to commit together with
    // the rest of a sheet (the modified flag is the caller's to clear then): 0, or -1.
    int PrepareText(const WString& basePath, AtomicFileWriter& file);
    int LoadText(const WString& basePath, int32_t documentVersion);

    // ---- BoxHost: what the boxes call back
    void ShowOverlayForBox(int type, CWordsBase* box, const RECT& boxRect, gdip::Bitmap* bitmap,
                           const RECT& bitmapRect, bool captureBackground) override;
    void ShowOverlayForEditedBox(int type, CWordsBase* box, const RECT& boxRect, gdip::Bitmap* bitmap,
                                 const RECT& bitmapRect, bool captureBackground) override;
    void SetOverlayCaretPos(int32_t x, int32_t y) override;
    void CreateOverlayCaret(int32_t height, int32_t x, int32_t y) override;
    void InvalidateOverlayRect(const RECT& rect) override;
    void InvalidateLineAndBelow(int32_t lineHeight, int32_t x, int32_t y, int32_t bottom) override;
    void InvalidateColumnAndRight(int32_t columnWidth, int32_t x, int32_t y, int32_t right) override;
    const WordsFormat& CurrentFormat() const override { return currentFormat_; }
    void ReplaceSelectionSnapshot(const gdip::Bitmap* bitmap, int32_t width, int32_t height) override;
    bool BitmapFits(const CWordsBase* box, int32_t width, int32_t height, bool growable) const override;
    void ScrollCaretIntoView(int32_t x, int32_t y, int32_t lineHeight, const RECT& box, int mode) override;
    POINT SheetOrigin() const override;
    void LogicalToDeviceRect(RECT& rect) const override;
    void InvalidateView(const RECT& deviceRect, bool erase) override;
    DC* FrameBufferDC() override;
    RECT BackBufferRect() const override;

    // ---- Typing (TypingThread.cpp). Typed codes wait in the buffer until the typing thread
    // sees a pause of more than 4 ms and posts WM_FLUSH_WORDS to the overlay, whose handler
    // calls FlushChars; so a burst of keys is laid out and rendered once.
    // User-interface thread: queues one UTF-16 code (13 is Return) and starts the typing thread
    // when none runs. Always 0.
    int QueueChar(int32_t code);
    // User-interface thread: inserts the waiting codes into the edited box; -1 when none waited
    // or no overlay shows (the codes are dropped then), else 0. posted: called for the posted
    // WM_FLUSH_WORDS, so the typing thread may post the next one.
    int FlushChars(bool posted = false);
    // The typing thread's routine: wakes every 2 ms until TypingThreadStep says it ends.
    static void TypingThread(CWordsLayer* layer);
    // One wake of the typing thread: posts the flush when codes wait after a pause (or the tick
    // went back), and ends the thread 3000 ms after the last key when nothing waits. 0 goes on,
    // -1 ends (the layer marks the thread ended in the same lock hold).
    int TypingThreadStep();
    // How a typing thread is started: true when it runs. Tests put their own in place: one that
    // starts nothing lets them drive TypingThreadStep by hand, one that fails shows what a failed
    // start does. An empty function restores the real start.
    using TypingThreadStart = std::function<bool(CWordsLayer& layer, std::thread& handle)>;
    void SetTypingThreadStartForTest(TypingThreadStart start);
    int32_t WaitingCodes() const;
    bool TypingThreadRunning() const;

    // ---- State the view, the overlay, the text file and tests read
    int32_t State() const { return state_; }
    // The overlay sets state 3 when it is pressed.
    void SetState(int32_t state) { state_ = state; }
    bool SheetCaretShown() const { return sheetCaretShown_ != 0; }
    bool OverlayVisible() const;
    bool BandActive() const { return bandActive_ != 0; }
    POINT PressPoint() const { return pressPoint_; }
    int32_t PressZone() const { return pressZone_; }
    const WordsFormat& PendingFormat() const { return pendingFormat_; }
    CDlgWorsTrans* Overlay() const { return overlay_.get(); }
    const std::vector<std::unique_ptr<CWordsBase>>& Boxes() const { return boxes_; }
    const std::vector<CWordsBase*>& SelectedBoxes() const { return selected_; }
    const std::vector<CWordsBase*>& VisibleBoxes() const { return visible_; }
    const RECT& LastPaintedRect() const { return lastPainted_; }

    uint8_t Modified = 0;
    // The layer's own area on the sheet, never smaller than (0, 0, 2400, 1600); the view saves it.
    RECT TextArea{0, 0, 2400, 1600};

private:
    // The boxes a paint of paintRect draws, found again when the list is stale or the rectangle moved.
    void RefreshVisible(uint8_t& stale, const RECT& paintRect);
    enum class EditKey { Backspace, Delete, Cut };

    // Where the selected boxes show on the frame: each box with its frame and handle.
    RECT SelectedDrawnArea() const;
    // The one selected box, or null.
    CWordsBase* SoleSelected() const { return selected_.size() == 1 ? selected_.front() : nullptr; }
    // The box the overlay edits: the overlay shows, the state is 3 or 4 and one box is selected.
    CWordsBase* EditedBox() const;
    Window* ViewWindow() const { return view_ ? view_->ViewWindow() : nullptr; }
    // A new box for typing or pasting at the press point, in the format's direction; null for a
    // direction no box is made for.
    std::unique_ptr<CWordsBase> MakeBoxAtPressPoint(const WordsFormat& format);
    void ShowSheetCaret();
    RECT SheetToDeviceRect(const RECT& sheet) const;
    void InvalidateSheetRect(const RECT& sheet, bool erase);
    RECT Band() const;
    void DrawBandOnFrame(const RECT& band);
    // Hands the press over to the overlay: it takes the focus and the capture, and its caret.
    void HandOverToOverlay();

    // Selection.
    void DeselectAll();
    std::vector<CWordsBase*> MakeOnlySelected(CWordsBase* box);
    void InvalidateBoxes(const std::vector<CWordsBase*>& boxes);
    void SelectInBand(const RECT& band);
    int SelectionBounds();

    // Deleting.
    int DeleteInEditedBox(EditKey key);
    void RemoveEmptiedBox(CWordsBase* box);
    int DeleteBandSelected();
    // Takes a box out of the three lists and frees it; the overlay forgets it first.
    void DestroyBox(CWordsBase* box);
    // Typed codes replace a mouse selection: the selection goes first.
    void DeleteMouseSelection(CWordsBase* box);

    // The clipboard forms of a box's runs: 0 when the selection reached the clipboard or the
    // clipboard's content reached the box.
    int CopyFromBox(CWordsBase* box);
    int PasteIntoBox(CWordsBase* box);

    // The text area rules.
    int32_t EdgeFromBoxes(int edge) const;
    void RecomputeNearEdges();
    void EndAreaChange();
    void AreaAfterMove();
    void AreaAfterResize(int32_t right, int32_t bottom);
    void AreaWhileEditing(int type, CWordsBase* box, const RECT& boxRect);
    void ShowOverlay(int type, CWordsBase* box, const RECT& boxRect, const RECT& bitmapRect, bool captureBackground,
                     bool keepShown);

    // Tells the user once when the sheet's bitmap budget refused the edit just made (the flag is
    // cleared before each edit that can grow a box).
    void TellIfBitmapRefused();
    int PasteAtCaret();

    // Typing.
    bool StartTypingThread();
    void StopTypingThread();

    std::vector<std::unique_ptr<CWordsBase>> boxes_;   // every box, in paint order; owned
    std::vector<CWordsBase*> selected_;
    std::vector<CWordsBase*> visible_;                 // the boxes meeting the last painted rectangle
    RECT lastPainted_{};
    POINT pressPoint_{-1, -1};
    POINT dragPoint_{-1, -1};
    int32_t state_ = TextIdle;
    int32_t pressZone_ = 0;
    WordsFormat currentFormat_;
    WordsFormat pendingFormat_;
    CSheetView* view_ = nullptr;
    uint8_t nearEdges_ = 0;   // 1 left, 2 top, 4 right, 8 bottom
    uint8_t mustGrow_ = 0;
    RECT areaAtStart_{0, 0, 2400, 1600};
    RECT selectionBounds_{};
    uint8_t bandActive_ = 0;
    uint8_t sheetCaretShown_ = 0;
    std::unique_ptr<CDlgWorsTrans> overlay_;
    mutable bool bitmapRefused_ = false;   // BitmapFits said no since it was last cleared
    bool tellingRefusal_ = false;          // that message shows (its loop runs posted flushes)

    // Shared with the typing thread, under typingLock_ (except the handle, which only the
    // user-interface thread touches, and the overlay's handle, written before any thread starts).
    mutable CriticalSection typingLock_;
    int32_t typingBuffer_[kTypingBufferSize] = {};
    uint8_t typingCount_ = 0;
    uint32_t lastKeyTick_ = 0;
    uint8_t stopFlag_ = 0;
    bool threadRunning_ = false;   // from the start until the thread's last lock hold
    bool flushPosted_ = false;     // a WM_FLUSH_WORDS waits in the queue
    std::thread typingThread_;
    HWND overlayHandle_ = 0;
    TypingThreadStart threadStart_;
};
