/*
 * Edits one line of text as a vector of cells, where each cell's x plus width and spacing is the
 * next cell's x. An edit erases the text bitmap from the changed cell on, alters the cells, lays
 * them out, resizes the bitmap and draws the tail again. A scroll rule and FinishCaretMove then
 * turn the caret's text position into a field position, and ComposeFace layers background, text
 * and selection. Dialog presses attach the shared input window to the field; its mouse and key
 * calls then act according to state_, which also fixes what caretIndex_ means.
 */
#include "controls/GlyphEdit.h"

#include <algorithm>

#include "common/Utilities.h"
#include "controls/DlgEditInput.h"
#include "platform/Clipboard.h"
#include "text/GlyphSource.h"
#include "text/TextMeasurer.h"

namespace {

// Alpha is zero, so the background shows through the text bitmap wherever no character is drawn.
constexpr ARGB kClearWhite = 0x00FFFFFF;
// Alpha 0x64 is 100 of 255, so the text stays readable under the fill, which ComposeFace lays over
// it.
constexpr ARGB kSelectionFill = 0x641010C0;
constexpr ARGB kUnderline = 0xC8101010;
// The clear button's strip at the right end of the field.
constexpr int32_t kClearStrip = 25;
// How far a drag must leave the press point before it selects.
constexpr int32_t kDragBox = 5;
// Room kept free after the text in the text bitmap, and inside the edges when scrolling.
constexpr int32_t kMargin = 16;

int32_t CeilDiv(int32_t a, int32_t b) { return (a + b - 1) / b; }

}   // namespace

CGlyphEdit::CGlyphEdit() { run_.Format() = ControlTextFormat(16); }

CGlyphEdit::~CGlyphEdit() { FreeResources(); }

// Create draws the button once, so pictures loaded after it appear only at the next
// DrawClearButton.
void CGlyphEdit::LoadClearButtonImages(const WString& folder)
{
    clearNormal_ = LoadSkinImage(folder, u"\\res\\EditClearBtnNorm.png");
    clearPressed_ = LoadSkinImage(folder, u"\\res\\EditClearBtnDown.png");
    clearHover_ = LoadSkinImage(folder, u"\\res\\EditClearBtnHover.png");
}

std::unique_ptr<gdip::Bitmap> CGlyphEdit::NewTextBitmap(int32_t width) const
{
    // A bitmap cannot have zero height, so a field too low for a text rectangle still gets one
    // row.
    auto bitmap = std::make_unique<gdip::Bitmap>(width, std::max<int32_t>(1, TextRectHeight()));
    if (bitmap->GetLastStatus() != gdip::Ok || bitmap->IsNull()) return nullptr;
    gdip::Graphics(bitmap.get()).Clear(kClearWhite);
    return bitmap;
}

// Widths go in steps of 256 so that most keystrokes need no new bitmap. A text of 240 pixels plus
// the margin of 16 gives 256; one of 241 gives 512.
int32_t CGlyphEdit::BitmapWidthFor(int32_t textWidth) { return 256 * std::max(1, CeilDiv(textWidth + kMargin, 256)); }

int CGlyphEdit::Create(Window* parent, const DC* background, CDlgEditInput* input, const RECT& rect, int32_t srcX,
                       int32_t srcY)
{
    parent_ = parent;
    input_ = input;
    rect_ = rect;
    const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    // Both inner rectangles are in field coordinates. A field of 200 by 30 gets the text rectangle
    // 2,1 to 173,27 and the button 177,4 to 198,25. The text ends before the button's strip, which
    // starts at 175, so either part can be redrawn alone.
    textRect_ = RECT{2, 1, w - 27, h - 3};
    const int32_t t = (h - 21) / 2;
    clearRect_ = RECT{w - 23, t, w - 2, t + 21};
    if (!background_.Make(w, h, background, rect.left + srcX, rect.top + srcY) ||
        !face_.Make(w, h, background, rect.left + srcX, rect.top + srcY)) {
        background_.Free();
        face_.Free();
        return -1;
    }
    run_.Format() = ControlTextFormat(16);
    font_ = std::make_unique<gdip::Font>(run_.Format().font);
    {
        // The underline goes into the background surface, so each ComposeFace brings it back with
        // the copy. The block ends the Graphics before that surface is read again.
        gdip::Graphics g(&background_.Dc());
        g.SetSmoothingMode(gdip::SmoothingModeAntiAlias);
        gdip::Pen pen(kUnderline, 2.0f);
        const float y = float(textRect_.bottom + 1);
        g.DrawLine(&pen, float(textRect_.left), y, float(textRect_.right), y);
    }
    textBitmap_ = NewTextBitmap(256);
    textBitmapWidth_ = 256;
    scroll_ = 0;
    // Centres the line in the text rectangle. The caret then reaches one pixel above the line and
    // two below it.
    textTop_ = (TextRectHeight() - run_.Format().lineWord) / 2;
    caretTextX_ = 0;
    caretX_ = textRect_.left;
    caretY_ = textRect_.top + textTop_ - 1;
    caretHeight_ = run_.Format().lineWord + 3;
    caretIndex_ = -1;
    selectionEnd_ = -1;
    active_ = 0;
    state_ = EditIdle;
    ComposeFace();
    DrawClearButton();
    InvalidateInDialog();
    return textBitmap_ ? 0 : -1;
}

void CGlyphEdit::Paint(DC& dc) const
{
    if (face_.Exists() && !active_) face_.BlitTo(dc, rect_.left, rect_.top);
}

// ---- Layout and rendering ------------------------------------------------------------------

int32_t CGlyphEdit::CellRight(int32_t i) const { return cells_[size_t(i)].x + cells_[size_t(i)].width + run_.Format().spacing; }

// Gives the cell at index the left edge x and places the rest after it. With spacing 1, widths 8
// and 9 laid out from 0 stand at 0 and 9, and TextWidth is 19. An index past the end changes
// nothing.
void CGlyphEdit::LayoutFrom(int32_t index, int32_t x)
{
    for (size_t i = size_t(std::max(0, index)); i < cells_.size(); ++i) {
        cells_[i].x = x;
        x += cells_[i].width + run_.Format().spacing;
    }
}

int32_t CGlyphEdit::TextWidth() const { return cells_.empty() ? 0 : CellRight(LastIndex()); }

// Swaps in an empty bitmap and scrolls back to the start; the caller has to draw the cells again.
// On failure the old bitmap, its width and the scroll stay.
int CGlyphEdit::ResetTextBitmap(int32_t textWidth)
{
    const int32_t width = BitmapWidthFor(textWidth);
    std::unique_ptr<gdip::Bitmap> bitmap = NewTextBitmap(width);
    if (!bitmap) return -1;
    textBitmap_ = std::move(bitmap);
    textBitmapWidth_ = width;
    scroll_ = 0;
    return 0;
}

// Keeps the pixels left of keptWidth when the width step changes. When it does not change, nothing
// is cleared, so callers erase the stale tail themselves with EraseFrom.
int CGlyphEdit::ResizeTextBitmap(int32_t keptWidth, int32_t textWidth)
{
    const int32_t width = BitmapWidthFor(textWidth);
    if (width == textBitmapWidth_ && textBitmap_) return 0;
    std::unique_ptr<gdip::Bitmap> bitmap = NewTextBitmap(width);
    if (!bitmap) return -1;
    const int32_t kept = std::min({keptWidth, textBitmapWidth_, width});
    if (kept > 0 && textBitmap_) {
        gdip::Graphics g(bitmap.get());
        // Copies the pixels with their alpha instead of blending them into the new bitmap.
        g.SetCompositingMode(gdip::CompositingModeSourceCopy);
        g.DrawImage(textBitmap_.get(), gdip::Rect(0, 0, kept, TextRectHeight()), 0, 0, kept, TextRectHeight(),
                    gdip::UnitPixel);
    }
    textBitmap_ = std::move(bitmap);
    textBitmapWidth_ = width;
    // The largest scroll at which the bitmap still fills the text rectangle: 85 for a bitmap of
    // 256 and a rectangle of 171. A shrunken bitmap pulls the scroll back to it, and a negative
    // limit becomes 0.
    const int32_t limit = textRect_.left + width - textRect_.right;
    if (limit < scroll_) scroll_ = std::max(0, limit);
    return 0;
}

// Takes its left edge from the cell at index, so it must run before that cell is removed or moved.
// It clears everything to the right, not just one cell.
int CGlyphEdit::EraseFrom(int32_t index)
{
    if (index < 0 || index > LastIndex() || !textBitmap_) return -1;
    const int32_t x = cells_[size_t(index)].x;
    gdip::Graphics g(textBitmap_.get());
    // With normal blending a brush of zero alpha would leave the old pixels in place; source copy
    // overwrites them.
    g.SetCompositingMode(gdip::CompositingModeSourceCopy);
    gdip::SolidBrush clear(kClearWhite);
    g.FillRectangle(&clear, x, 0, textBitmapWidth_ - x, TextRectHeight());
    return 0;
}

// Draws over what is there, so the area must be clear first, or the antialiased edges would darken
// and old shapes show through.
int CGlyphEdit::RenderFrom(int32_t index)
{
    if (index < 0 || index > LastIndex() || !textBitmap_) return -1;
    gdip::Graphics g(textBitmap_.get());
    g.SetTextRenderingHint(gdip::TextRenderingHintAntiAlias);
    GlyphSource& glyphs = CurrentGlyphSource();
    for (size_t i = size_t(index); i < cells_.size(); ++i) {
        WordCell& cell = cells_[i];
        // A cell whose glyph cannot be drawn falls through to the font, so the character still
        // appears.
        if (cell.kind == kCellGlyph &&
            glyphs.DrawGlyph(run_, cell, g, cell.x, cell.y, cell.x + cell.width, cell.y + cell.height) == 0)
            continue;
        DrawFontChar(g, *font_, run_.Format().colour, char16_t(cell.code), cell.x, cell.y);
    }
    return 0;
}

void CGlyphEdit::ComposeFace()
{
    if (!face_.Exists()) return;
    // The button's strip is left out, so the picture DrawClearButton put there survives.
    face_.CopyFrom(background_, 0, 0, face_.Width() - kClearStrip, face_.Height());
    if (!textBitmap_) return;
    gdip::Graphics g(&face_.Dc());
    const int32_t visible = std::min(TextRectWidth(), textBitmapWidth_ - scroll_);
    if (visible > 0)
        g.DrawImage(textBitmap_.get(), gdip::Rect(textRect_.left, textRect_.top, visible, TextRectHeight()), scroll_, 0,
                    visible, TextRectHeight(), gdip::UnitPixel);
    // At the start of a drag the state is already EditSelecting while selectionEnd_ is still -1,
    // and nothing is filled.
    if (state_ == EditSelecting && selectionEnd_ >= 0 && caretIndex_ >= 0) {
        // The drag may run either way, so the two indices are ordered first. The fill is then cut
        // to the text rectangle: at scroll 40, a selection from 30 to 70 becomes -10 to 30 and
        // fills 0 to 30.
        const int32_t lo = std::min(caretIndex_, selectionEnd_), hi = std::max(caretIndex_, selectionEnd_);
        const int32_t x0 = cells_[size_t(lo)].x - scroll_, x1 = CellRight(hi) - scroll_;
        if (x1 >= 0 && x0 <= TextRectWidth()) {
            const int32_t from = std::max(x0, 0), to = std::min(x1, TextRectWidth());
            gdip::SolidBrush fill(kSelectionFill);
            g.FillRectangle(&fill, textRect_.left + from, textRect_.top, to - from, TextRectHeight());
        }
    }
}

void CGlyphEdit::DrawClearButton()
{
    if (!face_.Exists()) return;
    face_.CopyFrom(background_, face_.Width() - kClearStrip, 0, kClearStrip, face_.Height());
    const gdip::Image* image = clearState_ == 2 ? clearPressed_.get() : clearState_ == 1 ? clearHover_.get()
                                                                                         : clearNormal_.get();
    face_.DrawImage(image, clearRect_.left, clearRect_.top);
}

void CGlyphEdit::DeleteAllCells() { cells_.clear(); }

void CGlyphEdit::LookUpGlyph(WordCell& cell) const
{
    int32_t wordId = -1;
    const bool found = CurrentGlyphSource().FindGlyph(wordId, uint32_t(cell.code), run_) == 0;
    cell.kind = found ? kCellGlyph : kCellFont;
    cell.glyphId = found ? wordId : -1;
}

// The position is provisional: x is the present caret position, which holds for one cell at the
// caret. Several cells made in a row get the same x until LayoutFrom spreads them. The size comes
// from the font even when a glyph is found.
WordCell CGlyphEdit::MakeCell(char16_t code) const
{
    WordCell cell;
    cell.code = code;
    LookUpGlyph(cell);
    const SIZE size = CurrentTextMeasurer().MeasureChar(run_.Format().font, code);
    cell.width = uint16_t(std::clamp<int32_t>(size.cx, 0, 0xFFFF));
    cell.height = uint16_t(std::clamp<int32_t>(size.cy, 0, 0xFFFF));
    cell.flags = 0;
    cell.lineHeight = uint16_t(run_.Format().lineWord);
    cell.x = caretTextX_;
    cell.y = textTop_;
    return cell;
}

// ---- Values ------------------------------------------------------------------------------

int CGlyphEdit::ClearAll()
{
    if (cells_.empty()) return -1;
    DeleteAllCells();
    ResetTextBitmap(0);
    caretIndex_ = -1;
    selectionEnd_ = -1;
    caretTextX_ = 0;
    caretX_ = textRect_.left;
    // A field being edited goes to EditAtEnd with index -1, so typing can go on at once; an
    // inactive one has no caret and stays idle.
    if (active_) {
        state_ = EditAtEnd;
        ComposeFace();
        InvalidateInput();
        ShowCaretHere();
    } else {
        state_ = EditIdle;
        ComposeFace();
        InvalidateInDialog();
    }
    return 0;
}

// Takes digits with an optional minus in front: "-12" passes, while "1-2", "+5" and an empty field
// do not.
bool CGlyphEdit::IsIntegerText() const
{
    if (cells_.empty()) return false;
    const int32_t first = cells_[0].code;
    if (!(first == u'-' || (first >= u'0' && first <= u'9'))) return false;
    for (size_t i = 1; i < cells_.size(); ++i)
        if (cells_[i].code < u'0' || cells_[i].code > u'9') return false;
    return true;
}

int CGlyphEdit::GetInt(int32_t& value) const
{
    if (!IsIntegerText()) return -1;
    // Read in 64 bits; a number outside the 32-bit range is no number.
    int64_t number = 0;
    for (size_t i = 0; i < cells_.size(); ++i) {
        if (cells_[i].code == u'-') continue;
        number = number * 10 + (cells_[i].code - u'0');
        // One more than INT32_MAX is let through, because "-2147483648" has that magnitude; the
        // check after the sign is applied rejects it without a minus. Stopping here also keeps a
        // long row of digits from overflowing the 64-bit number.
        if (number > int64_t(INT32_MAX) + 1) return -1;
    }
    if (cells_[0].code == u'-') number = -number;
    if (number > INT32_MAX || number < INT32_MIN) return -1;
    value = int32_t(number);
    return 0;
}

// On failure code is left as it was.
int CGlyphEdit::GetSingleChar(char16_t& code) const
{
    if (cells_.size() != 1 || cells_[0].code < 32) return -1;
    code = char16_t(cells_[0].code);
    return 0;
}

WString CGlyphEdit::Text() const
{
    WString text;
    for (const WordCell& c : cells_) text.push_back(char16_t(c.code));
    return text;
}

void CGlyphEdit::FreeResources()
{
    // The dialog frees its input window with its controls: the field forgets it and stands
    // inactive, so that a press that still arrives touches neither.
    input_ = nullptr;
    active_ = 0;
    state_ = EditIdle;
    caretIndex_ = -1;
    selectionEnd_ = -1;
    cells_.clear();
    background_.Free();
    face_.Free();
    textBitmap_.reset();
    clearNormal_.reset();
    clearPressed_.reset();
    clearHover_.reset();
}

// ---- Painting requests and the caret ---------------------------------------------------------

bool CGlyphEdit::InputStandsOverThis() const { return input_ && input_->IsShown() && input_->ActiveField() == this; }

void CGlyphEdit::InvalidateInput()
{
    if (input_ && input_->IsCreated()) input_->InvalidateRect(nullptr, false);
}

// Repaints through the dialog, for a field without the input window over it; rect_ is in dialog
// coordinates.
void CGlyphEdit::InvalidateInDialog()
{
    if (parent_ && parent_->IsCreated()) parent_->InvalidateRect(&rect_, true);
}

// Creating a caret replaces the earlier one and leaves the new one hidden, hence the ShowCaret
// call. The width is a rounded tenth of the height: (19 + 5) / 10 gives 2 pixels.
void CGlyphEdit::ShowCaretHere()
{
    if (!input_) return;
    CreateCaret(input_, (caretHeight_ + 5) / 10, caretHeight_);
    SetCaretPos(caretX_, caretY_);
    ShowCaret(input_);
}

void CGlyphEdit::MoveCaret() { SetCaretPos(caretX_, caretY_); }

// Hide calls add up in Windows and each needs its own show call, so either is made only when the
// caret's present state differs.
void CGlyphEdit::ShowOrHideCaretAfterScroll()
{
    const bool inside = caretX_ >= textRect_.left && caretX_ <= textRect_.right;
    const CaretInfo caret = GetCaretState();
    if (inside) {
        SetCaretPos(caretX_, caretY_);
        if (!caret.visible) ShowCaret(input_);
    } else if (caret.visible) {
        HideCaret(input_);
    }
}

// Scrolls when the caret is past the right edge, leaving the margin after it. With a rectangle of
// 171 and the caret at 200, scroll 0 becomes 45 and the caret shows at 155. Only scroll_ changes;
// the caller recomputes caretX_ and composes the face.
void CGlyphEdit::ApplyRightRule()
{
    if (caretTextX_ - scroll_ > TextRectWidth()) scroll_ = caretTextX_ - TextRectWidth() + kMargin;
}

// The mirror case: with scroll 90 and the caret at 50, scroll becomes 34 and the caret shows at
// 16. A caret at 10 has no room for the margin, so scroll becomes 10 and it stands at the edge.
void CGlyphEdit::ApplyLeftRule()
{
    if (caretTextX_ - scroll_ < 0) scroll_ = caretTextX_ >= kMargin ? caretTextX_ - kMargin : caretTextX_;
}

// Runs after the scroll rule, since both caretX_ and the face depend on the final scroll_.
void CGlyphEdit::FinishCaretMove()
{
    caretX_ = textRect_.left + caretTextX_ - scroll_;
    ComposeFace();
    InvalidateInput();
    MoveCaret();
}

// An unchanged state returns early, so mouse moves do not repaint the button each time. The input
// window shares the field's coordinates; for the dialog the rectangle is shifted by the field's
// position.
void CGlyphEdit::SetClearState(uint8_t state, bool inInputWindow)
{
    if (state == clearState_) return;
    clearState_ = state;
    DrawClearButton();
    if (inInputWindow) {
        if (input_ && input_->IsCreated()) input_->InvalidateRect(&clearRect_, true);
    } else if (parent_ && parent_->IsCreated()) {
        RECT r = clearRect_;
        OffsetRect(r, rect_.left, rect_.top);
        parent_->InvalidateRect(&r, true);
    }
}

// ---- Mouse from the dialog -------------------------------------------------------------------

void CGlyphEdit::Deactivate()
{
    // Must come before state_ and caretIndex_ are reset, as EndSelection needs both to find the
    // marked cells.
    if (EndSelection() == 0) ComposeFace();
    active_ = 0;
    state_ = EditIdle;
    caretIndex_ = -1;
    // Another field may have taken the input window over; its caret, capture and window must then
    // stay as they are.
    if (InputStandsOverThis()) {
        if (Window::GetCapture() == input_) Window::ReleaseCapture();
        DestroyCaret();
        input_->Hide();
    }
    InvalidateInDialog();
}

// A press outside the field ends its editing and returns 0; one inside that hits neither the text
// nor the button returns -1.
int CGlyphEdit::OnLButtonDown(int32_t x, int32_t y)
{
    if (!InRect(rect_, x, y)) {
        if (active_) Deactivate();
        return 0;
    }
    const int32_t fx = x - rect_.left, fy = y - rect_.top;
    if (InRect(textRect_, fx, fy)) {
        if (!input_) return -1;
        if (!active_) {
            // The window still stands over another field, so that field's caret goes before the
            // window moves.
            if (input_->IsShown()) DestroyCaret();
            input_->StandOver(this, rect_);
            active_ = 1;
        }
        pressPoint_ = POINT{fx, fy};
        input_->SetFocus();
        // The press went to the dialog, but the drag that may follow has to reach the input
        // window.
        input_->SetCapture();
        // The old selection is unmarked before HitTest overwrites caretIndex_, which is one end of
        // the marked range.
        if (EndSelection() == 0) {
            ComposeFace();
            InvalidateInput();
        }
        HitTest(fx, fy);
        if (state_ != EditIdle) ShowCaretHere();
        return 0;
    }
    if (InRect(clearRect_, fx, fy)) {
        ClearAll();
        if (parent_) parent_->SetCapture();
        SetClearState(2, false);
        return 0;
    }
    return -1;
}

int CGlyphEdit::OnLButtonUp(int32_t x, int32_t y)
{
    SetClearState(InRect(clearRect_, x - rect_.left, y - rect_.top) ? 1 : 0, false);
    return 0;
}

// A move sets the button as a release does, so the pressed picture gives way to the hover or
// normal one at the first move.
int CGlyphEdit::OnMouseMove(POINT point) { return OnLButtonUp(point.x, point.y); }

// Replaces the text, dropping codes below 32, so a line break between "a" and "b" leaves "ab".
// State, caret index and selection end are not touched, so it is meant for a field that is not
// being edited.
int CGlyphEdit::SetText(const WString& text)
{
    EraseFrom(0);
    DeleteAllCells();
    caretTextX_ = 0;
    for (char16_t c : text)
        if (c >= 32) cells_.push_back(MakeCell(c));
    LayoutFrom(0, 0);
    // Without a bitmap for the new text the field becomes empty, so that cells and bitmap still
    // agree.
    if (ResetTextBitmap(TextWidth()) != 0) {
        cells_.clear();
        ResetTextBitmap(0);
    }
    RenderFrom(0);
    scroll_ = 0;
    ComposeFace();
    if (InputStandsOverThis()) InvalidateInput();
    else InvalidateInDialog();
    return 0;
}

int CGlyphEdit::RefreshGlyphs()
{
    if (cells_.empty()) return -1;
    // Only the kind and glyph id are looked up again. Cell widths come from the font and do not
    // change, so layout, caret and scroll remain valid.
    for (WordCell& cell : cells_) LookUpGlyph(cell);
    EraseFrom(0);
    RenderFrom(0);
    ComposeFace();
    if (InputStandsOverThis()) InvalidateInput();
    else InvalidateInDialog();
    return 0;
}

// ---- Mouse from the input window -----------------------------------------------------------

int CGlyphEdit::OnInputLButtonDown(int32_t x, int32_t y)
{
    if (InRect(textRect_, x, y)) {
        const bool ended = EndSelection() == 0;
        if (ended) {
            ComposeFace();
            InvalidateInput();
        }
        pressPoint_ = POINT{x, y};
        HitTest(x, y);
        if (ended) {
            ComposeFace();
            InvalidateInput();
        }
        if (state_ != EditIdle) ShowCaretHere();
        return 0;
    }
    if (InRect(clearRect_, x, y)) {
        ClearAll();
        SetClearState(2, true);
        return 0;
    }
    return -1;
}

// Sets state, caret index and caret position together from a point in the text rectangle; y plays
// no part. It discards any selecting state, so EndSelection has to run first.
void CGlyphEdit::HitTest(int32_t x, int32_t y)
{
    state_ = EditIdle;
    const int32_t tx = x - textRect_.left + scroll_;
    if (cells_.empty()) {
        caretX_ = textRect_.left;
        caretTextX_ = 0;
        caretIndex_ = -1;
        state_ = EditAtEnd;
        return;
    }
    bool found = false;
    for (int32_t i = 0; i <= LastIndex(); ++i) {
        const int32_t left = cells_[size_t(i)].x, right = CellRight(i);
        if (tx < left || tx > right) continue;
        // The caret goes before a cell up to 60 percent of its width and after it beyond that. For
        // a cell from 20 to 30 the split is 26: 26 goes before, 27 after. "After" means before the
        // next cell, or EditAtEnd for the last one.
        const int32_t split = int32_t(0.4 * left + 0.6 * right);
        if (tx <= split) {
            caretIndex_ = i;
            caretTextX_ = left;
            state_ = EditBeforeCell;
        } else if (i == LastIndex()) {
            caretIndex_ = i;
            caretTextX_ = right;
            state_ = EditAtEnd;
        } else {
            caretIndex_ = i + 1;
            caretTextX_ = right;
            state_ = EditBeforeCell;
        }
        found = true;
        break;
    }
    // For a press inside the text rectangle this means right of the text, so the caret goes to the
    // end.
    if (!found) {
        caretIndex_ = LastIndex();
        caretTextX_ = CellRight(LastIndex());
        state_ = EditAtEnd;
    }
    caretX_ = textRect_.left + caretTextX_ - scroll_;
}

// A point right of the text counts as the last cell, so a drag into the empty space selects to the
// end. An edge shared by two cells belongs to the left one.
int CGlyphEdit::CellAtX(int32_t& index, int32_t x) const
{
    if (cells_.empty()) return -1;
    const int32_t tx = x - textRect_.left + scroll_;
    if (tx < cells_[0].x) return -1;
    for (int32_t i = 0; i <= LastIndex(); ++i)
        if (tx >= cells_[size_t(i)].x && tx <= CellRight(i)) {
            index = i;
            return 0;
        }
    index = LastIndex();
    return 0;
}

// Both ends are included, may come in either order and are cut to the existing cells. The flags
// only record the selection; ComposeFace draws it from the two indices.
void CGlyphEdit::MarkRange(int32_t from, int32_t to, bool selected)
{
    const int32_t lo = std::max(0, std::min(from, to)), hi = std::min(LastIndex(), std::max(from, to));
    for (int32_t i = lo; i <= hi; ++i) {
        if (selected) cells_[size_t(i)].flags |= kCellHighlighted;
        else cells_[size_t(i)].flags &= uint16_t(~kCellHighlighted);
    }
}

// Returns 0 only when there was a range to drop, which tells callers to repaint. It leaves the
// field idle, so the caller sets the next state, as HitTest does.
int CGlyphEdit::EndSelection()
{
    if (state_ != EditSelecting || selectionEnd_ < 0) return -1;
    MarkRange(caretIndex_, selectionEnd_, false);
    selectionEnd_ = -1;
    state_ = EditIdle;
    return 0;
}

int CGlyphEdit::OnInputMouseMove(bool captured, int32_t x, int32_t y)
{
    if (!captured) {
        SetClearState(InRect(clearRect_, x, y) ? 1 : 0, true);
        return 0;
    }
    if (state_ == EditIdle) return -1;
    if (state_ == EditBeforeCell || state_ == EditAtEnd) {
        // Small movements stay a click: after a press at 40, x from 35 to 44 selects nothing,
        // while 34 or 45 starts the drag.
        if (x >= pressPoint_.x - kDragBox && x < pressPoint_.x + kDragBox && y >= pressPoint_.y - kDragBox &&
            y < pressPoint_.y + kDragBox)
            return -1;
        // Kept so that DeleteSelection can restore the caret if the drag never reaches a cell.
        stateBeforeDrag_ = state_;
        state_ = EditSelecting;
    }
    // Outside the text rectangle each move scrolls by 2 pixels and the selection stays; it grows
    // again once the mouse is back inside. The right limit leaves the margin after the text: 300 +
    // 16 - 171 = 145.
    if (x < textRect_.left || x >= textRect_.right) {
        int32_t scroll = scroll_;
        if (x < textRect_.left) {
            if (scroll_ > 0) scroll = std::max(0, scroll_ - 2);
        } else {
            const int32_t limit = TextWidth() + kMargin - TextRectWidth();
            if (limit > 0 && scroll_ < limit) scroll = std::min(limit, scroll_ + 2);
        }
        if (scroll == scroll_) return 0;
        scroll_ = scroll;
        caretX_ = textRect_.left + caretTextX_ - scroll_;
        ComposeFace();
        InvalidateInput();
        ShowOrHideCaretAfterScroll();
        return 0;
    }
    int32_t c = -1;
    if (CellAtX(c, x) != 0 || c == selectionEnd_ || caretIndex_ < 0) return 0;
    // The whole old range is unmarked first, so cells drop out when the drag turns back.
    // caretIndex_ stays as the fixed end.
    if (selectionEnd_ >= 0) MarkRange(caretIndex_, selectionEnd_, false);
    MarkRange(caretIndex_, c, true);
    selectionEnd_ = c;
    ComposeFace();
    InvalidateInput();
    ShowOrHideCaretAfterScroll();
    return 0;
}

// ---- Keys ------------------------------------------------------------------------------------

int CGlyphEdit::InsertChar(char16_t code)
{
    if (code < 32) return -1;
    // Leaves a caret state at the deletion point, so the new character takes the selection's
    // place. MakeCell must follow, because it reads the caret position.
    if (state_ == EditSelecting) DeleteSelection();
    if (state_ != EditAtEnd && state_ != EditBeforeCell) return -1;
    WordCell cell = MakeCell(code);
    const int32_t advance = cell.width + run_.Format().spacing;
    const int32_t x = caretTextX_;
    // Done before the cells change, so a failure here inserts nothing. The pixels left of the
    // caret are kept.
    if (ResizeTextBitmap(x, TextWidth() + advance) != 0) return -1;
    if (state_ == EditAtEnd) {
        cells_.push_back(cell);
        caretTextX_ += advance;
        caretIndex_ = LastIndex();
        RenderFrom(caretIndex_);
    } else {
        EraseFrom(caretIndex_);
        cells_.insert(cells_.begin() + caretIndex_, cell);
        LayoutFrom(caretIndex_, x);
        caretTextX_ += advance;
        RenderFrom(caretIndex_);
        // The index follows the character that stood behind the caret, now one place further on.
        ++caretIndex_;
    }
    ApplyRightRule();
    FinishCaretMove();
    return 0;
}

int CGlyphEdit::Backspace()
{
    // Before the first cell there is nothing to the left to remove.
    if (state_ == EditIdle || cells_.empty() || (state_ == EditBeforeCell && caretIndex_ == 0)) return -1;
    if (state_ == EditSelecting) return DeleteSelection();
    if (state_ == EditAtEnd) {
        const int32_t last = LastIndex();
        const int32_t x = cells_[size_t(last)].x;
        EraseFrom(last);
        cells_.pop_back();
        ResizeTextBitmap(x, TextWidth());
        caretTextX_ = x;
        // Stays the index of the last cell and becomes -1 when the text is now empty, as EditAtEnd
        // requires.
        --caretIndex_;
    } else {
        // Removes the cell before the caret. In "abc" with the caret before "c" at index 2, "b"
        // goes and the caret index becomes 1, which is "c" again.
        const int32_t i = caretIndex_ - 1;
        const int32_t x = cells_[size_t(i)].x;
        EraseFrom(i);
        cells_.erase(cells_.begin() + i);
        LayoutFrom(i, x);
        ResizeTextBitmap(x, TextWidth());
        RenderFrom(i);
        caretTextX_ = x;
        --caretIndex_;
    }
    ApplyLeftRule();
    FinishCaretMove();
    return 0;
}

int CGlyphEdit::DeleteForward()
{
    if (state_ == EditIdle || state_ == EditAtEnd || cells_.empty()) return -1;
    if (state_ == EditSelecting) return DeleteSelection();
    const int32_t i = caretIndex_;
    const int32_t x = cells_[size_t(i)].x;
    EraseFrom(i);
    cells_.erase(cells_.begin() + i);
    // The last cell was removed, so no cell follows the caret and the state has to change to
    // EditAtEnd.
    if (i > LastIndex()) {
        state_ = EditAtEnd;
        caretIndex_ = i - 1;
    } else {
        LayoutFrom(i, x);
    }
    ResizeTextBitmap(x, TextWidth());
    if (state_ == EditBeforeCell) RenderFrom(i);
    caretTextX_ = x;
    ApplyRightRule();
    ApplyLeftRule();
    FinishCaretMove();
    return 0;
}

int CGlyphEdit::CaretLeft()
{
    if (state_ == EditIdle || state_ == EditSelecting || cells_.empty()) return -1;
    // At the end the index already names the last cell, so the step only changes the state and
    // moves the caret to that cell's left edge. CaretRight undoes it the same way.
    if (state_ == EditAtEnd) {
        state_ = EditBeforeCell;
        caretIndex_ = LastIndex();
    } else {
        if (caretIndex_ == 0) return -1;
        --caretIndex_;
    }
    caretTextX_ = cells_[size_t(caretIndex_)].x;
    ApplyLeftRule();
    FinishCaretMove();
    return 0;
}

int CGlyphEdit::CaretRight()
{
    if (state_ != EditBeforeCell || cells_.empty()) return -1;
    if (caretIndex_ == LastIndex()) {
        state_ = EditAtEnd;
        caretTextX_ = CellRight(caretIndex_);
    } else {
        ++caretIndex_;
        caretTextX_ = cells_[size_t(caretIndex_)].x;
    }
    ApplyRightRule();
    FinishCaretMove();
    return 0;
}

int CGlyphEdit::DeleteSelection()
{
    if (state_ != EditSelecting) return -1;
    if (cells_.empty()) {
        state_ = EditAtEnd;
        return -1;
    }
    // The drag has not reached a cell yet. The caret state from before it returns, so InsertChar
    // and InsertString can go on at the caret.
    if (selectionEnd_ < 0) {
        state_ = stateBeforeDrag_;
        return -1;
    }
    const int32_t lo = std::min(caretIndex_, selectionEnd_), hi = std::max(caretIndex_, selectionEnd_);
    // Has to be read before the cells are erased. With six cells, deleting 2 to 5 leaves EditAtEnd
    // with index 1, while deleting 2 to 3 leaves EditBeforeCell with index 2.
    const bool toEnd = hi == LastIndex();
    selectionEnd_ = -1;
    const int32_t x = cells_[size_t(lo)].x;
    EraseFrom(lo);
    cells_.erase(cells_.begin() + lo, cells_.begin() + hi + 1);
    caretTextX_ = x;
    if (toEnd) {
        state_ = EditAtEnd;
        caretIndex_ = lo - 1;
        ResizeTextBitmap(x, TextWidth());
    } else {
        state_ = EditBeforeCell;
        caretIndex_ = lo;
        LayoutFrom(lo, x);
        ResizeTextBitmap(x, TextWidth());
        RenderFrom(lo);
    }
    // Drag scrolling can leave the start of the selection on either side of the visible part, so
    // both rules are applied.
    ApplyRightRule();
    ApplyLeftRule();
    caretX_ = textRect_.left + caretTextX_ - scroll_;
    ComposeFace();
    InvalidateInput();
    // The drag may have hidden the caret while scrolling, so it is created again and shown, not
    // just moved.
    ShowCaretHere();
    return 0;
}

int CGlyphEdit::InsertString(const WString& text)
{
    if (state_ == EditIdle || text.empty()) return -1;
    if (state_ == EditSelecting) DeleteSelection();
    if (state_ != EditAtEnd && state_ != EditBeforeCell) return -1;
    // The cells are collected first, so the bitmap is resized once for the full width and no cell
    // is inserted if that fails.
    std::vector<WordCell> added;
    int32_t width = 0;
    for (char16_t c : text) {
        if (c < 32) continue;
        added.push_back(MakeCell(c));
        width += added.back().width + run_.Format().spacing;
    }
    if (added.empty()) return -1;
    const int32_t x = caretTextX_;
    if (ResizeTextBitmap(x, TextWidth() + width) != 0) return -1;
    if (state_ == EditBeforeCell) {
        EraseFrom(caretIndex_);
        cells_.insert(cells_.begin() + caretIndex_, added.begin(), added.end());
        LayoutFrom(caretIndex_, x);
        RenderFrom(caretIndex_);
        caretIndex_ += int32_t(added.size());
        // The caret stays before the same character as before: pasting "xy" into "ac" before "c"
        // moves the index from 1 to 3.
        caretTextX_ = cells_[size_t(caretIndex_)].x;
    } else {
        const int32_t first = int32_t(cells_.size());
        cells_.insert(cells_.end(), added.begin(), added.end());
        // The new cells all carry the same x from MakeCell and are spread out here before drawing.
        LayoutFrom(first, x);
        RenderFrom(first);
        caretIndex_ = LastIndex();
        caretTextX_ = CellRight(caretIndex_);
    }
    ApplyRightRule();
    FinishCaretMove();
    return 0;
}

// ---- Clipboard -----------------------------------------------------------------------------

int CGlyphEdit::GetSelectedText(WString& text) const
{
    // Without a selected range text is left as it was, and Copy then does not touch the clipboard.
    if (state_ != EditSelecting || selectionEnd_ < 0 || caretIndex_ < 0) return -1;
    const int32_t lo = std::min(caretIndex_, selectionEnd_), hi = std::max(caretIndex_, selectionEnd_);
    text.clear();
    for (int32_t i = lo; i <= hi; ++i) text.push_back(char16_t(cells_[size_t(i)].code));
    return 0;
}

int CGlyphEdit::Copy()
{
    WString text;
    if (GetSelectedText(text) != 0) return -1;
    return PutClipboardTexts(text, WideToAnsi(text)) ? 0 : -1;
}

// Unicode text is tried first, as ANSI text cannot hold characters outside its code page. Once
// Unicode text is found its result is final, even when nothing could be inserted.
int CGlyphEdit::Paste()
{
    if (state_ == EditIdle) return -1;
    WString text;
    if (GetClipboardUnicodeText(text)) return InsertString(text);
    std::string ansi;
    if (GetClipboardAnsiText(ansi)) return InsertString(AnsiToWide(ansi));
    return -1;
}
