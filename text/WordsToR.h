// The vertical text box: characters run from top to bottom in columns, and each new column is
// added to the right of the last one. The box grows downwards with its text until the text
// reaches its bitmap's height, is fixed from then on and its columns wrap there; it grows to the
// right without limit. Every character stands upright in its slot. In this box a run's spacing
// word is its column width and its line word the advance from one character's top to the next;
// a cell's line-height field holds the width of its column, and the box's current line height
// the current column width. Cells are laid out once and then only where an edit changed them:
// the changed cells fully, the rest incrementally, stopping at the next break when the columns
// to its right did not move and moving their pixels as a block when they did.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "text/WordsBase.h"

class CWordsToR : public CWordsBase {
public:
    static constexpr int32_t kMarginRight = 12;
    static constexpr int32_t kMarginBottom = 16;
    static constexpr int32_t kWidthStep = 200;
    static constexpr int32_t kHeightStep = 400;   // when the bottom edge is dragged
    static constexpr int32_t kNewBitmapHeight = 600;
    static constexpr int32_t kNewBoxHeight = 200;
    // Characters are drawn at sub-pixel positions, so a character's ink may reach one pixel
    // left of its slot: the bitmap is cleared, moved and highlighted in column bands that far
    // to the left.
    static constexpr int32_t kInkLeft = 1;

    // A new box for typing at a press point (sheet coordinates): the caret stands exactly at the
    // point. It shows the overlay over itself and makes no run; the text layer adds one.
    CWordsToR(WordsFormat format, BoxHost* host, int32_t pressX, int32_t pressY);
    // A loaded box; the reader appends its runs and renders them.
    CWordsToR(const BoxDescriptor& descriptor, BoxHost* host);
    ~CWordsToR() override;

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

    // The run list itself (the text file reader appends loaded runs to it).
    std::vector<WordsRun*>& GetRuns() { return runs_; }

    // A format for this box: a horizontal one is turned vertical, with a column width of 1.2
    // times its font height.
    static void MakeVertical(WordsFormat& format);

    // The incremental-layout state, one for all vertical boxes (user-interface thread only),
    // valid from a relayout until the edit that ran it has finished with it.
    struct IncrementalState {
        uint8_t shiftMode = 0;       // the pass has laid out its first break
        int32_t delta = 0;           // how far the columns after that break moved right
        int32_t oldNextColumnX = 0;  // where the column after that break started before
        int32_t breakRun = -1;
        int32_t breakCell = -1;
    };
    static IncrementalState& LayoutState();

    // ---- Layout ----
    // Full pass over cells first..last of a run from the pen and column width, which it updates.
    int LayoutRunPart(int32_t firstCell, POINT& pen, int32_t& columnWidth, int32_t runIndex, bool& grew,
                      int32_t lastCell);
    int LayoutRuns(int32_t firstRun, POINT& pen, int32_t count, int32_t& columnWidth, bool& grew);
    int LayoutAll(POINT& pen, int32_t& columnWidth, bool& grew);
    // Incremental pass from a position to the first break (and only shifting after it); the pen
    // and column width are the caller's copies. The result is in LayoutState().
    int RelayoutFrom(int32_t columnWidth, int32_t runIndex, int32_t penX, int32_t penY, int32_t firstCell,
                     bool& grew);
    // One run of it: 0 when the pass stopped here (the columns to the right did not move), else -1.
    int RelayoutRunPart(int32_t& columnWidth, int32_t runIndex, POINT& pen, int32_t firstCell, bool& grew);
    void RaiseColumnWidth(int32_t runIndex, int32_t cellIndex, int32_t width);
    void EqualizeColumnWidth(int32_t cellIndex, int32_t runIndex, int32_t width);

    // ---- Growth and the bitmap ----
    // The box width the text needs; the current width when the box has no cell.
    int32_t TextBoxWidth() const;
    // 0 changed (changed: the bitmap was made again), -1 unchanged, -2 the wider bitmap could
    // not be had (nothing changed).
    int FitWidthToText(bool& changed);
    // 0 made again, -1 unchanged, -2 refused (nothing changed). The width keeps the content.
    int SetBitmapWidth(int32_t width);
    int SetBitmapHeight(int32_t height);
    void ClearBitmapFrom(int32_t limit, int32_t x, int32_t y, int32_t columnWidth);
    // Ink leans a little out of its column's slot on both sides, where clearing, moving and
    // rendering by slots do not reach. A seam is the band either side of the left edge of the
    // slot at x, from a row down; seams are kept apart, in order.
    void AddSeam(std::vector<RECT>& seams, int32_t x, int32_t top) const;
    // The seams at the edges of what an edit cleared from its point (x, y) with the column
    // width there and rendered again: up to the column at untouchedX (INT32_MAX: to the end).
    std::vector<RECT> ClearedEdges(int32_t x, int32_t y, int32_t columnWidth, int32_t untouchedX) const;
    // Clears the seams and draws into them again every cell whose ink reaches them.
    void RedrawSeams(std::vector<RECT> seams);
    void RedrawSeamsTogether(std::vector<RECT> seams);
    // What became of the pixels of one slot (a column of width w, rows top..bottom) when
    // MoveRelaidPixels moved them: moved by an offset (0, 0: left as they were), cleared and
    // drawn again, or made blank.
    struct SlotPixels {
        enum How : uint8_t { kMoved, kDrawnAgain, kBlank };
        int32_t x, top, bottom;
        How how;
        int32_t dx = 0, dy = 0;
    };
    // The seams where the slots either side of a column edge did not move together (the same
    // way, row for row): only there can ink leaning over the edge be wrong. Slots not given were
    // left as they were. The ink must reach no further than the next slot's middle
    // (2 * InkReach() <= w).
    std::vector<RECT> SeamsBetweenSlots(std::vector<SlotPixels> slots, int32_t w) const;
    // Has the overlay repaint the seam left of a column that an edit cleared from a point.
    void InvalidateSeamLeftOf(POINT p);
    bool InkEndsBefore(const WordCell& cell, int32_t reach, int32_t tallest, int32_t left, int32_t top) const override
    {
        (void)tallest;
        (void)top;   // columns go right: a column wholly left of it ends the walk
        return int64_t(cell.x) + cell.lineHeight + reach <= left;
    }
    // Moves the columns right of the edited one by the incremental delta: 0, or -2 when the
    // bitmap could not be made again (nothing changed).
    int ShiftBitmapRight(int32_t x, int32_t y, int32_t columnWidth, bool& changed);

    // ---- Positions ----
    int32_t ColumnWidthAt(int32_t runIndex, int32_t cellIndex, bool breakFlag) const;
    int32_t ColumnWidthBefore(int32_t runIndex, int32_t cellIndex) const;
    int32_t ColumnWidthAtCell(int32_t runIndex, int32_t cellIndex) const;
    void PointAfterCell(int32_t runIndex, int32_t cellIndex, POINT& point) const;
    int CaretPointAfterCell(int32_t runIndex, int32_t cellIndex, POINT& point) const;
    // The slot after a cell: below it, or the top of the next column after a break or when the
    // cell closed its column (the slot below could not hold another cell of its run). A new
    // column gets the width of the column a break begins, or the cell's run's own.
    void PenAfterCell(int32_t runIndex, int32_t cellIndex, POINT& pen, int32_t& columnWidth) const;
    void PenBefore(int32_t cellIndex, int32_t runIndex, POINT& pen) const;
    int PenAtPosition(int32_t runIndex, int32_t cellIndex, POINT& pen, int32_t& columnWidth) const;
    // Where text typed after the caret cell goes, when the cell carries the after flag.
    int PenForInsert(bool& grew);
    // The cell under a point (box coordinates), caret flags untouched.
    int LocateCell(POINT point, int32_t& runIndex, int32_t& cellIndex) override;
    int PlaceCaret(POINT point);

    // ---- Selection ----
    RECT CellSelectionRect(const WordsRun& run, const WordCell& cell) const override
    {
        return RECT{cell.x - kInkLeft, cell.y, cell.x + cell.lineHeight - kInkLeft, cell.y + run.Format().lineWord};
    }
    RECT SelectionBand(const WordCell& first, const WordCell& last) const override
    {
        return RECT{first.x - kInkLeft, 0, last.x + last.lineHeight - kInkLeft, BoxHeight()};
    }

    int DrawRunToGraphics(WordsRun& run, gdip::Graphics& graphics, const RECT& area) override;

    // ---- Columns left out of date ----
    // An edit of a box wider than what the view shows renders only the columns the view shows
    // and marks the others out of date; they are rendered when they are wanted.
    void RenderStale(bool everything) const override;
    // The columns of the part (the view's frame shows) that are out of date.
    void RenderStaleIn(const RECT& part) const override;
    void KeepPixelsNear(const RECT& area) override;
    RECT MoveHandleRect() const override { return RECT{boxRect_.left, boxRect_.top - 20, boxRect_.left + 20, boxRect_.top}; }

    // ---- The edit update that ends every edit ----
    struct LocalEdit {
        POINT p0{};            // pen and column width where the edit starts
        int32_t w0 = 0;
        // Cells laid out with the full pass, inclusive; fullFirstRun < 0 for none.
        int32_t fullFirstRun = -1, fullFirstCell = 0, fullLastRun = -1, fullLastCell = -1;
        // Where the incremental pass starts; relayRun < 0 when the edit reaches the end.
        int32_t relayRun = -1, relayCell = 0;
        // First changed position: rendering starts here.
        int32_t firstRun = 0, firstCell = 0;
        bool blankAfterPen = false;   // appending: the bitmap after the pen is blank already
        int overlayType = 2;          // 2 insertion, 1 deletion and format changes
        // Handed back.
        POINT pen{};
        int32_t columnWidth = 0;
        bool bitmapRemade = false;
        int32_t repaintRight = 0;
        // The overlay area that changed, when it is known to lie within the start column.
        RECT changed{};
        bool changedKnown = false;
    };
    // Lays out, clears, moves and renders: 0, or -1 when the bitmap could not be had (the caller
    // then takes its edit back).
    int RelayoutForEdit(LocalEdit& edit);
    void FinishEdit(const LocalEdit& edit, bool recreateCaret);
    // When an edit inside the text only moved the cells after it along a grid of equal columns,
    // their rendered pixels are moved instead of drawn again, and only the edit's own cells are
    // drawn: 0, or -1 when that does not apply (nothing changed, the caller renders).
    int MoveRelaidPixels(LocalEdit& edit, int32_t oldBoxWidth);

protected:
    // Where the cells laid out again by the incremental pass stood before it (while an edit
    // tracks them).
    struct CellMove {
        WordCell* cell;
        int32_t runIndex;
        int32_t oldX, oldY;
        uint16_t oldColumnWidth;
    };
    std::vector<CellMove> moves_;
    bool trackMoves_ = false;
    int32_t breakOldY_ = 0;   // where the break that ended the incremental pass stood before

    // Columns of the bitmap (box x, right exclusive) whose pixels may be out of date, in order
    // and apart.
    struct ColumnSpan {
        int32_t left, right;
    };
    mutable std::vector<ColumnSpan> stale_;
    // The area the columns kept last were chosen for (KeepPixelsNear).
    RECT keptNear_{};
    // The columns the view shows (box x); everything when there is no view yet.
    ColumnSpan DrawnColumns() const;
    void MarkStale(int32_t left, int32_t right) const;
    // Renders what is out of date between left and right.
    void RenderStaleColumns(int32_t left, int32_t right) const;
    // Blanks the bitmap between left and right and draws every cell whose ink reaches there.
    void RenderCellsInColumns(int32_t left, int32_t right);
    // The edit update of an edit that moved columns the view may not show: everything from the
    // start column rightwards is marked out of date and only what the view shows is rendered.
    bool DefersColumns(const LocalEdit& edit, int32_t oldBoxWidth) const;
    int RelayoutDeferred(LocalEdit& edit, int32_t oldBoxWidth);
    // Moves the marks from a column on by delta.
    void ShiftStale(int32_t from, int32_t delta) const;
    // Moves the pixels of columns left to right (exclusive) by delta where the view shows their
    // new place, and marks the rest of the new place out of date.
    void MoveColumns(int32_t left, int32_t right, int32_t delta, ColumnSpan drawn);
    // The box and its bitmap to a width: as FitWidthToText.
    int FitWidthTo(int32_t width, bool& changed);

    int32_t TextRight() const { return BoxWidth() - kMarginRight; }
    int32_t TextBottom() const { return BoxHeight() - kMarginBottom; }
    bool InTextArea(POINT p) const;
    // Hh: a cell at y fits in its column when y + its advance is at most this.
    int32_t ColumnLimit() const;
    int32_t ColumnWord(int32_t runIndex) const { return runs_[size_t(runIndex)]->Format().spacing; }
    int32_t Advance(int32_t runIndex) const { return runs_[size_t(runIndex)]->Format().lineWord; }
    void ScrollToCaret();

    void PlaceCell(int32_t runIndex, int32_t cellIndex, bool first, int32_t& columnWidth, POINT& pen, bool& grew);
    void ColumnWidthRule(int32_t runIndex, int32_t cellIndex, int32_t& columnWidth);
    // EqualizeColumnWidth for the column at x, which the cell need not stand in yet.
    void EqualizeColumn(int32_t cellIndex, int32_t runIndex, int32_t width, int32_t x);
    void CloseColumn(int32_t& columnWidth, POINT& pen, int32_t runIndex, bool& grew);

    int ClassifyRun(int32_t runIndex, POINT p) const;
    int FindRunAtPoint(POINT p) const;
    int FindCellInRun(int32_t runIndex, POINT p, bool setFlags);
    int ScanColumn(int32_t runIndex, int32_t middle, POINT p, bool down, bool setFlags);
    int AnswerCell(int32_t runIndex, int32_t cellIndex, POINT p, bool setFlags);
    int PlaceCaretInEmptyBox();
    void AfterCaretMove(int32_t oldRun, POINT oldCaret) override;
    void RenderBeforeEdit() override { RenderIfPending(); }
    // The caret point of the current cell from its flag.
    void CaretPointOfCurrent();

    std::vector<std::unique_ptr<WordCell>> MakeCells(const WordsRun& run, const int32_t* codes, int32_t count,
                                                     bool typedBreaks) const;
    std::vector<std::unique_ptr<WordCell>> MakeCells(const WordsRun& run, const WString& text) const;
    int AppendCodes(const int32_t* codes, int32_t count, bool afterFormat, std::unique_ptr<EditTxn> txn) override;
    int InsertCodesAfterFormatInside(const int32_t* codes, int32_t count, std::unique_ptr<EditTxn> txn) override;
    // The first content of a box without text: layout of every run, a blank bitmap, rendering.
    int FillEmptyBox(EditTxn& txn);

    int BecomeEmpty();
    // The column width of a caret standing after that cell.
    int32_t ColumnWidthAfter(int32_t runIndex, int32_t cellIndex) const;
    int FinishDeletionAtEnd(EditTxn& txn, POINT clearFrom, int32_t clearWidth, bool recreateCaret);
    int FinishDeletionInside(EditTxn& txn, LocalEdit& edit, bool recreateCaret, const POINT* caretAt);
    void SetRestart(LocalEdit& edit, int32_t runIndex, int32_t cellIndex) const;
    int BackspaceAtEnd() override;
    int BackspaceAfterCaretCell() override;
    int BackspaceBeforeCaretCell() override;
    int DeleteCaretCell() override;
    int DeleteCellAfterCaret() override;
};
