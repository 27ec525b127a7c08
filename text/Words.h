// The horizontal text box: characters run left to right in lines that wrap downwards. The box
// widens with its text until the text reaches its bitmap's width, is fixed from then on and
// wraps; it grows downwards without limit. Cells are laid out once and then only where an edit
// changed them: an edit lays out the changed cells fully and the rest incrementally, stopping
// at the next break when the text below did not move and moving the pixels below as a block
// when it did.
#pragma once

#include <algorithm>
#include <cstdint>
#include <future>
#include <memory>
#include <vector>

#include "text/WordsBase.h"

class CWords : public CWordsBase {
public:
    // Margins of the text area, in box coordinates.
    static constexpr int32_t kMarginRight = 12;
    static constexpr int32_t kMarginBottom = 16;
    // Bitmaps grow in these steps.
    static constexpr int32_t kHeightStep = 200;
    static constexpr int32_t kWidthStep = 400;
    static constexpr int32_t kNewBitmapWidth = 800;

    // A new box for typing at a press point (sheet coordinates): the caret stands exactly at the
    // point. It shows the overlay over itself and makes no run; the text layer adds one.
    CWords(WordsFormat format, BoxHost* host, int32_t pressX, int32_t pressY);
    // A loaded box; the reader appends its runs and renders them.
    CWords(const BoxDescriptor& descriptor, BoxHost* host);
    ~CWords() override;

    int PlaceCaretAt(int32_t x, int32_t y, bool sheetPoint) override;
    int InsertString(const WString& text) override;
    int SetString(const WString& text) override;
    int BeginRunWithFormat(WordsFormat format) override;
    int DeleteRange(int32_t firstRun, int32_t firstCell, int32_t lastRun, int32_t lastCell) override;
    int ResetToEmpty(WordsFormat format) override;
    int InsertRuns(std::vector<WordsRun*>& runs) override;
    int SetRuns(std::vector<WordsRun*>& runs) override;
    int SplitRunAtCaret() override;
    int HitZone(int32_t x, int32_t y) override;
    int DragEdge(int zone, int32_t x, int32_t y, BoxHost* view) override;
    int InsertCodesInside(const int32_t* codes, int32_t count) override;
    int ApplyFormatToSelection(WordsFormat format) override;
    void RenderStale(bool everything) const override;

    // The run list itself (the text file reader appends loaded runs to it).
    std::vector<WordsRun*>& GetRuns() { return runs_; }

    // The incremental-layout state, one for all horizontal boxes (user-interface thread only),
    // valid from a relayout until the edit that ran it has finished with it.
    struct IncrementalState {
        uint8_t shiftMode = 0;      // the pass has laid out its first break
        int32_t delta = 0;          // how far the text after that break moved down
        int32_t oldNextLineY = 0;   // where the line after that break started before
        int32_t breakRun = -1;
        int32_t breakCell = -1;
    };
    static IncrementalState& LayoutState();

    // ---- Layout (shared by every edit of the box) ----
    // Full pass over cells first..last of a run from the pen and line height, which it updates.
    int LayoutRunPart(int32_t& lineHeight, POINT& pen, int32_t runIndex, bool& grew, int32_t firstCell,
                      int32_t lastCell);
    int LayoutRuns(int32_t count, int32_t& lineHeight, POINT& pen, int32_t firstRun, bool& grew);
    int LayoutAll(int32_t& lineHeight, POINT& pen, bool& grew);
    // Incremental pass from a position to the first break (and only shifting after it); the pen
    // and line height are the caller's copies. The result is in LayoutState().
    int RelayoutFrom(int32_t lineHeight, int32_t runIndex, int32_t penX, int32_t penY, int32_t firstCell,
                     bool& grew);
    // One run of it: 0 when the pass stopped here (the text below did not move), else -1.
    int RelayoutRunPart(int32_t& lineHeight, int32_t runIndex, POINT& pen, int32_t firstCell, bool& grew);
    // Line-height write-back over the earlier cells of the line at lineY.
    void RaiseLineHeight(int32_t cellIndex, int32_t runIndex, int32_t height, int32_t lineY);
    void EqualizeLineHeight(int32_t cellIndex, int32_t runIndex, int32_t height, int32_t lineY);

    // ---- Growth and the bitmap ----
    // The box height the text needs; the current height when the box has no cell.
    int32_t TextBoxHeight() const;
    // 0 when the height changed (changed: the bitmap was made again), -1 when it is unchanged,
    // -2 when the bigger bitmap could not be had (nothing changed).
    int FitHeightToText(bool& changed);
    // 0 made again, -1 unchanged, -2 refused (nothing changed).
    int SetBitmapHeight(int32_t height);
    int SetBitmapWidth(int32_t width);
    void ClearBitmapFrom(int32_t limit, int32_t x, int32_t y, int32_t lineHeight);
    // How far down a clearing "to the bottom" of a box of that height goes.
    int32_t ClearLimit(int32_t boxHeight) const;
    // Moves the pixels below the edited line by the incremental delta: 0, or -2 when the bitmap
    // could not be made again (nothing changed).
    int ShiftBitmapBelow(int32_t x, int32_t y, int32_t lineHeight, bool& changed);

    // ---- Positions ----
    int32_t LineHeightAt(int32_t cellIndex, int32_t runIndex) const;
    int32_t LineHeightBefore(int32_t runIndex, int32_t cellIndex) const;
    int CaretPointOfCell(const WordCell* cell, POINT& point, const WordsRun* run) const;
    void PointAfterCell(int32_t cellIndex, int32_t runIndex, POINT& point) const;
    int PenAtPosition(int32_t runIndex, int32_t cellIndex, POINT& pen, int32_t& lineHeight) const;
    // The cell under a point (box coordinates), caret flags untouched.
    int LocateCell(POINT point, int32_t& runIndex, int32_t& cellIndex) override;
    // Caret from a point in box coordinates.
    int PlaceCaret(POINT point);

    // ---- Selection ----
    RECT CellSelectionRect(const WordsRun& run, const WordCell& cell) const override
    {
        return RECT{cell.x, cell.y, cell.x + cell.width + run.Format().spacing, cell.y + cell.lineHeight};
    }
    RECT SelectionBand(const WordCell& first, const WordCell& last) const override
    {
        return RECT{0, first.y, BoxWidth(), last.y + last.lineHeight};
    }

    int DrawRunToGraphics(WordsRun& run, gdip::Graphics& graphics, const RECT& area) override;
    RECT MoveHandleRect() const override { return RECT{boxRect_.left - 20, boxRect_.top, boxRect_.left, boxRect_.top + 20}; }

    // ---- The local edit update that ends every edit ----
    struct LocalEdit {
        POINT p0{};          // pen and line height at the edit point before the edit
        int32_t h0 = 0;
        // Cells laid out again with the full pass, inclusive; fullFirstRun < 0 for none.
        int32_t fullFirstRun = -1, fullFirstCell = 0, fullLastRun = -1, fullLastCell = -1;
        // Where the incremental pass starts; relayRun < 0 when the edit reaches the end.
        int32_t relayRun = -1, relayCell = 0;
        // First changed position: rendering starts here.
        int32_t firstRun = 0, firstCell = 0;
        bool blankAfterPen = false;   // appending: the bitmap after the pen is blank already
        // How high the edited line stands left of p0, as it is laid out: what is cleared from p0
        // to the right before the full width below is (set by RelayoutForEdit).
        int32_t lineClear = 0;
        int overlayType = 2;          // 2 insertion, 1 deletion and format changes
        // Handed back.
        POINT pen{};
        int32_t lineHeight = 0;
        bool bitmapRemade = false;
        int32_t repaintBottom = 0;
    };
    // Lays out, clears, moves and renders (steps that can fail come first): 0, or -1 when the
    // bitmap could not be had; the caller then takes its edit back.
    int RelayoutForEdit(LocalEdit& edit);
    // ---- Rendering bounded by what the view shows ----
    // Rows of the bitmap (box coordinates, end excluded).
    struct RowSpan {
        int32_t top, bottom;
    };
    // The rows the view shows: its back buffer's rectangle over the box (every row without a
    // view).
    RowSpan DrawnRows() const;
    // Marks rows out of date: they are rendered when first drawn or copied.
    void MarkStale(int32_t top, int32_t bottom) const;
    // Moves the marks from a row on with the pixels the edit moved; drops rows past the bitmap.
    void ShiftStale(int32_t from, int32_t delta);
    void ClampStale(int32_t rows);
    // Clears and renders the out-of-date rows between top and bottom.
    void RenderStaleRows(int32_t top, int32_t bottom) const override;
    void KeepPixelsNear(const RECT& area) override;
    bool RendersRowsOnDemand() const override { return true; }
    bool LeaveLoadedRowsStale() override;
    // Renders the cells of a range that reach rows top..bottom, clipped to those rows (the rows
    // were cleared, or hold what lies left of the range on its first line).
    void RenderCellsInRows(int32_t firstRun, int32_t firstCell, int32_t lastRun, int32_t lastCell, int32_t top,
                           int32_t bottom);
    // The first cell in text order that reaches down to a row or stands below it.
    bool FirstCellReaching(int32_t row, int32_t& runIndex, int32_t& cellIndex) const;
    // Renders the changed range: at once where the view shows it, the rest marked out of date.
    void RenderChanged(const LocalEdit& edit, int32_t lastRun, int32_t lastCell, int32_t bottom, RowSpan drawn);
    // Clears from p0 with the line's height and the full width below down to a limit, where drawn.
    void ClearChanged(const LocalEdit& edit, int32_t limit, RowSpan drawn);
    // Clears rows top..bottom of a line from x (and the ink that reaches left of it), drawing
    // again what the cells before the position (run, cell) put there.
    void ClearLineFrom(int32_t runIndex, int32_t cellIndex, int32_t x, int32_t top, int32_t bottom);
    // Has the overlay repaint the ink that an edit's clearing restored left of a point.
    void InvalidateInkLeftOf(POINT p, int32_t lineHeight);
    // Everything again: the bitmap cleared, the rows the view shows rendered, the rest marked.
    void RenderEverything();

    // The height of the line at p0 as it is laid out, from the cells before a position on it;
    // fallback when no cell stands before the position on that line.
    int32_t LaidOutLineHeight(int32_t runIndex, int32_t cellIndex, POINT p0, int32_t fallback) const;
    // Shows the overlay again when the box changed size, repaints it and moves its caret.
    void FinishEdit(const LocalEdit& edit, bool recreateCaret);

protected:
    int32_t TextRight() const { return BoxWidth() - kMarginRight; }
    int32_t TextBottom() const { return BoxHeight() - kMarginBottom; }
    bool InTextArea(POINT p) const;
    int32_t WrapEdge() const;
    int32_t Spacing(int32_t runIndex) const { return runs_[size_t(runIndex)]->Format().spacing; }
    int32_t LineWord(int32_t runIndex) const { return runs_[size_t(runIndex)]->Format().lineWord; }

    void PlaceCell(int32_t runIndex, int32_t cellIndex, bool first, int32_t& lineHeight, POINT& pen, bool& grew);
    void LineHeightRule(int32_t runIndex, int32_t cellIndex, int32_t& lineHeight, int32_t lineY);

    int ClassifyRun(int32_t runIndex, POINT p) const;
    int FindRunAtPoint(POINT p) const;
    int FindCellInRun(int32_t runIndex, POINT p, bool setFlags);
    int SnapToLineEdge(int32_t runIndex, int32_t middle, POINT p, bool right, bool setFlags);
    int AnswerCell(int32_t runIndex, int32_t cellIndex, POINT p, bool setFlags);
    int PlaceCaretInEmptyBox();
    void AfterCaretMove(int32_t oldRun, POINT oldCaret) override;

    // Cells for codes (line feeds and values outside one UTF-16 unit are skipped); typed breaks
    // take the current line height.
    std::vector<std::unique_ptr<WordCell>> MakeCells(const WordsRun& run, const int32_t* codes, int32_t count,
                                                     bool typedBreaks) const;
    std::vector<std::unique_ptr<WordCell>> MakeCells(const WordsRun& run, const WString& text) const;
    // Puts new cells into the current run at the caret (after its cell when after, else before
    // it), moves the caret with them, and returns the edit that lays them out; relayFollowing
    // also lays out again from the cell after the new ones.
    LocalEdit PutCellsAtCaret(EditTxn& txn, std::vector<std::unique_ptr<WordCell>>& cells, bool after,
                              bool relayFollowing);
    // A tail run carrying the cells of the current run from an index on, inserted after it.
    void SplitCurrentRunAt(EditTxn& txn, int32_t fromCell);

    // ---- Deleting, and moving a selection into a run of its own ----
    // The box after its last cell went: no run, caret and pen (10, 8), state 0, unfixed. Result 1.
    int BecomeEmpty();
    // The height of the line that a caret after that cell stands on: after a break it is the
    // next line, which layout starts with the break's run's line word.
    int32_t LineHeightAfter(int32_t runIndex, int32_t cellIndex) const;
    // Ends a deletion that left the caret after the last cell: nothing is rendered, the freed
    // pixels are cleared from a point and the box fits its text. 0, or -1 (taken back) when the
    // smaller bitmap cannot be had.
    int FinishDeletionAtEnd(EditTxn& txn, POINT clearFrom, int32_t clearLineHeight, bool recreateCaret, bool scroll);
    // Ends a deletion inside the text with the local edit update from the restart position; the
    // caret point comes from the current cell's flag, or is caretAt when given. 0 or -1 (taken back).
    int FinishDeletionInside(EditTxn& txn, LocalEdit& edit, bool recreateCaret, const POINT* caretAt);
    // Where layout restarts after a deletion: the first cell from (runIndex, cellIndex) on, or
    // none when the text ends before it.
    void SetRestart(LocalEdit& edit, int32_t runIndex, int32_t cellIndex) const;
    int BackspaceAtEnd() override;
    int BackspaceAfterCaretCell() override;
    int BackspaceBeforeCaretCell() override;
    int DeleteCaretCell() override;
    int DeleteCellAfterCaret() override;

    // Adds rows to a growable bitmap of the rectangle's width: false when it is none or the
    // rows cannot be had.
    bool GrowBitmapInPlace(int32_t rows);
    // Frees a bitmap that an edit replaced (a large one on the helper thread).
    void RetireBitmap(std::unique_ptr<gdip::Bitmap> bitmap);

    int AppendCodes(const int32_t* codes, int32_t count, bool afterFormat, std::unique_ptr<EditTxn> pending) override;
    int InsertCodesAfterFormatInside(const int32_t* codes, int32_t count, std::unique_ptr<EditTxn> txn) override;

    // Rows of the bitmap whose pixels are out of date, sorted and apart. Rendering them is
    // filling a cache: it changes no content, so the const paths that hand the bitmap out may.
    mutable std::vector<RowSpan> stale_;
    // A replaced bitmap being freed (the helper thread touches nothing but that bitmap; a box
    // that goes waits for it).
    std::future<void> retired_;
};
