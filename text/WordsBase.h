// The text box interface the text layer, the edit overlay and the text file drive, and what both
// box kinds share: the run list, the caret and selection, the box bitmap the runs are rendered
// into once, and drawing that bitmap onto the sheet.
#pragma once

#include <climits>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/TextRecords.h"
#include "platform/Gdi.h"
#include "platform/Graphics.h"
#include "platform/Text.h"
#include "platform/Types.h"
#include "text/BoxDescriptor.h"
#include "text/BoxHost.h"

// Where the caret of a box stands, and so what typed codes do (appended in 0, 2 and 5, inserted
// at the caret in 1, 3 and 4, refused in 6).
enum CaretState : int32_t {
    kCaretEmpty = 0,          // a new box without a cell; caret at the start of the text area
    kCaretInside = 1,         // inside the text, after typing or a key move
    kCaretAtEnd = 2,          // after the last cell, after typing or a key move
    kCaretAtStart = 3,        // before the first cell
    kCaretInsideClick = 4,    // inside the text, after a click
    kCaretAtEndClick = 5,     // after the last cell, after a click
    kCaretNone = 6,           // no caret
};

// Box kinds.
constexpr int32_t kBoxKindHorizontal = 0;
constexpr int32_t kBoxKindVertical = 1;

// Hit zones.
constexpr int kZoneNone = 0;
constexpr int kZoneRightEdge = 4;
constexpr int kZoneBottomEdge = 6;
constexpr int kZoneMoveHandle = 10;
constexpr int kZoneInside = 11;

// The selection highlight, filled over a cell's step and line height.
constexpr ARGB kSelectionColour = 0x6494B6E1;
// Where nothing is drawn the box bitmap is fully transparent. The bitmap keeps its colours
// premultiplied by alpha, the fast form to draw text on and to compose, so the blank pixel is
// transparent black; it composes exactly as a transparent white would.
constexpr ARGB kBlankPixel = 0x00000000;

// 0 when two formats agree in everything but lfHeight and the reserved fields, else -1.
int CompareFormats(const WordsFormat& a, const WordsFormat& b);

// A value stored in a 16-bit cell field, clamped so a negative or huge one cannot wrap.
inline uint16_t ToU16(int32_t v) { return uint16_t(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v); }
// Sheet arithmetic in 64 bits brought back into the 32-bit range.
inline int32_t Saturate(int64_t v) { return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); }

// The out-of-date parts of a box's bitmap along the axis its lines follow (rows of a horizontal
// box, columns of a vertical one): spans [lo, hi) in order, none meeting or touching another.
// Lo and Hi name the span type's two ends.
template <auto Lo, auto Hi, typename Span>
void MarkStaleSpan(std::vector<Span>& spans, int32_t lo, int32_t hi, int32_t extent)
{
    lo = std::max(lo, int32_t(0));
    hi = std::min(hi, extent);
    if (lo >= hi) return;
    // Merged with the marks it meets or touches.
    auto it = spans.begin();
    while (it != spans.end() && (*it).*Hi < lo) ++it;
    auto last = it;
    while (last != spans.end() && (*last).*Lo <= hi) {
        lo = std::min(lo, (*last).*Lo);
        hi = std::max(hi, (*last).*Hi);
        ++last;
    }
    it = spans.erase(it, last);
    Span merged{};
    merged.*Lo = lo;
    merged.*Hi = hi;
    spans.insert(it, merged);
}

// The marks after the lines from `from` on moved by delta: those parts move with them.
template <auto Lo, auto Hi, typename Span>
void ShiftStaleSpans(std::vector<Span>& spans, int32_t from, int32_t delta, int32_t extent)
{
    if (spans.empty() || delta == 0) return;
    std::vector<Span> old;
    old.swap(spans);
    auto moved = [delta](int32_t v) { return Saturate(int64_t(v) + delta); };
    for (const Span& span : old) {
        if (span.*Hi <= from) {
            MarkStaleSpan<Lo, Hi>(spans, span.*Lo, span.*Hi, extent);
        } else if (span.*Lo >= from) {
            MarkStaleSpan<Lo, Hi>(spans, moved(span.*Lo), moved(span.*Hi), extent);
        } else {
            MarkStaleSpan<Lo, Hi>(spans, span.*Lo, from, extent);
            MarkStaleSpan<Lo, Hi>(spans, moved(from), moved(span.*Hi), extent);
        }
    }
}

class CWordsBase {
public:
    // Where the text area of either box kind begins, in box coordinates.
    static constexpr int32_t kMarginLeft = 10;
    static constexpr int32_t kMarginTop = 8;

    virtual ~CWordsBase();
    CWordsBase(const CWordsBase&) = delete;
    CWordsBase& operator=(const CWordsBase&) = delete;

    // ---- The operations every box implements, in table order. Results: 0 done, -1 nothing
    // done; deleting operations return 1 when the box has become empty. ----
    virtual BoxDescriptor& GetDescriptor(BoxDescriptor& descriptor);
    // Point in sheet coordinates when sheetPoint is set, else in box coordinates.
    virtual int PlaceCaretAt(int32_t x, int32_t y, bool sheetPoint) = 0;
    virtual int ExtendSelectionTo(BoxOverlay* overlay, int32_t x, int32_t y);
    virtual int ClearSelection(BoxOverlay* overlay);
    virtual int InsertString(const WString& text) = 0;
    virtual int SetString(const WString& text) = 0;
    virtual int BeginRunWithFormat(WordsFormat format) = 0;
    virtual int Backspace();
    virtual int DeleteForward();
    virtual int DeleteRange(int32_t firstRun, int32_t firstCell, int32_t lastRun, int32_t lastCell) = 0;
    virtual int ResetToEmpty(WordsFormat format) = 0;
    // The given runs are copied; the caller keeps and frees them.
    virtual int InsertRuns(std::vector<WordsRun*>& runs) = 0;
    virtual int SetRuns(std::vector<WordsRun*>& runs) = 0;
    virtual int SplitRunAtCaret() = 0;
    // Sheet coordinates.
    virtual int HitZone(int32_t x, int32_t y) = 0;
    virtual int DragEdge(int zone, int32_t x, int32_t y, BoxHost* view) = 0;
    virtual MemoryDC& GetMemDC();
    virtual int CaretLeft(BoxOverlay* overlay, bool collapse);
    virtual int CaretRight(BoxOverlay* overlay, bool collapse);
    // Draws the box anew from its runs onto a surface whose origin is the area's top-left corner.
    virtual int DrawToGraphics(int32_t left, int32_t top, int32_t right, int32_t bottom,
                               gdip::Graphics& graphics);
    // UTF-16 codes (13 is a break); the count is taken as 8 bits.
    virtual int InsertCodes(const int32_t* codes, int32_t count);
    virtual int InsertCodesInside(const int32_t* codes, int32_t count) = 0;
    virtual int InsertCodesAfterFormat(const int32_t* codes, int32_t count);
    virtual int ApplyFormatToSelection(WordsFormat format) = 0;
    virtual int DrawMoveHandle();
    // A box may leave parts of its bitmap that the view does not show out of date after an edit;
    // this renders them: the parts the view shows, or everything (before the bitmap is copied).
    virtual void RenderStale(bool everything) const { (void)everything; }
    // Renders what is out of date in the bitmap's rows top to bottom (a box that defers none
    // has nothing to do).
    virtual void RenderStaleRows(int32_t top, int32_t bottom) const
    {
        (void)top;
        (void)bottom;
    }
    // Renders what is out of date in a part of the bitmap (box coordinates): by default all of
    // the part's rows.
    virtual void RenderStaleIn(const RECT& part) const { RenderStaleRows(part.top, part.bottom); }
    // Lets the bitmap give back the memory of pixels far from a sheet area (what the view holds),
    // rendering them again when they are next wanted; a box that defers nothing keeps them.
    virtual void KeepPixelsNear(const RECT& area) { (void)area; }

    // ---- Shared operations ----
    // Appends a new run of that format (start point in sheet coordinates) and makes it current.
    int AddRun(WordsFormat format, int32_t startX, int32_t startY);
    // Frees every cell and run and the bitmap; rectangles, caret and selection stay.
    void ClearContent();
    // The bitmap's box-sized top-left part at (box left - originX, box top - originY).
    int DrawBitmap(gdip::Graphics& graphics, int32_t originX, int32_t originY);
    // The same for a surface whose other parts no one reads (the view's frame): only the part it
    // shows is brought up to date first.
    int DrawBitmapSeen(gdip::Graphics& graphics, int32_t originX, int32_t originY);
    // The bitmap drawn as it stands.
    int DrawBitmapAsItIs(gdip::Graphics& graphics, int32_t originX, int32_t originY);
    int DrawFrameAndHandle(gdip::Graphics& graphics, bool noFrame, int32_t originX, int32_t originY);
    int ShowInOverlay();
    int InvalidateBox();
    int InvalidateHandle();
    int MoveBy(int32_t dx, int32_t dy);
    // Rendering cells into the bitmap (nothing is cleared first).
    int RenderFrom(int32_t cellIndex, int32_t runIndex);
    int RenderRunCells(int32_t runIndex, int32_t firstCell);
    int RenderRunRange(int32_t firstRun, int32_t firstCell, int32_t lastRun, int32_t lastCell);
    // Signed number of cells from position A to position B.
    int32_t CountBetween(int32_t runA, int32_t cellA, int32_t runB, int32_t cellB) const;
    // Sets or clears the highlight of the cells between two positions (both included), painting
    // each on the overlay, or, when quiet, the band they cover once.
    void MarkSelection(BoxOverlay* overlay, int32_t firstRun, int32_t firstCell, int32_t lastRun, int32_t lastCell,
                       bool mark, bool quiet);
    // Fills the highlight over the cells from the start of firstRun to (lastRun, lastCell) in the bitmap.
    void PaintSelection(int32_t firstRun, int32_t lastRun, int32_t lastCell);
    // Deletes the selected cells through DeleteRange; -1 without a selection.
    int DeleteSelection();
    // Writes each run's cell count into its record, before the records are written out.
    void StoreRunCounts();
    // A loaded box takes the runs read for it (the list is emptied); nothing is laid out again.
    void TakeLoadedRuns(std::vector<WordsRun*>& runs);

    // ---- The clipboard (WordsClipboard.cpp)
    // Puts the selection on the clipboard as formatted runs and as plain text: 0, or -1 when the
    // box has no selection or the clipboard did not take it.
    int CopySelection();
    // Writes the runs and cells from one position to another (both included) as a clipboard
    // stream, and appends their characters to text (a break as CR LF). 0.
    int WriteRunStream(std::string& stream, WString& text, int32_t firstRun, int32_t firstCell, int32_t lastRun,
                       int32_t lastCell);
    // Inserts what the clipboard holds at the caret, or makes it the whole content of a box still
    // empty: 0 when something was inserted, -1 otherwise.
    int Paste();
    // Appends the runs of a clipboard stream to a list the caller owns: 0, or -1 (nothing
    // appended) for a damaged stream.
    static int ReadRunStream(const std::string& stream, std::vector<WordsRun*>& runs);

    // ---- What the text layer, the overlay and the text file read ----
    int32_t Kind() const { return kind_; }
    int32_t GetCaretState() const { return caretState_; }
    void SetCaretState(int32_t state) { caretState_ = state; }
    bool IsSelected() const { return selected_ != 0; }
    void SetSelected(bool selected) { selected_ = selected ? 1 : 0; }
    POINT CaretPoint() const { return caret_; }
    POINT Pen() const { return pen_; }
    int32_t LineHeight() const { return lineHeight_; }
    bool IsFixed() const { return fixed_ != 0; }
    const RECT& BoxRect() const { return boxRect_; }
    const RECT& BitmapRect() const { return bitmapRect_; }
    const RECT& PrevBoxRect() const { return prevBoxRect_; }
    int32_t BoxWidth() const { return boxRect_.right - boxRect_.left; }
    int32_t BoxHeight() const { return boxRect_.bottom - boxRect_.top; }
    // The box bitmap, with every part of it that the view shows rendered.
    gdip::Bitmap* Bitmap() const
    {
        RenderIfPending();
        RenderStale(false);
        return bitmap_.get();
    }
    const std::vector<WordsRun*>& Runs() const { return runs_; }
    WordsRun* CurrentRun() const { return curRun_; }
    WordCell* CurrentCell() const { return curCell_; }
    int32_t CurrentRunIndex() const { return curRunIndex_; }
    int32_t CurrentCellIndex() const { return curCellIndex_; }
    int32_t SelectionRunIndex() const { return selRunIndex_; }
    int32_t SelectionCellIndex() const { return selCellIndex_; }
    int32_t SelectionCount() const { return selCount_; }
    bool HasSelection() const { return selRunIndex_ >= 0 && selCellIndex_ >= 0; }
    BoxHost* Host() const { return host_; }

    // The limits of box bitmaps, the same for a box that grows and for a box read from the text
    // file, so that whatever a box reached is read back. A bigger bitmap counts as an allocation
    // that failed (on a system that overcommits memory, a huge allocation rarely fails; touching
    // it would): the edit that needed it is refused. One bitmap holds at most kMaxBitmapSide
    // pixels a side and kMaxBitmapBytes in all, and the bitmaps of all boxes of a sheet keep to
    // the budgets of SheetBitmapBytes together.
    static constexpr int32_t kMaxBitmapSide = 1 << 20;
    static constexpr int64_t kMaxBitmapBytes = int64_t(1) << 30;
    // From this size a box bitmap is growable (rows added without copying, rows given back);
    // tests may set another size (0 puts back this one).
    static constexpr int64_t kGrowableFromBytes = int64_t(4) << 20;
    static void SetGrowableFromForTest(int64_t bytes);
    static constexpr int64_t kMaxSheetBitmapBytes = int64_t(256) << 20;
    // A growable bitmap of a box that renders only the rows near the view holds memory for those
    // rows alone: its full size counts against kMaxSheetGrowableBytes, and a band of
    // kResidentBitmapRows rows (the view's and the rows kept above and below it) counts against
    // kMaxSheetBitmapBytes with the bitmaps that are held whole.
    static constexpr int64_t kMaxSheetGrowableBytes = int64_t(8) << 30;
    static constexpr int32_t kResidentBitmapRows = 2048;
    // Lets a test use smaller limits for one bitmap and for a sheet; 0 restores the normal ones.
    static void SetBitmapLimitForTest(int64_t bytes);
    static void SetSheetBitmapLimitForTest(int64_t bytes);
    static void SetSheetGrowableLimitForTest(int64_t bytes);
    static int64_t SheetBitmapLimit();
    // What the bitmaps of a sheet take from its two budgets.
    struct SheetBitmapBytes {
        int64_t whole = 0;      // memory held, or to be held, in full
        int64_t growable = 0;   // full size of the bitmaps that hold only the rows near the view
        // Counts a bitmap of that size; growable when it is (or will be made) growable, and
        // rowsOnDemand when its box renders only the rows the view wants.
        void Add(int32_t width, int32_t height, bool growable, bool rowsOnDemand);
        bool WithinLimits() const;
    };
    // True when a bitmap of that many bytes is made growable.
    static bool MadeGrowable(int64_t bytes);
    // Counts the box's bitmap, as it is held or will be made (see BitmapBytesHeld).
    void CountBitmapHeld(SheetBitmapBytes& sum) const;
    // True when the box renders only the rows of its bitmap near the view and gives the others
    // back (see KeepPixelsNear).
    virtual bool RendersRowsOnDemand() const { return false; }
    // A loaded box's first render: a box that renders rows on demand may leave its growable
    // bitmap all out of date instead (true then), so that opening a file renders only what shows.
    virtual bool LeaveLoadedRowsStale() { return false; }
    // True when a bitmap of that size is within the limits of one bitmap.
    static bool BitmapSizeAllowed(int32_t width, int32_t height);
    // The bytes the box's bitmap takes or will take when made: its bitmap rectangle's, or its
    // allocation's when that is larger.
    int64_t BitmapBytesHeld() const;

protected:
    CWordsBase(int32_t kind, BoxHost* host);

    // ---- Caret moves by keys and the selection, the same in text order for both kinds; the
    // geometry is the box's own ----
    // The highlight of one cell, and the band a run of highlighted cells covers (box coordinates).
    virtual RECT CellSelectionRect(const WordsRun& run, const WordCell& cell) const = 0;
    virtual RECT SelectionBand(const WordCell& first, const WordCell& last) const = 0;
    // The caret point, pen and line height after a key move from that run and point, and the
    // overlay caret.
    virtual void AfterCaretMove(int32_t oldRun, POINT oldCaret) = 0;
    // The cell under a point (box coordinates), caret flags untouched: 0, or -1 for none.
    virtual int LocateCell(POINT point, int32_t& runIndex, int32_t& cellIndex) = 0;
    // Draws one run anew (sheet coordinates, clipped to the area): -1 once the runs lie past it.
    virtual int DrawRunToGraphics(WordsRun& run, gdip::Graphics& graphics, const RECT& area) = 0;
    // The move handle's square beside the box, in sheet coordinates.
    virtual RECT MoveHandleRect() const = 0;
    int MoveLeftFromAfter();
    // Ends a selection with the caret at its start (left) or its end.
    int CollapseSelection(BoxOverlay* overlay, bool left);
    int CollapseSelectionLeft(BoxOverlay* overlay) { return CollapseSelection(overlay, true); }
    int CollapseSelectionRight(BoxOverlay* overlay) { return CollapseSelection(overlay, false); }

    // ---- The run list, the same for both box kinds ----
    // Room for n elements before a change that must not fail halfway; the room grows
    // geometrically, so that appending one at a time stays amortised constant.
    template <class Vector>
    static void ReserveAhead(Vector& v, size_t n)
    {
        if (v.capacity() < n) v.reserve(std::max(n, v.capacity() + v.capacity() / 2));
    }
    WordCell* CellAt(int32_t runIndex, int32_t cellIndex) const { return runs_[size_t(runIndex)]->cells[size_t(cellIndex)]; }
    // Positions in text order, skipping runs without cells: false when there is none.
    bool LastCell(int32_t& runIndex, int32_t& cellIndex) const;
    bool PrevPosition(int32_t& runIndex, int32_t& cellIndex) const;
    bool NextPosition(int32_t& runIndex, int32_t& cellIndex) const;
    // The position itself when it names a cell, else the first cell after it.
    bool FirstCellFrom(int32_t& runIndex, int32_t& cellIndex) const;
    void SetCurrent(int32_t runIndex, int32_t cellIndex);

    // An undo record of one editing operation. Everything an edit changes in the run list, the
    // cells and the box's own fields is recorded as it happens, so that an edit that cannot be
    // finished (its bitmap could not be had) is taken back exactly and the box is left as it was.
    // The bitmap is replaced only at the last step that can fail, so it needs no record.
    class EditTxn {
    public:
        explicit EditTxn(CWordsBase& box);
        ~EditTxn();   // takes the edit back unless it was committed
        EditTxn(const EditTxn&) = delete;
        EditTxn& operator=(const EditTxn&) = delete;

        void Commit();
        void Rollback();
        // Records, each made right after the change it describes.
        void CellsInserted(WordsRun* run, int32_t index, int32_t count);   // new cells, freed on rollback
        void RunInserted(int32_t index);              // a new run; its cells are recorded on their own
        void RunWithCellsInserted(int32_t index);     // a new run with new cells of its own
        void RunRemoved(int32_t index, WordsRun* run);   // taken out of the list; freed on commit
        void CellsSplitOff(WordsRun* from, WordsRun* to);   // to's cells came off the end of from
        // Made before the change.
        void FlagsChanging(WordCell* cell);
        void GeometryChanging(WordCell* cell);
        // Cells index..index + count - 1 about to be taken out of a run: put back on rollback,
        // freed on commit.
        void CellsRemoving(WordsRun* run, int32_t index, int32_t count);
        // While attached, the box's layout records every geometry change here.
        void Attach() { box_.txn_ = this; }
        void Detach() { if (box_.txn_ == this) box_.txn_ = nullptr; }

    private:
        enum class Step { CellsInserted, RunInserted, RunWithCellsInserted, RunRemoved, CellsSplitOff, CellsRemoved };
        struct Change {
            Step step;
            WordsRun* run;
            WordsRun* other;
            WordCell* cell;
            int32_t index;
            int32_t count;
        };
        struct Geometry {
            WordCell* cell;
            int32_t x, y;
            uint16_t width, height, lineHeight, flags;
        };
        CWordsBase& box_;
        bool open_ = true;
        std::vector<Change> changes_;
        std::vector<Geometry> geometry_;
        std::vector<Geometry> flags_;
        std::vector<std::vector<WordCell*>> removed_;   // the cells of each CellsRemoved, in order
        // The box's own fields as they were.
        int32_t caretState_, curRunIndex_, curCellIndex_, selRunIndex_, selCellIndex_, selCount_;
        WordsRun* curRun_;
        WordCell* curCell_;
        POINT caret_, pen_;
        RECT prevBoxRect_, boxRect_, bitmapRect_;
        int32_t lineHeight_;
        uint8_t fixed_;
    };

    // An edit that a preparing operation began and the operation that completes it goes on with
    // (a run begun with a format and the codes typed into it; a split at the caret and the runs
    // pasted into it), so that the pair is taken back together.
    enum PendingKind { kPendingNone = 0, kPendingBegunRun = 1, kPendingSplit = 2 };
    // Ends a pending edit that no completing operation took over (it stays as it is).
    void SettlePending();
    // Hands over the pending edit of that kind, or null.
    std::unique_ptr<EditTxn> TakePending(PendingKind kind);
    void KeepPending(std::unique_ptr<EditTxn> txn, PendingKind kind);

    // ---- The steps of typing and deleting at the caret, laid out by the box's own axis ----
    // Run first by Backspace, DeleteForward and InsertCodes: a box that draws a loaded box in
    // full before its first edit does it here.
    virtual void RenderBeforeEdit() {}
    virtual int AppendCodes(const int32_t* codes, int32_t count, bool afterFormat, std::unique_ptr<EditTxn> txn) = 0;
    virtual int InsertCodesAfterFormatInside(const int32_t* codes, int32_t count, std::unique_ptr<EditTxn> txn) = 0;
    virtual int BackspaceAtEnd() = 0;
    virtual int BackspaceAfterCaretCell() = 0;
    virtual int BackspaceBeforeCaretCell() = 0;
    virtual int DeleteCaretCell() = 0;
    virtual int DeleteCellAfterCaret() = 0;

    // Records a cell's geometry before layout changes it (when an edit is being recorded).
    void Touch(WordCell* cell)
    {
        if (txn_) txn_->GeometryChanging(cell);
    }
    // Changes a cell's caret and highlight flags, recorded when an edit is being recorded.
    void SetCellFlags(WordCell* cell, uint16_t flags);
    void ClearCaretFlags(WordCell* cell);

    // Changes to the run list, each recorded in the edit.
    // New cells into a run at an index.
    void InsertNewCells(EditTxn& txn, WordsRun* run, int32_t index, std::vector<std::unique_ptr<WordCell>>& cells);
    void InsertNewRun(EditTxn& txn, int32_t index, std::unique_ptr<WordsRun> run);
    // A tail run carrying the cells of a run from an index on, inserted after it.
    void SplitRunAt(EditTxn& txn, int32_t runIndex, int32_t fromCell);
    // A box made by typing keeps one empty run until its first text arrives; pasted content
    // replaces it.
    bool DropLoneEmptyRun(EditTxn& txn);
    // Copies of the given runs (record and cells as they are) inserted at an index; empty runs
    // are left out. The number inserted.
    int CopyRunsIn(EditTxn& txn, std::vector<WordsRun*>& runs, int32_t at);
    // Takes a run out of the list; it is freed with its cells when the edit is committed.
    void RemoveRun(EditTxn& txn, int32_t index);
    // Takes cells first..last (clamped) out of a run, and the run too when that leaves it without
    // cells: true then.
    bool RemoveCells(EditTxn& txn, int32_t runIndex, int32_t first, int32_t last);
    // Cells r1:c1..r2:c2 replaced by one new run in the given format: copies of the cells (code,
    // flags and position) measured in the new font and drawn with hand-made glyphs exactly when
    // the format asks for them; the originals go with the edit. The caret and the other end of the
    // selection stand on the new run's ends, the caret first when caretFirst. Gives the new
    // run's index. Throws std::bad_alloc, leaving the edit for txn to take back.
    int32_t ReplaceWithReformattedRun(EditTxn& txn, const WordsFormat& format, int32_t r1, int32_t c1, int32_t r2,
                                      int32_t c2, bool caretFirst);

    // A new blank (fully transparent, premultiplied) bitmap for this box, or null when it cannot
    // be had or would be too large, alone or with the other boxes' bitmaps (the host tells).
    std::unique_ptr<gdip::Bitmap> MakeBlankBitmap(int32_t width, int32_t height, int32_t roomWidth = 0) const;
    // Fills a rectangle of the bitmap (bitmap coordinates, clipped) with a stored pixel word
    // (premultiplied, as the bitmap keeps them), as copying.
    void FillBitmapRect(int32_t left, int32_t top, int32_t right, int32_t bottom, ARGB colour);
    // Whole rows made blank; a growable bitmap gives their memory back until they are drawn on.
    void BlankBitmapRows(int32_t top, int32_t bottom);
    // How far a character's ink can reach left of its cell and right of its width: text is drawn
    // 3 pixels left of its cell, and slanted or swash letters lean out by part of their height.
    int32_t InkReach() const;
    // An edit that clears from a point: makes an area of the bitmap blank and draws into it
    // again, clipped to it, the ink that the cells before a position put there, so that with the
    // cells from the position on rendered after it the area holds what a fresh render gives.
    // Several areas, apart from each other left to right, can be given at once.
    void ClearAndRedrawInkBefore(int32_t runIndex, int32_t cellIndex, const RECT& area)
    {
        ClearAndRedrawInkBefore(runIndex, cellIndex, std::vector<RECT>{area});
    }
    void ClearAndRedrawInkBefore(int32_t runIndex, int32_t cellIndex, std::vector<RECT> areas);
    // True when neither this cell's ink nor that of any cell before it can reach below `top` right
    // of `left`, `tallest` being the largest font height (lines go down: a line wholly above it
    // ends the walk; no character's ink reaches twice its font's height below its top).
    virtual bool InkEndsBefore(const WordCell& cell, int32_t reach, int32_t tallest, int32_t left, int32_t top) const
    {
        (void)reach;
        (void)left;
        return int64_t(cell.y) + 2 * int64_t(tallest) <= top;
    }
    // The largest font height of the box's runs.
    int32_t TallestFont() const;

    // Draws cells left..right of one run onto a surface at an offset. lightRule selects the light
    // grey brush for light colours (the box bitmap); clip, when given, is the visible area and
    // drawing stops at the first cell below it (result -1 then).
    int PaintRunCells(gdip::Graphics& graphics, WordsRun& run, int32_t first, int32_t last, bool lightRule,
                      int32_t dx, int32_t dy, const RECT* clip);
    // A font for a run's description, shared by the runs that use it.
    static const gdip::Font& FontFor(const LOGFONTW& lf);

    // Caret visibility, asked of the view.
    void ScrollCaretIntoView();

    int32_t kind_;
    int32_t caretState_ = kCaretNone;
    WordsRun* curRun_ = nullptr;
    WordCell* curCell_ = nullptr;
    int32_t curRunIndex_ = -1;
    int32_t curCellIndex_ = -1;
    int32_t selRunIndex_ = -1;
    int32_t selCellIndex_ = -1;
    int32_t selCount_ = 0;
    POINT caret_{10, 8};
    uint8_t selected_ = 0;
    RECT prevBoxRect_;
    std::vector<WordsRun*> runs_;   // owned, with their cells
    RECT boxRect_;
    RECT bitmapRect_;
    MemoryDC memDC_;
    std::unique_ptr<gdip::Bitmap> bitmap_;
    POINT pen_{10, 8};
    BoxHost* host_;   // the text layer and, through it, the view; not owned
    int32_t lineHeight_ = 0;
    uint8_t fixed_ = 0;

    // A loaded box makes its bitmap and renders its runs into it the first time the bitmap is
    // wanted (drawn, shown in the overlay or read), so that opening a sheet spends time and
    // memory only on what is looked at.
    mutable bool renderPending_ = false;
    void RenderIfPending() const;

    EditTxn* txn_ = nullptr;
    std::unique_ptr<EditTxn> pending_;
    PendingKind pendingKind_ = kPendingNone;
};
