/*
 * Keeps the content of one text box as runs of cells, edits it, paints it into the box's own
 * bitmap, and tracks the caret and selection in it. An edit is logged in an EditTxn, which on
 * rollback undoes the changes newest first and restores the saved caret, selection and rectangles,
 * and on commit frees what was taken out. An edit made in two calls waits in pending_ between
 * them, so operations that edit or move the caret settle it first. Rendering is put off until
 * drawing needs it: the draw methods first bring the bitmap up to date, then copy it at its own
 * size. The caret is a current cell plus a flag for the side it stands on, and the selection runs
 * from that cell to selRunIndex_ and selCellIndex_, with selCount_ as the signed distance.
 */
#include "text/WordsBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "common/SkinResources.h"
#include "common/Utilities.h"
#include "text/GlyphSource.h"
#include "text/RunHelpers.h"

// The answer is 0 when no compared field differs and -1 otherwise. It gives no order between two
// formats, so it cannot drive a sort.
int CompareFormats(const WordsFormat& a, const WordsFormat& b)
{
    const LOGFONTW& fa = a.font;
    const LOGFONTW& fb = b.font;
    if (fa.lfWidth != fb.lfWidth || fa.lfEscapement != fb.lfEscapement || fa.lfOrientation != fb.lfOrientation ||
        fa.lfWeight != fb.lfWeight)
        return -1;
    if (fa.lfItalic != fb.lfItalic || fa.lfUnderline != fb.lfUnderline || fa.lfStrikeOut != fb.lfStrikeOut ||
        fa.lfCharSet != fb.lfCharSet || fa.lfOutPrecision != fb.lfOutPrecision ||
        fa.lfClipPrecision != fb.lfClipPrecision || fa.lfQuality != fb.lfQuality ||
        fa.lfPitchAndFamily != fb.lfPitchAndFamily)
        return -1;
    // Names are compared up to their terminating zero, so characters left in the array after it do
    // not make two formats differ. FontFor compares whole structures instead and does see them.
    for (int i = 0; i < LF_FACESIZE; ++i) {
        if (fa.lfFaceName[i] != fb.lfFaceName[i]) return -1;
        if (fa.lfFaceName[i] == 0) break;
    }
    if (a.colour != b.colour || a.spacing != b.spacing || a.lineWord != b.lineWord || a.direction != b.direction ||
        a.tag != b.tag || a.flags != b.flags)
        return -1;
    return 0;
}

// ---- Construction ------------------------------------------------------------------------------

CWordsBase::CWordsBase(int32_t kind, BoxHost* host) : kind_(kind), host_(host) {}

CWordsBase::~CWordsBase()
{
    // The waiting edit holds raw pointers to runs and cells and writes back into the box, so it
    // has to be taken back while they still exist.
    SettlePending();
    ClearContent();
}

MemoryDC& CWordsBase::GetMemDC() { return memDC_; }

// ---- Runs --------------------------------------------------------------------------------------

int CWordsBase::AddRun(WordsFormat format, int32_t startX, int32_t startY)
{
    // A waiting edit has to go before the list grows: its rollback works by run index and would
    // also put the old caret back over the one set below.
    SettlePending();
    auto run = std::make_unique<WordsRun>();
    run->rec.startX = startX;
    run->rec.startY = startY;
    run->rec.format = format;
    runs_.push_back(run.release());
    // The new run becomes the current one with no cell in it yet, which is written as a null cell
    // and index -1.
    curRunIndex_ = int32_t(runs_.size()) - 1;
    curRun_ = runs_.back();
    curCell_ = nullptr;
    curCellIndex_ = -1;
    return 0;
}

void CWordsBase::ClearContent()
{
    // Rolling back after the runs were freed would follow dangling pointers, so this comes first.
    SettlePending();
    FreeRunList(runs_);
    // The caret's run and cell are gone with them.
    curRun_ = nullptr;
    curCell_ = nullptr;
    bitmap_.reset();
}

// The count in the record is a copy taken here from the live cells. Code that walks a run uses
// CellCount(), which follows the edits.
void CWordsBase::StoreRunCounts()
{
    for (WordsRun* run : runs_) run->rec.cellCount = run->CellCount();
}

// Gives the signed number of cell steps from A to B, negative when B comes first. With 5 cells in
// run 0, going from cell 3 of run 0 to cell 1 of run 1 gives 5 - 3 + 1 = 3, and the opposite way
// gives -3.
int32_t CWordsBase::CountBetween(int32_t runA, int32_t cellA, int32_t runB, int32_t cellB) const
{
    if (runA == runB) return cellB - cellA;
    const bool backwards = runB < runA;
    const int32_t r1 = backwards ? runB : runA, c1 = backwards ? cellB : cellA;
    const int32_t r2 = backwards ? runA : runB, c2 = backwards ? cellA : cellB;
    int32_t n = 0;
    // Sums the full length of each run from the earlier one up to, but not including, the later
    // one. The bounds keep a run index of -1 or one past the list from reading outside it.
    for (int32_t r = std::max(r1, int32_t(0)); r < r2 && r < int32_t(runs_.size()); ++r) n += runs_[size_t(r)]->CellCount();
    n = n - c1 + c2;
    return backwards ? -n : n;
}

int CWordsBase::DeleteSelection()
{
    if (!HasSelection()) return -1;
    int result;
    // selCount_ is counted from the caret's cell to the selection's other end. When it is negative
    // that end lies earlier in the text and goes first, so DeleteRange gets its two positions in
    // text order.
    if (selCount_ < 0)
        result = DeleteRange(selRunIndex_, selCellIndex_, curRunIndex_, curCellIndex_);
    else
        result = DeleteRange(curRunIndex_, curCellIndex_, selRunIndex_, selCellIndex_);
    // A deletion that could not be made leaves the selection standing with its text.
    if (result == -1) return -1;
    selRunIndex_ = -1;
    selCellIndex_ = -1;
    selCount_ = 0;
    return result;
}

// ---- Pending edits ---------------------------------------------------------------------------------

void CWordsBase::SettlePending()
{
    // A preparing operation whose completion never came is taken back: its empty run or its split
    // would otherwise stay behind without a caret in it.
    std::unique_ptr<EditTxn> txn = std::move(pending_);
    // pending_ has already been emptied by the move, so the rollback below runs on a box that no
    // longer has an edit waiting.
    pendingKind_ = kPendingNone;
    if (txn) txn->Rollback();
}

std::unique_ptr<CWordsBase::EditTxn> CWordsBase::TakePending(PendingKind kind)
{
    // The kind ties a preparing call to the call that completes it. If something else is waiting
    // it is rolled back and the caller gets null. On a match ownership passes to the caller, who
    // attaches the record again or rolls it back.
    if (pendingKind_ != kind) {
        SettlePending();
        return nullptr;
    }
    pendingKind_ = kPendingNone;
    return std::move(pending_);
}

void CWordsBase::KeepPending(std::unique_ptr<EditTxn> txn, PendingKind kind)
{
    // The record is detached for as long as it waits. The completing call attaches it again before
    // making its own changes, as InsertCodesAfterFormat does.
    txn->Detach();
    pending_ = std::move(txn);
    pendingKind_ = kind;
}

// ---- Cell flags ------------------------------------------------------------------------------------

void CWordsBase::SetCellFlags(WordCell* cell, uint16_t flags)
{
    // An unchanged value is dropped here, so setting the same flags repeatedly does not make the
    // edit record grow.
    if (!cell || cell->flags == flags) return;
    // This has to come before the assignment, because the record reads the old flags from the cell
    // itself.
    if (txn_) txn_->FlagsChanging(cell);
    cell->flags = flags;
}

void CWordsBase::ClearCaretFlags(WordCell* cell)
{
    // Going through SetCellFlags puts the change in the open edit record, so a rollback brings the
    // caret mark back too.
    if (cell) SetCellFlags(cell, uint16_t(cell->flags & ~kCellCaretFlags));
}

// ---- The edit record ----------------------------------------------------------------------------

CWordsBase::EditTxn::EditTxn(CWordsBase& box)
    : box_(box),
      caretState_(box.caretState_),
      curRunIndex_(box.curRunIndex_),
      curCellIndex_(box.curCellIndex_),
      selRunIndex_(box.selRunIndex_),
      selCellIndex_(box.selCellIndex_),
      selCount_(box.selCount_),
      curRun_(box.curRun_),
      curCell_(box.curCell_),
      caret_(box.caret_),
      pen_(box.pen_),
      prevBoxRect_(box.prevBoxRect_),
      boxRect_(box.boxRect_),
      bitmapRect_(box.bitmapRect_),
      lineHeight_(box.lineHeight_),
      fixed_(box.fixed_)
{
    // Room for the structural records of any one edit, so that recording one never fails after
    // the change it records has been made.
    changes_.reserve(8);
    // Comes last because reserve can throw. The box is then not left attached to a record whose
    // construction failed.
    Attach();
}

CWordsBase::EditTxn::~EditTxn()
{
    // An edit that ends without Commit, by an early return or an exception, is undone here. The
    // bad_alloc handlers in Backspace and DeleteForward count on this.
    if (open_) Rollback();
}

void CWordsBase::EditTxn::CellsInserted(WordsRun* run, int32_t index, int32_t count)
{
    changes_.push_back({Step::CellsInserted, run, nullptr, nullptr, index, count});
}

void CWordsBase::EditTxn::RunInserted(int32_t index)
{
    changes_.push_back({Step::RunInserted, nullptr, nullptr, nullptr, index, 0});
}

void CWordsBase::EditTxn::RunWithCellsInserted(int32_t index)
{
    // Kept apart from RunInserted because the undo differs: this run came in together with its
    // cells, so rollback hands the whole cell range to DeleteRunCells instead of calling FreeRun.
    changes_.push_back({Step::RunWithCellsInserted, nullptr, nullptr, nullptr, index, 0});
}

void CWordsBase::EditTxn::RunRemoved(int32_t index, WordsRun* run)
{
    // From here the record owns the run that was taken out of the list. Commit frees it and
    // Rollback puts it back at the same index.
    changes_.push_back({Step::RunRemoved, run, nullptr, nullptr, index, 0});
}

void CWordsBase::EditTxn::CellsSplitOff(WordsRun* from, WordsRun* to)
{
    // Needs no index, because the undo appends the cells of the second run to the end of the
    // first. It therefore holds only for a split that moved the tail of a run.
    changes_.push_back({Step::CellsSplitOff, from, to, nullptr, 0, 0});
}

void CWordsBase::EditTxn::CellsRemoving(WordsRun* run, int32_t index, int32_t count)
{
    // Everything that can fail happens here, before the cells leave their run.
    changes_.reserve(changes_.size() + 1);
    // removed_ is a stack that runs in step with the CellsRemoved entries. Room in changes_ is
    // reserved first so that the push below cannot fail after this one succeeded, which would
    // leave the two out of step and give a later rollback the wrong cells.
    removed_.emplace_back(run->cells.begin() + index, run->cells.begin() + index + count);
    changes_.push_back({Step::CellsRemoved, run, nullptr, nullptr, index, count});
}

void CWordsBase::EditTxn::FlagsChanging(WordCell* cell)
{
    // The same cell may be recorded several times in one edit. If its flags go 1, 3, 2, the record
    // holds 1 and then 3, and walking it backwards writes 3 and finally 1, the value before the
    // edit.
    flags_.push_back({cell, 0, 0, 0, 0, 0, cell->flags});
}

void CWordsBase::EditTxn::GeometryChanging(WordCell* cell)
{
    // Must be called before the cell is moved or resized, since it copies the present values. The
    // trailing 0 fills the flags field, which rollback does not read from this list.
    geometry_.push_back({cell, cell->x, cell->y, cell->width, cell->height, cell->lineHeight, 0});
}

void CWordsBase::EditTxn::Commit()
{
    if (!open_) return;
    // Closing the record first keeps the destructor from rolling back an edit that has been
    // accepted.
    open_ = false;
    Detach();
    for (Change& c : changes_) {
        // Removed runs and cells are freed only at this point, because until now a rollback could
        // still have asked for them.
        if (c.step == Step::RunRemoved) DeleteRunCells(c.run, 0, c.run->CellCount() - 1);
    }
    for (std::vector<WordCell*>& cells : removed_)
        for (WordCell* cell : cells) delete cell;
    removed_.clear();
    changes_.clear();
    geometry_.clear();
    flags_.clear();
}

void CWordsBase::EditTxn::Rollback()
{
    if (!open_) return;
    open_ = false;
    Detach();
    // Cell values first, while every cell they name still exists; then the structure, newest first.
    for (auto it = geometry_.rbegin(); it != geometry_.rend(); ++it) {
        it->cell->x = it->x;
        it->cell->y = it->y;
        it->cell->width = it->width;
        it->cell->height = it->height;
        it->cell->lineHeight = it->lineHeight;
    }
    // Flags are written straight to the cell and not through SetCellFlags, so that undoing is not
    // itself recorded as a change.
    for (auto it = flags_.rbegin(); it != flags_.rend(); ++it) it->cell->flags = it->flags;
    std::vector<WordsRun*>& runs = box_.runs_;
    // Each index is the one that held when its change was made. It is right again only once all
    // later changes have been undone, which is why the walk goes from newest to oldest.
    for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) {
        switch (it->step) {
        case Step::CellsInserted: {
            // The inserted cells belong to the run and are deleted before their pointers are
            // erased. With index 2 and count 3, cells 2, 3 and 4 go and the former cell 5 moves
            // back to index 2.
            auto first = it->run->cells.begin() + it->index;
            for (auto c = first; c != first + it->count; ++c) delete *c;
            it->run->cells.erase(first, first + it->count);
            break;
        }
        case Step::RunInserted: {
            WordsRun* run = runs[size_t(it->index)];
            runs.erase(runs.begin() + it->index);
            FreeRun(run);
            break;
        }
        case Step::RunWithCellsInserted: {
            WordsRun* run = runs[size_t(it->index)];
            runs.erase(runs.begin() + it->index);
            DeleteRunCells(run, 0, run->CellCount() - 1);
            break;
        }
        case Step::RunRemoved:
            // The list held this run before, so its storage has room for it again.
            runs.insert(runs.begin() + it->index, it->run);
            break;
        case Step::CellsSplitOff:
            // The pointers return to the first run and are then cleared from the second, so no
            // cell has two owners. If the second run's insertion was recorded earlier, it is
            // undone after this, when the run is already empty.
            it->run->cells.insert(it->run->cells.end(), it->other->cells.begin(), it->other->cells.end());
            it->other->cells.clear();
            break;
        case Step::CellsRemoved: {
            // The run held these cells before, so its storage has room for them again.
            std::vector<WordCell*>& cells = removed_.back();
            // removed_.back() belongs to this entry because both lists are consumed from their
            // newest end. The cells were not deleted on removal, so putting the pointers back
            // restores them whole.
            it->run->cells.insert(it->run->cells.begin() + it->index, cells.begin(), cells.end());
            removed_.pop_back();
            break;
        }
        }
    }
    removed_.clear();
    changes_.clear();
    geometry_.clear();
    flags_.clear();
    // The saved pointers curRun_ and curCell_ can be used again only because the structure was
    // restored first: removed runs and cells are back in place under their old addresses.
    box_.caretState_ = caretState_;
    box_.curRunIndex_ = curRunIndex_;
    box_.curCellIndex_ = curCellIndex_;
    box_.selRunIndex_ = selRunIndex_;
    box_.selCellIndex_ = selCellIndex_;
    box_.selCount_ = selCount_;
    box_.curRun_ = curRun_;
    box_.curCell_ = curCell_;
    box_.caret_ = caret_;
    box_.pen_ = pen_;
    box_.prevBoxRect_ = prevBoxRect_;
    box_.boxRect_ = boxRect_;
    box_.bitmapRect_ = bitmapRect_;
    box_.lineHeight_ = lineHeight_;
    box_.fixed_ = fixed_;
}

// ---- Bitmap ------------------------------------------------------------------------------------

namespace {
// The limits are variables and not the constants themselves so that tests can lower them. They are
// shared by all boxes, so a test has to put them back, which a value of 0 or less does.
int64_t g_bitmapLimit = CWordsBase::kMaxBitmapBytes;
int64_t g_sheetBitmapLimit = CWordsBase::kMaxSheetBitmapBytes;
}

namespace {
int64_t g_growableFrom = CWordsBase::kGrowableFromBytes;
}   // namespace

void CWordsBase::SetGrowableFromForTest(int64_t bytes) { g_growableFrom = bytes > 0 ? bytes : kGrowableFromBytes; }

void CWordsBase::SetBitmapLimitForTest(int64_t bytes) { g_bitmapLimit = bytes > 0 ? bytes : kMaxBitmapBytes; }
void CWordsBase::SetSheetBitmapLimitForTest(int64_t bytes)
{
    g_sheetBitmapLimit = bytes > 0 ? bytes : kMaxSheetBitmapBytes;
}
int64_t CWordsBase::SheetBitmapLimit() { return g_sheetBitmapLimit; }

namespace {
int64_t g_sheetGrowableLimit = CWordsBase::kMaxSheetGrowableBytes;
}   // namespace

void CWordsBase::SetSheetGrowableLimitForTest(int64_t bytes)
{
    g_sheetGrowableLimit = bytes > 0 ? bytes : kMaxSheetGrowableBytes;
}

// The threshold itself counts as large. MakeBlankBitmap and CountBitmapHeld both ask here, so what
// is predicted for a bitmap not yet made agrees with what will be tried.
bool CWordsBase::MadeGrowable(int64_t bytes) { return bytes >= g_growableFrom; }

void CWordsBase::SheetBitmapBytes::Add(int32_t width, int32_t height, bool isGrowable, bool rowsOnDemand)
{
    const int64_t w = std::max(width, int32_t(0)), h = std::max(height, int32_t(0));
    // A growable bitmap rendered row by row is charged in full to one total, and to the other only
    // for the rows it is expected to keep in memory. At 1000 by 50000 that is 200,000,000 bytes of
    // growable, and 4000 bytes of whole for each row up to kResidentBitmapRows. If its rows are
    // not rendered on demand, the full size goes to whole.
    if (isGrowable && rowsOnDemand) {
        growable += w * h * 4;
        whole += w * std::min<int64_t>(h, kResidentBitmapRows) * 4;
    } else {
        whole += w * h * 4;
    }
}

bool CWordsBase::SheetBitmapBytes::WithinLimits() const
{
    // The two totals have separate limits, and passing either one fails the check. A total exactly
    // at its limit still fits.
    return whole <= g_sheetBitmapLimit && growable <= g_sheetGrowableLimit;
}

void CWordsBase::CountBitmapHeld(SheetBitmapBytes& sum) const
{
    // The larger of rectangle and bitmap is taken for each side, so a box whose bitmap has not
    // been made yet is already counted at the size it will need.
    int32_t width = std::max(bitmapRect_.Width(), 0), height = std::max(bitmapRect_.Height(), 0);
    if (bitmap_) {
        width = std::max(width, int32_t(bitmap_->GetWidth()));
        height = std::max(height, int32_t(bitmap_->GetHeight()));
    }
    const bool isGrowable = bitmap_ ? bitmap_->IsGrowable() : MadeGrowable(int64_t(width) * height * 4);
    sum.Add(width, height, isGrowable, RendersRowsOnDemand());
}

int64_t CWordsBase::BitmapBytesHeld() const
{
    // Compares whole areas, unlike CountBitmapHeld, which compares side by side. For a rectangle
    // of 100 by 50 and a bitmap of 80 by 80 this gives max(20000, 25600) = 25600 bytes, while the
    // other counts 100 by 80, or 32000.
    const int64_t rect = int64_t(std::max(bitmapRect_.Width(), 0)) * std::max(bitmapRect_.Height(), 0) * 4;
    const int64_t allocated = bitmap_ ? int64_t(bitmap_->GetWidth()) * bitmap_->GetHeight() * 4 : 0;
    return std::max(rect, allocated);
}

// Failure is reported as null, whether the size is not allowed, the host has no room or memory ran
// out. The caller has to test the result and does not need to catch bad_alloc.
std::unique_ptr<gdip::Bitmap> CWordsBase::MakeBlankBitmap(int32_t width, int32_t height, int32_t roomWidth) const
{
    if (!BitmapSizeAllowed(width, height)) return nullptr;
    const bool growable = MadeGrowable(int64_t(width) * height * 4);
    // The host is asked before anything is allocated and is told in which form the bitmap would be
    // held, because the two forms are charged differently.
    if (host_ && !host_->BitmapFits(this, width, height, growable)) return nullptr;
    std::unique_ptr<gdip::Bitmap> bitmap;
    try {
        // A large one gets memory of its own: rows not drawn on take no room, and rows can be
        // added and given back. Small ones are cheaper to make and to copy the usual way.
        if (growable) bitmap = gdip::Bitmap::MakeGrowable(width, height, gdip::PixelFormat32bppPARGB, roomWidth);
        // Held whole after all, it must fit as such.
        if (!bitmap && growable && host_ && !host_->BitmapFits(this, width, height, false)) return nullptr;
        // Also the fallback when a growable bitmap was wanted but could not be made.
        if (!bitmap) bitmap = std::make_unique<gdip::Bitmap>(width, height, gdip::PixelFormat32bppPARGB);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (bitmap->IsNull() || bitmap->GetLastStatus() != gdip::Ok) return nullptr;
    // A new bitmap is all zero words already; filling a large one again costs as much as
    // making it.
    if (kBlankPixel != 0) {
        // Stride is added to a pointer to 32-bit words, so it counts pixels here and not bytes.
        uint32_t* bits = bitmap->Bits();
        const int32_t stride = bitmap->Stride();
        for (int32_t y = 0; y < height; ++y) std::fill(bits + size_t(y) * size_t(stride), bits + size_t(y) * size_t(stride) + width, kBlankPixel);
    }
    return bitmap;
}

void CWordsBase::BlankBitmapRows(int32_t top, int32_t bottom)
{
    static_assert(kBlankPixel == 0, "rows given back read as zero words");
    if (bitmap_) bitmap_->ReleaseRows(top, bottom);
}

// The right and bottom edges are exclusive, and the rectangle is cut to the bitmap, so one partly
// or wholly outside is accepted. Pixels are overwritten and not blended, which is what lets a
// blank colour erase. The bitmap holds premultiplied alpha, so a translucent colour has to be
// passed premultiplied.
void CWordsBase::FillBitmapRect(int32_t left, int32_t top, int32_t right, int32_t bottom, ARGB colour)
{
    if (!bitmap_) return;
    const int32_t w = int32_t(bitmap_->GetWidth()), h = int32_t(bitmap_->GetHeight());
    left = std::max(left, int32_t(0));
    top = std::max(top, int32_t(0));
    right = std::min(right, w);
    bottom = std::min(bottom, h);
    if (left >= right || top >= bottom) return;
    uint32_t* bits = bitmap_->Bits();
    const size_t stride = size_t(bitmap_->Stride());
    for (int32_t y = top; y < bottom; ++y) std::fill(bits + size_t(y) * stride + size_t(left), bits + size_t(y) * stride + size_t(right), colour);
}

// ---- Rendering -----------------------------------------------------------------------------------

const gdip::Font& CWordsBase::FontFor(const LOGFONTW& lf)
{
    // Runs of one box mostly share a handful of formats; making a font means resolving a face,
    // so the last few are kept. User-interface thread only.
    struct Entry {
        LOGFONTW lf;
        std::unique_ptr<gdip::Font> font;
    };
    // Never freed: fonts must not outlive the application object that made them.
    static auto& fonts = *new std::vector<Entry>;
    for (size_t i = 0; i < fonts.size(); ++i) {
        // All bytes are compared, including those after the end of the face name. Two formats that
        // differ only there get separate entries, which costs a slot but gives no wrong font.
        if (std::memcmp(&fonts[i].lf, &lf, sizeof lf) != 0) continue;
        // A hit trades places with the front entry. Found at index 5, it goes to 0 and the former
        // front goes to 5, so the order is only roughly by recent use.
        if (i > 0) std::swap(fonts[0], fonts[i]);
        return *fonts[0].font;
    }
    // With 16 fonts kept, the last entry is freed to make room. A returned reference can therefore
    // end at a later call with a new format and should not be stored.
    if (fonts.size() >= 16) fonts.pop_back();
    fonts.insert(fonts.begin(), Entry{lf, std::make_unique<gdip::Font>(lf)});
    return *fonts[0].font;
}

int CWordsBase::PaintRunCells(gdip::Graphics& graphics, WordsRun& run, int32_t first, int32_t last, bool lightRule,
                              int32_t dx, int32_t dy, const RECT* clip)
{
    first = std::max(first, int32_t(0));
    last = std::min(last, run.CellCount() - 1);
    if (first > last) return 0;
    const WordsFormat& format = run.Format();
    const gdip::Font& font = FontFor(format.font);
    ARGB colour = format.colour;
    // Keeps the alpha byte and replaces the colour with light grey, so 0xFF000000 becomes
    // 0xFFD2D2D2.
    if (lightRule && (format.flags & kFormatLightColour)) colour = (colour & 0xFF000000u) | 0x00D2D2D2u;
    const gdip::SolidBrush brush(colour);
    graphics.SetTextRenderingHint(gdip::TextRenderingHintAntiAlias);
    GlyphSource& glyphs = CurrentGlyphSource();
    for (int32_t i = first; i <= last; ++i) {
        WordCell* cell = run.cells[size_t(i)];
        if (cell->IsBreak()) continue;
        const int32_t left = cell->x + dx, top = cell->y + dy;
        const int32_t right = left + cell->width, bottom = top + cell->height;
        if (clip) {
            // Cells follow in text order, so the first one that starts below the clip ends the
            // run. The -1 lets a caller that goes through several runs stop as well.
            if (top > clip->bottom) return -1;
            if (bottom < 0 || right < 0 || left > clip->right) continue;
        }
        // A result of 0 means the glyph source has drawn the cell. Any other result falls through,
        // so the cell is drawn as a plain character and does not vanish.
        if (cell->kind == kCellGlyph && glyphs.DrawGlyph(run, *cell, graphics, left, top, right, bottom) == 0)
            continue;
        // Text starts 3 pixels left of its cell, so ink can lie outside the cell's rectangle.
        // InkReach includes these 3 pixels.
        DrawTextGdiPlus(WString(1, char16_t(cell->code)), &graphics, &font, &brush, float(left - 3), float(top));
    }
    return 0;
}

// Starts from 0, so a box without runs gives 0 and the result is not negative.
int32_t CWordsBase::TallestFont() const
{
    int32_t height = 0;
    for (const WordsRun* run : runs_) height = std::max(height, int32_t(run->Format().font.lfHeight));
    return height;
}

// How far ink may go past a cell's sides: 3 pixels plus a quarter of the tallest font, rounded up.
// A height of 30 gives 3 + 33 / 4 = 11.
int32_t CWordsBase::InkReach() const { return 3 + (TallestFont() + 3) / 4; }

// Blanks the given areas, then redraws into them the ink of cells before the position that reaches
// over from outside. Cells from the position onwards are not redrawn here and are left to the
// caller. The areas must not overlap.
void CWordsBase::ClearAndRedrawInkBefore(int32_t runIndex, int32_t cellIndex, std::vector<RECT> areas)
{
    if (!bitmap_) return;
    int32_t firstTop = INT32_MAX, firstLeft = INT32_MAX;
    size_t kept = 0;
    for (const RECT& given : areas) {
        const RECT a{std::max(given.left, int32_t(0)), std::max(given.top, int32_t(0)),
                     std::min(given.right, int32_t(bitmap_->GetWidth())), std::min(given.bottom, int32_t(bitmap_->GetHeight()))};
        if (a.left >= a.right || a.top >= a.bottom) continue;
        FillBitmapRect(a.left, a.top, a.right, a.bottom, kBlankPixel);
        firstTop = std::min(firstTop, a.top);
        firstLeft = std::min(firstLeft, a.left);
        // Packs the areas that are left to the front of the same vector. kept does not run ahead
        // of the loop, and the clipped copy is complete before it is stored, so no unread area is
        // overwritten.
        areas[kept++] = a;
    }
    areas.resize(kept);
    if (areas.empty()) return;
    std::sort(areas.begin(), areas.end(), [](const RECT& a, const RECT& b) { return a.left < b.left; });
    // Back from the position, up to the first cell whose ink, and that of every cell before it,
    // cannot reach the areas.
    const int32_t tallest = TallestFont(), reach = 3 + (tallest + 3) / 4;
    std::vector<std::pair<size_t, std::pair<int32_t, int32_t>>> reaching;   // area, cell
    int32_t r = runIndex, c = cellIndex;
    while (PrevPosition(r, c)) {
        const WordCell* cell = CellAt(r, c);
        if (cell->IsBreak()) continue;
        if (InkEndsBefore(*cell, reach, tallest, firstLeft, firstTop)) break;
        // Sides are widened by the ink reach and computed in 64 bits, so a coordinate near the end
        // of the range cannot wrap. Top and bottom are taken as they are.
        const int64_t left = int64_t(cell->x) - reach, right = int64_t(cell->x) + cell->width + reach;
        const int64_t top = cell->y, bottom = int64_t(cell->y) + cell->height;
        // The areas a cell's ink can meet, found by halving: they stand apart left to right.
        auto it = std::partition_point(areas.begin(), areas.end(), [&](const RECT& a) { return a.right <= left; });
        for (; it != areas.end() && it->left < right; ++it)
            if (top < it->bottom && bottom > it->top) reaching.push_back({size_t(it - areas.begin()), {r, c}});
    }
    if (reaching.empty()) return;
    // In text order within each area (the areas do not overlap).
    std::stable_sort(reaching.begin(), reaching.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    gdip::Graphics graphics(bitmap_.get());
    // The cells were collected from last to first, and the stable sort kept that order within each
    // area, so walking backwards paints in text order. An area that holds cells 9, 8, 7 is painted
    // 7, 8, 9.
    for (size_t k = reaching.size(); k-- > 0;) {
        // The clip is set again only when the area changes. Without it a redrawn cell would also
        // paint its part outside the blanked area a second time, and its smoothed edges would come
        // out darker there.
        if (k + 1 == reaching.size() || reaching[k + 1].first != reaching[k].first) {
            const RECT& a = areas[reaching[k].first];
            graphics.SetClip(gdip::RectF(float(a.left), float(a.top), float(a.right - a.left), float(a.bottom - a.top)));
        }
        const auto [run, cell] = reaching[k].second;
        PaintRunCells(graphics, *runs_[size_t(run)], cell, cell, true, 0, 0, nullptr);
    }
}

int CWordsBase::RenderRunCells(int32_t runIndex, int32_t firstCell)
{
    if (!bitmap_ || runIndex < 0 || runIndex >= int32_t(runs_.size())) return 0;
    gdip::Graphics graphics(bitmap_.get());
    WordsRun* run = runs_[size_t(runIndex)];
    // Paints over what is there without blanking it. Cells already in the bitmap have to be
    // cleared first, or their smoothed edges are laid on twice.
    PaintRunCells(graphics, *run, firstCell, run->CellCount() - 1, true, 0, 0, nullptr);
    return 0;
}

int CWordsBase::RenderFrom(int32_t cellIndex, int32_t runIndex)
{
    if (renderPending_) {
        // A loaded box not yet rendered: its bitmap is made now and all of it rendered.
        renderPending_ = false;
        // The flag is already down, so if no bitmap can be made here, later draws do not try again
        // through RenderIfPending. They find no bitmap and draw nothing.
        if (!bitmap_) bitmap_ = MakeBlankBitmap(bitmapRect_.Width(), bitmapRect_.Height());
        // When this answers true nothing is painted now, and the stale rows are brought up to date
        // when drawing asks for them.
        if (bitmap_ && LeaveLoadedRowsStale()) return 0;
        // The caller's position is dropped, because a bitmap just made holds none of the text
        // before it.
        cellIndex = runIndex = 0;
    }
    if (!bitmap_ || runIndex < 0) return 0;
    gdip::Graphics graphics(bitmap_.get());
    for (int32_t r = runIndex; r < int32_t(runs_.size()); ++r) {
        WordsRun* run = runs_[size_t(r)];
        // The start cell applies to the first run only, and later runs are painted from their
        // beginning.
        const int32_t first = r == runIndex ? cellIndex : 0;
        if (first < run->CellCount()) PaintRunCells(graphics, *run, first, run->CellCount() - 1, true, 0, 0, nullptr);
    }
    return 0;
}

int CWordsBase::RenderRunRange(int32_t firstRun, int32_t firstCell, int32_t lastRun, int32_t lastCell)
{
    if (!bitmap_ || firstRun < 0) return 0;
    gdip::Graphics graphics(bitmap_.get());
    lastRun = std::min(lastRun, int32_t(runs_.size()) - 1);
    for (int32_t r = firstRun; r <= lastRun; ++r) {
        WordsRun* run = runs_[size_t(r)];
        const int32_t first = r == firstRun ? firstCell : 0;
        // Both ends are inclusive. A last cell beyond the run is cut back, so the caller may pass
        // a large number to mean the end.
        const int32_t last = r == lastRun ? std::min(lastCell, run->CellCount() - 1) : run->CellCount() - 1;
        PaintRunCells(graphics, *run, first, last, true, 0, 0, nullptr);
    }
    return 0;
}

// ---- Drawing onto the sheet -------------------------------------------------------------------------

int CWordsBase::DrawBitmap(gdip::Graphics& graphics, int32_t originX, int32_t originY)
{
    // Comes before the stale rows, since for a loaded box this is the step that makes the bitmap
    // they are painted into.
    RenderIfPending();
    RenderStale(true);
    return DrawBitmapAsItIs(graphics, originX, originY);
}

int CWordsBase::DrawBitmapSeen(gdip::Graphics& graphics, int32_t originX, int32_t originY)
{
    RenderIfPending();
    gdip::RectF seen;
    if (graphics.GetVisibleClipBounds(&seen) == gdip::Ok) {
        // The clip of an unbounded surface can be far larger than 32 bits hold, and converting
        // such a value to int32_t is undefined. It is therefore cut to the range first.
        auto box = [](double v) { return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX))); };
        // Shift from drawing coordinates to the bitmap's own. With origin 100 and box left 120 the
        // box is drawn at 20, so a visible edge at 40 is bitmap column 40 + 100 - 120 = 20. Edges
        // are rounded outwards below, so that a pixel seen only in part is rendered too.
        const double x = double(originX) - double(boxRect_.left), y = double(originY) - double(boxRect_.top);
        RenderStaleIn(RECT{box(std::floor(double(seen.X)) + x), box(std::floor(double(seen.Y)) + y),
                           box(std::ceil(double(seen.X) + double(seen.Width)) + x),
                           box(std::ceil(double(seen.Y) + double(seen.Height)) + y)});
    } else {
        RenderStale(true);
    }
    return DrawBitmapAsItIs(graphics, originX, originY);
}

int CWordsBase::DrawBitmapAsItIs(gdip::Graphics& graphics, int32_t originX, int32_t originY)
{
    if (!bitmap_) return 0;
    // The box and its bitmap need not be the same size, so only the part common to both is copied.
    // Source and target get the same width and height, which keeps the text unscaled.
    const int32_t w = std::min(BoxWidth(), int32_t(bitmap_->GetWidth()));
    const int32_t h = std::min(BoxHeight(), int32_t(bitmap_->GetHeight()));
    if (w <= 0 || h <= 0) return 0;
    graphics.DrawImage(bitmap_.get(), gdip::Rect(boxRect_.left - originX, boxRect_.top - originY, w, h), 0, 0, w, h,
                       gdip::UnitPixel);
    return 0;
}

namespace {
// The handle is 20 by 20 and stands outside the box, touching its top left corner. For a box at
// (100, 200) it covers (100, 180) to (120, 200) when vertical, and (80, 200) to (100, 220)
// otherwise.
RECT HandleSquare(int32_t kind, const RECT& box)
{
    if (kind == kBoxKindVertical) return RECT{box.left, box.top - 20, box.left + 20, box.top};
    return RECT{box.left - 20, box.top, box.left, box.top + 20};
}
}   // namespace

int CWordsBase::DrawFrameAndHandle(gdip::Graphics& graphics, bool noFrame, int32_t originX, int32_t originY)
{
    graphics.SetSmoothingMode(gdip::SmoothingModeAntiAlias);
    if (!noFrame) {
        const gdip::Pen pen(0xFF000000, 1.0f);
        graphics.DrawRectangle(&pen, boxRect_.left - originX, boxRect_.top - originY, BoxWidth(), BoxHeight());
    }
    // The handle does not depend on noFrame. If the skin has no image for it, it is left out.
    if (const gdip::Image* handle = TheSkinResources().BoxFrame()) {
        const RECT sq = HandleSquare(kind_, boxRect_);
        graphics.DrawImage(handle, gdip::Rect(sq.left - originX, sq.top - originY, 20, 20));
    }
    return 0;
}

int CWordsBase::ShowInOverlay()
{
    // Has to run before the call below, which passes the bitmap's pointer and would otherwise hand
    // over null for a loaded box not yet rendered.
    RenderIfPending();
    if (host_) host_->ShowOverlayForBox(0, this, boxRect_, bitmap_.get(), bitmapRect_, true);
    return 0;
}

int CWordsBase::InvalidateBox()
{
    if (!host_) return 0;
    // The rectangle is grown by 25 along the axis on which the 20 pixel handle sticks out, and by
    // 10 on the other, so one invalidation covers box, frame and handle.
    RECT r = boxRect_;
    if (kind_ == kBoxKindVertical)
        InflateRect(r, 10, 25);
    else
        InflateRect(r, 25, 10);
    // The order matters: box coordinates first become relative to the sheet's origin, and only
    // then are they converted to device units for the view.
    const POINT origin = host_->SheetOrigin();
    OffsetRect(r, -origin.x, -origin.y);
    host_->LogicalToDeviceRect(r);
    host_->InvalidateView(r, true);
    return 0;
}

int CWordsBase::InvalidateHandle()
{
    if (!host_) return 0;
    RECT r = HandleSquare(kind_, boxRect_);
    InflateRect(r, 10, 10);
    const POINT origin = host_->SheetOrigin();
    OffsetRect(r, -origin.x, -origin.y);
    host_->LogicalToDeviceRect(r);
    host_->InvalidateView(r, true);
    return 0;
}

int CWordsBase::MoveBy(int32_t dx, int32_t dy)
{
    // An edit record keeps the box and bitmap rectangles from its start. Rolling it back after the
    // move would put the box back in its old place.
    SettlePending();
    // Cells are placed relative to the bitmap, so moving the two rectangles is enough and nothing
    // has to be rendered again.
    OffsetRect(boxRect_, dx, dy);
    OffsetRect(bitmapRect_, dx, dy);
    return 0;
}

void CWordsBase::ScrollCaretIntoView()
{
    if (host_) host_->ScrollCaretIntoView(caret_.x, caret_.y, lineHeight_, boxRect_, 0);
}

void CWordsBase::TakeLoadedRuns(std::vector<WordsRun*>& runs)
{
    // Ownership of the runs passes to the box. The caller's list is emptied only after the
    // insertion, so if that throws the caller still owns them.
    runs_.insert(runs_.end(), runs.begin(), runs.end());
    runs.clear();
}

void CWordsBase::RenderIfPending() const
{
    // Rendering fills in the bitmap and does not change the text, so const callers are allowed to
    // trigger it.
    if (renderPending_) const_cast<CWordsBase*>(this)->RenderFrom(0, 0);
}

bool CWordsBase::BitmapSizeAllowed(int32_t width, int32_t height)
{
    // Both sides are bounded before the product is formed in 64 bits, so the byte count cannot
    // overflow. Empty sizes are refused as well.
    return width > 0 && height > 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide &&
           int64_t(width) * int64_t(height) * 4 <= g_bitmapLimit;
}

// ---- Caret moves by keys and the selection ------------------------------------------------------------

int CWordsBase::ClearSelection(BoxOverlay* overlay)
{
    SettlePending();
    // Unmarks quietly: the flags are cleared cell by cell, but the overlay is repainted once for
    // the whole band.
    if (HasSelection()) MarkSelection(overlay, curRunIndex_, curCellIndex_, selRunIndex_, selCellIndex_, false, true);
    // The overlay restores unselected cells from this snapshot, so it can be let go only after the
    // unmarking above.
    if (overlay) overlay->FreeSelectionSnapshot();
    selRunIndex_ = -1;
    selCellIndex_ = -1;
    selCount_ = 0;
    return 0;
}

void CWordsBase::MarkSelection(BoxOverlay* overlay, int32_t firstRun, int32_t firstCell, int32_t lastRun,
                               int32_t lastCell, bool mark, bool quiet)
{
    // The ends may come in either order and are swapped into text order here. Both end cells
    // belong to the range.
    if (CountBetween(firstRun, firstCell, lastRun, lastCell) < 0) {
        std::swap(firstRun, lastRun);
        std::swap(firstCell, lastCell);
    }
    firstRun = std::max(firstRun, int32_t(0));
    lastRun = std::min(lastRun, int32_t(runs_.size()) - 1);
    const WordCell* firstSeen = nullptr;
    const WordCell* lastSeen = nullptr;
    for (int32_t r = firstRun; r <= lastRun; ++r) {
        WordsRun* run = runs_[size_t(r)];
        const int32_t from = std::max(r == firstRun ? firstCell : 0, int32_t(0));
        const int32_t to = std::min(r == lastRun ? lastCell : INT32_MAX, run->CellCount() - 1);
        for (int32_t c = from; c <= to; ++c) {
            WordCell* cell = run->cells[size_t(c)];
            // Noted before the skip below, so that the band repainted at the end spans the whole
            // range, including line breaks and cells that did not change.
            if (!firstSeen) firstSeen = cell;
            lastSeen = cell;
            // A cell already in the wanted state is left alone, so overlapping ranges do not paint
            // the selection colour on it twice. Breaks are not marked.
            if (cell->IsBreak() || ((cell->flags & kCellHighlighted) != 0) == mark) continue;
            SetCellFlags(cell, uint16_t(mark ? cell->flags | kCellHighlighted : cell->flags & ~kCellHighlighted));
            if (!quiet && overlay)
                overlay->PaintCellSelection(mark, CellSelectionRect(*run, *cell));
        }
    }
    if (quiet && overlay && firstSeen)
        overlay->PaintCellSelection(false, SelectionBand(*firstSeen, *lastSeen));
}

void CWordsBase::PaintSelection(int32_t firstRun, int32_t lastRun, int32_t lastCell)
{
    if (!bitmap_) return;
    gdip::Graphics graphics(bitmap_.get());
    const gdip::SolidBrush brush(kSelectionColour);
    // Starts at the first cell of firstRun and ends with lastCell in lastRun. The colour is
    // painted on top of the bitmap's present content.
    for (int32_t r = std::max(firstRun, int32_t(0)); r <= lastRun && r < int32_t(runs_.size()); ++r) {
        WordsRun* run = runs_[size_t(r)];
        const int32_t to = std::min(r == lastRun ? lastCell : INT32_MAX, run->CellCount() - 1);
        for (int32_t c = 0; c <= to; ++c) {
            const WordCell* cell = run->cells[size_t(c)];
            if (cell->IsBreak()) continue;
            const RECT r = CellSelectionRect(*run, *cell);
            graphics.FillRectangle(&brush, r.left, r.top, r.right - r.left, r.bottom - r.top);
        }
    }
}

int CWordsBase::ExtendSelectionTo(BoxOverlay* overlay, int32_t x, int32_t y)
{
    SettlePending();
    if (!curCell_) return -1;
    int32_t r, c;
    if (LocateCell(POINT{x, y}, r, c) != 0) return -1;
    // The overlay copies what it restores unselected cells from as it first paints on them, and
    // has the box render what is out of date there first: nothing else is rendered here.
    RenderIfPending();
    const int32_t cr = curRunIndex_, cc = curCellIndex_;
    // Negative when the pointer is before the caret's cell. Comparing this sign and size with
    // those of the old selection shows which cells change, so only the difference is repainted.
    const int32_t now = CountBetween(cr, cc, r, c);
    if (!HasSelection()) {
        MarkSelection(overlay, cr, cc, r, c, true, false);
    } else {
        if (r == selRunIndex_ && c == selCellIndex_) return -1;
        const int32_t before = selCount_;
        const int32_t sr = selRunIndex_, sc = selCellIndex_;
        if (now < 0 && before < 0) {
            if (now < before) {
                MarkSelection(overlay, r, c, sr, sc, true, false);
            } else {
                // The selection shrinks towards the caret. With the caret at cell 10 and the end
                // moving from 4 to 7, the counts go from -6 to -3, and cells 4 to 7 are unmarked.
                // As the range is inclusive that also clears cell 7, the new end, so it is marked
                // again.
                MarkSelection(overlay, sr, sc, r, c, false, false);
                MarkSelection(overlay, r, c, r, c, true, false);
            }
        } else if (before >= 0 && now < 0) {
            // The pointer crossed the caret: the old side is cleared entirely and the new side
            // marked. Both ranges contain the caret's cell, so it ends up marked.
            MarkSelection(overlay, cr, cc, sr, sc, false, false);
            MarkSelection(overlay, r, c, cr, cc, true, false);
        } else if (before < 0 && now >= 0) {
            MarkSelection(overlay, sr, sc, cr, cc, false, false);
            MarkSelection(overlay, cr, cc, r, c, true, false);
        } else if (before < now) {
            MarkSelection(overlay, sr, sc, r, c, true, false);
        } else {
            // The mirror case of shrinking, after the caret: cells between the new and the old end
            // are unmarked, and the new end, caught by the inclusive range, is marked again.
            MarkSelection(overlay, r, c, sr, sc, false, false);
            MarkSelection(overlay, r, c, r, c, true, false);
        }
    }
    // Stored only now, because the marking above needs the old end.
    selRunIndex_ = r;
    selCellIndex_ = c;
    selCount_ = now;
    return 0;
}

int CWordsBase::MoveLeftFromAfter()
{
    // The caret stands after the current cell: it goes after the cell before, or before the
    // very first cell.
    int32_t r = curRunIndex_, c = curCellIndex_;
    // Requires a current cell. Its mark is removed before the current cell changes, since
    // afterwards nothing would point to the old one.
    ClearCaretFlags(curCell_);
    if (PrevPosition(r, c)) {
        SetCurrent(r, c);
        SetCellFlags(curCell_, uint16_t(curCell_->flags | kCellCaretAfter));
        caretState_ = kCaretInside;
    } else {
        // There is no earlier cell, so the current cell stays and only the caret's side changes
        // from after to before.
        SetCellFlags(curCell_, uint16_t(curCell_->flags | kCellCaretBefore));
        caretState_ = kCaretAtStart;
    }
    return 0;
}

int CWordsBase::CaretRight(BoxOverlay* overlay, bool collapse)
{
    SettlePending();
    if (collapse && HasSelection()) return CollapseSelectionRight(overlay);
    if (caretState_ == kCaretAtEnd || caretState_ == kCaretAtEndClick || caretState_ == kCaretNone || !curCell_)
        return -1;
    int32_t r = curRunIndex_, c = curCellIndex_;
    // With the caret after its cell, a step right passes the next cell. With the caret before its
    // cell, as at the start of the text, the step passes that same cell, so the position stays and
    // only the side changes.
    if (curCell_->flags & kCellCaretAfter) {
        if (!NextPosition(r, c)) return -1;
    } else if (!(curCell_->flags & kCellCaretBefore)) {
        return 0;
    }
    // The old run and point are saved before the current cell changes, because AfterCaretMove
    // needs to know where the caret came from.
    const int32_t oldRun = curRunIndex_;
    const POINT oldCaret = caret_;
    ClearCaretFlags(curCell_);
    SetCurrent(r, c);
    SetCellFlags(curCell_, uint16_t(curCell_->flags | kCellCaretAfter));
    int32_t lr, lc;
    // A caret after the last cell gets its own state, which typing uses to append and
    // DeleteForward uses to refuse.
    caretState_ = LastCell(lr, lc) && lr == r && lc == c ? kCaretAtEnd : kCaretInside;
    AfterCaretMove(oldRun, oldCaret);
    return 0;
}

int CWordsBase::CaretLeft(BoxOverlay* overlay, bool collapse)
{
    SettlePending();
    if (collapse && HasSelection()) return CollapseSelectionLeft(overlay);
    if (caretState_ == kCaretAtStart || caretState_ == kCaretNone || !curCell_) return -1;
    // At the end of the text the state decides, and the caret flags of the cell are not consulted.
    const bool atEnd = caretState_ == kCaretAtEnd || caretState_ == kCaretAtEndClick;
    const int32_t oldRun = curRunIndex_;
    const POINT oldCaret = caret_;
    const uint16_t flags = curCell_->flags;
    // A caret before its cell has to pass the previous cell, so it ends up after the cell before
    // that one. From before cell 5 it moves past cell 4 and is noted as after cell 3.
    if (!atEnd && (flags & kCellCaretBefore)) {
        int32_t pr = curRunIndex_, pc = curCellIndex_;
        if (!PrevPosition(pr, pc)) {
            // Already before the first cell.
            caret_ = pen_ = POINT{kMarginLeft, kMarginTop};
            caretState_ = kCaretAtStart;
            return 0;
        }
        ClearCaretFlags(curCell_);
        // When this fails, pr and pc must still name the first cell, since the other branch makes
        // that one current. From before cell 1 the caret thus goes before cell 0.
        if (PrevPosition(pr, pc)) {
            SetCurrent(pr, pc);
            SetCellFlags(curCell_, uint16_t(curCell_->flags | kCellCaretAfter));
            caretState_ = kCaretInside;
        } else {
            // One cell before the caret: it goes before that first cell.
            SetCurrent(pr, pc);
            SetCellFlags(curCell_, uint16_t(curCell_->flags | kCellCaretBefore));
            caretState_ = kCaretAtStart;
        }
    } else if (!atEnd && !(flags & kCellCaretAfter)) {
        return 0;
    } else {
        MoveLeftFromAfter();
    }
    AfterCaretMove(oldRun, oldCaret);
    return 0;
}

int CWordsBase::CollapseSelection(BoxOverlay* overlay, bool left)
{
    const int32_t oldRun = curRunIndex_;
    const POINT oldCaret = caret_;
    // Unmarking comes before the two ends are forgotten below, as they are what bounds the range.
    MarkSelection(overlay, curRunIndex_, curCellIndex_, selRunIndex_, selCellIndex_, false, true);
    selCount_ = 0;
    int32_t r = curRunIndex_, c = curCellIndex_;
    // The sign tells which end comes first. With the caret at cell 10 and the other end at 4 it is
    // -6, so collapsing left picks cell 4 and collapsing right stays at cell 10.
    const int32_t toSelection = CountBetween(r, c, selRunIndex_, selCellIndex_);
    if (left ? toSelection < 0 : toSelection >= 0) {
        r = selRunIndex_;
        c = selCellIndex_;
    }
    selRunIndex_ = -1;
    selCellIndex_ = -1;
    ClearCaretFlags(curCell_);
    SetCurrent(r, c);
    if (!curCell_) return -1;
    SetCellFlags(curCell_, uint16_t(curCell_->flags | kCellCaretAfter));
    if (left) {
        // Standing after the selection's first cell, one move left ends just before the selection.
        MoveLeftFromAfter();
    } else {
        int32_t lr, lc;
        caretState_ = LastCell(lr, lc) && lr == r && lc == c ? kCaretAtEnd : kCaretInside;
    }
    AfterCaretMove(oldRun, oldCaret);
    return 0;
}

// ---- Typing and deleting at the caret ------------------------------------------------------------------

int CWordsBase::InsertCodes(const int32_t* codes, int32_t count)
{
    SettlePending();
    RenderBeforeEdit();
    const int32_t n = count & 0xFF;
    if (n == 0 || !codes) return -1;
    // At the end of the text, or in an empty box, codes are appended. Elsewhere they are inserted
    // between cells, and a box without a caret refuses them.
    switch (caretState_) {
    case kCaretEmpty:
    case kCaretAtEnd:
    case kCaretAtEndClick:
        return AppendCodes(codes, n, false, nullptr);
    case kCaretInside:
    case kCaretAtStart:
    case kCaretInsideClick:
        return InsertCodesInside(codes, n);
    default:
        return -1;
    }
}

int CWordsBase::InsertCodesAfterFormat(const int32_t* codes, int32_t count)
{
    std::unique_ptr<EditTxn> txn = TakePending(kPendingBegunRun);
    // Only a run that was begun and is still empty can be completed. In other cases the insertion
    // falls back to ordinary typing.
    if (!txn || !curRun_ || !curRun_->cells.empty()) {
        // No run was begun (a box without a caret in the text): the codes go in as typed.
        if (txn) txn->Rollback();
        return InsertCodes(codes, count);
    }
    txn->Attach();
    // With nothing to insert the begun run is taken back, so that no empty run stays in the list.
    if (!codes || count <= 0) {
        txn->Rollback();
        return -1;
    }
    // The record goes along with the call, so the begun run and the codes put into it are kept or
    // undone as one edit.
    if (caretState_ == kCaretAtEnd || caretState_ == kCaretAtEndClick) return AppendCodes(codes, count, true, std::move(txn));
    return InsertCodesAfterFormatInside(codes, count, std::move(txn));
}

int CWordsBase::Backspace()
{
    SettlePending();
    RenderBeforeEdit();
    if (caretState_ == kCaretNone || caretState_ == kCaretAtStart || !curCell_ || runs_.empty()) return -1;
    try {
        // The end states are tested before the flags. Elsewhere the flag tells on which side of
        // its cell the caret stands, and so which cell lies to its left.
        if (caretState_ == kCaretAtEnd || caretState_ == kCaretAtEndClick) return BackspaceAtEnd();
        if (curCell_->flags & kCellCaretAfter) return BackspaceAfterCaretCell();
        if (curCell_->flags & kCellCaretBefore) return BackspaceBeforeCaretCell();
        return 0;
    } catch (const std::bad_alloc&) {
        return -1;   // the edit record took everything back
    }
}

int CWordsBase::DeleteForward()
{
    SettlePending();
    RenderBeforeEdit();
    if (caretState_ == kCaretNone || caretState_ == kCaretAtEnd || caretState_ == kCaretAtEndClick || !curCell_ ||
        runs_.empty())
        return -1;
    try {
        // The mirror of Backspace: a caret before its cell deletes that cell, and a caret after it
        // deletes the following one.
        if ((curCell_->flags & kCellCaretBefore) || caretState_ == kCaretAtStart) return DeleteCaretCell();
        if (curCell_->flags & kCellCaretAfter) return DeleteCellAfterCaret();
        return 0;
    } catch (const std::bad_alloc&) {
        return -1;   // the edit record took everything back
    }
}

// ---- The descriptor and drawing onto a surface ----------------------------------------------------------

BoxDescriptor& CWordsBase::GetDescriptor(BoxDescriptor& descriptor)
{
    // Starting from an empty descriptor keeps values from an earlier use out of the fields that
    // are not set below.
    descriptor = BoxDescriptor{};
    descriptor.runCount = int32_t(runs_.size());
    descriptor.box = boxRect_;
    descriptor.bitmapWidth = bitmapRect_.right - bitmapRect_.left;
    descriptor.bitmapHeight = bitmapRect_.bottom - bitmapRect_.top;
    const uint8_t axis = kind_ == kBoxKindVertical ? kBoxVertical : kBoxHorizontal;
    descriptor.flags = uint8_t(axis | (fixed_ ? kBoxFixed : 0));
    return descriptor;
}

int CWordsBase::DrawToGraphics(int32_t left, int32_t top, int32_t right, int32_t bottom, gdip::Graphics& graphics)
{
    if (runs_.empty()) return -1;
    const RECT area{left, top, right, bottom};
    // Runs are drawn in text order, and the first one that answers -1 ends the loop. That is not a
    // failure, so the result is still 0. Only a box without runs gives -1.
    for (WordsRun* run : runs_)
        if (DrawRunToGraphics(*run, graphics, area) == -1) break;
    return 0;
}

int CWordsBase::DrawMoveHandle()
{
    if (!host_) return 0;
    const RECT square = MoveHandleRect();
    const gdip::Image* handle = TheSkinResources().BoxFrame();
    DC* frame = host_->FrameBufferDC();
    if (handle && frame) {
        // The frame buffer shows only the part of the sheet given by this rectangle, so its corner
        // is subtracted to get positions inside the buffer.
        const RECT back = host_->BackBufferRect();
        gdip::Graphics graphics(frame);
        graphics.SetSmoothingMode(gdip::SmoothingModeAntiAlias);
        graphics.DrawImage(handle, gdip::Rect(square.left - back.left, square.top - back.top, 20, 20));
    }
    // The view is invalidated even when there was no image or buffer to draw with.
    RECT logical = square;
    const POINT origin = host_->SheetOrigin();
    OffsetRect(logical, -origin.x, -origin.y);
    host_->LogicalToDeviceRect(logical);
    // Grown after the conversion, so the margin is 10 device units. InvalidateHandle grows its
    // square before converting, and its margin is converted along with it.
    InflateRect(logical, 10, 10);
    host_->InvalidateView(logical, true);
    return 0;
}
