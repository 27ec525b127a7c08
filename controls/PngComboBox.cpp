/*
 * Runs a drop-down box whose rows are drawn in advance. AddItem lays a text out into cells, draws
 * them on a transparent bitmap and composes the row's face from it; the box reuses the bitmap of
 * the selected row for its own face. Clicks and moves in the dialog open and close the popup,
 * while the popup's own mouse and paint calls come in through the OnList methods and PaintList.
 * Create has to run before AddItem, because the rows take their width and position from the box.
 */
#include "controls/PngComboBox.h"

#include <algorithm>

#include "controls/DlgComboDrop.h"
#include "text/GlyphSource.h"
#include "text/TextMeasurer.h"

namespace {

// White with alpha 0, so the text bitmap lets the row fill or the skin background show through
// around the characters.
constexpr ARGB kClearWhite = 0x00FFFFFF;
constexpr ARGB kSelectedFill = 0x64C80000;
constexpr ARGB kHoverFill = 0x6400C800;
constexpr int32_t kTextOrigin = 3;

// Division rounded up, for a of 0 or more and b above 0: 256 / 256 gives 1, 257 / 256 gives 2.
int32_t CeilDiv(int32_t a, int32_t b) { return (a + b - 1) / b; }

std::unique_ptr<gdip::Bitmap> NewTextBitmap(int32_t w, int32_t h)
{
    auto bitmap = std::make_unique<gdip::Bitmap>(w, h);
    // A bitmap that could not be made is reported as null, so callers need only one test.
    if (bitmap->GetLastStatus() != gdip::Ok || bitmap->IsNull()) return nullptr;
    gdip::Graphics(bitmap.get()).Clear(kClearWhite);
    return bitmap;
}

}   // namespace

// ---- Rows ----------------------------------------------------------------------------------------

CComboItem::~CComboItem() { Free(); }

int CComboItem::Create(const DC* compatible, CPngComboBox* owner, const RECT& rect)
{
    rect_ = rect;
    owner_ = owner;
    selected_ = hover_ = 0;
    textBitmapWidth_ = 256;
    textBitmapHeight_ = 32;
    textBitmap_ = NewTextBitmap(textBitmapWidth_, textBitmapHeight_);
    textRight_ = kTextOrigin;
    // One text line: the bottom is 3 + 19 = 22 and does not change afterwards, so the bitmap
    // height comes out as 32.
    textBottom_ = kTextOrigin + 19;
    // The edit field's format, with the line word the font height + 3.
    run_.Format() = ControlTextFormat(0);
    run_.Format().lineWord = run_.Format().font.lfHeight + 3;
    (void)compatible;   // the row face is a surface of its own, filled white
    return face_.Make(rect.right - rect.left, rect.bottom - rect.top, nullptr, 0, 0) ? 0 : -1;
}

int CComboItem::SetText(const WString& text)
{
    if (text.empty()) return -1;
    cells_.clear();
    GlyphSource& glyphs = CurrentGlyphSource();
    TextMeasurer& measurer = CurrentTextMeasurer();
    int32_t x = kTextOrigin;
    for (char16_t c : text) {
        // Control characters get no cell and take no room.
        if (c < 32) continue;
        WordCell cell;
        cell.code = c;
        cell.x = x;
        cell.y = kTextOrigin;
        int32_t wordId = -1;
        // A hand-made glyph marks the cell as kCellGlyph; the other cells are drawn with the font
        // below.
        if (glyphs.FindGlyph(wordId, c, run_) == 0) {
            cell.kind = kCellGlyph;
            cell.glyphId = wordId;
        }
        const SIZE size = measurer.MeasureChar(run_.Format().font, c);
        // The cell stores its size in 16 bits, so the measured size is clamped rather than cut off
        // by the cast.
        cell.width = uint16_t(std::clamp<int32_t>(size.cx, 0, 0xFFFF));
        cell.height = uint16_t(std::clamp<int32_t>(size.cy, 0, 0xFFFF));
        cell.lineHeight = uint16_t(run_.Format().lineWord);
        cells_.push_back(cell);
        x += cell.width + run_.Format().spacing;
    }
    textRight_ = x;
    // The width grows in steps of 256: a text ending at 300 gets 512, a short one 256.
    const int32_t width = 256 * std::max(1, CeilDiv(textRight_, 256));
    const int32_t height = 32 * CeilDiv(textBottom_, 32);
    // Made aside first, so a failure leaves the row with its earlier bitmap instead of none.
    std::unique_ptr<gdip::Bitmap> bitmap = NewTextBitmap(width, height);
    if (!bitmap) return -1;
    textBitmap_ = std::move(bitmap);
    textBitmapWidth_ = width;
    textBitmapHeight_ = height;
    {
        // The inner block ends the Graphics object before DrawFace reads the bitmap.
        gdip::Graphics g(textBitmap_.get());
        g.SetTextRenderingHint(gdip::TextRenderingHintAntiAlias);
        gdip::Font font(run_.Format().font);
        for (WordCell& cell : cells_) {
            // A glyph that fails to draw falls through to the font, so the character still
            // appears.
            if (cell.kind == kCellGlyph &&
                glyphs.DrawGlyph(run_, cell, g, cell.x, cell.y, cell.x + cell.width, cell.y + cell.height) == 0)
                continue;
            DrawFontChar(g, font, run_.Format().colour, char16_t(cell.code), cell.x, cell.y);
        }
    }
    DrawFace();
    return 0;
}

void CComboItem::DrawCentred(gdip::Graphics& g, int32_t x, int32_t y, int32_t w, int32_t h) const
{
    if (!textBitmap_) return;
    // The extent is centred; when it is larger than the target, its middle part shows.
    auto place = [](int32_t extent, int32_t room, int32_t& dest, int32_t& src, int32_t& size) {
        // A 40-wide text in 100 pixels goes to 30 and is shown whole. The text height of 22 in a
        // 20-pixel row starts at source line (22 - 20) / 2 = 1 and shows 20 lines.
        if (extent <= room) {
            dest = (room - extent) / 2;
            src = 0;
            size = extent;
        } else {
            dest = 0;
            src = (extent - room) / 2;
            size = room;
        }
    };
    int32_t dx, sx, sw, dy, sy, sh;
    place(textRight_, w, dx, sx, sw);
    place(textBottom_, h, dy, sy, sh);
    // A target without width or height leaves nothing to draw.
    if (sw <= 0 || sh <= 0) return;
    g.DrawImage(textBitmap_.get(), gdip::Rect(x + dx, y + dy, sw, sh), sx, sy, sw, sh, gdip::UnitPixel);
}

void CComboItem::DrawFace()
{
    if (!face_.Exists()) return;
    const int32_t w = face_.Width(), h = face_.Height();
    // The white fill wipes the old overlays, which are translucent and would otherwise build up
    // with each redraw.
    face_.Dc().FillSolidRect(RECT{0, 0, w, h}, RGB(255, 255, 255));
    gdip::Graphics g(&face_.Dc());
    DrawCentred(g, 0, 0, w, h);
    if (selected_) {
        gdip::SolidBrush red(kSelectedFill);
        g.FillRectangle(&red, 0, 0, w, h);
    }
    // Drawn after the selected overlay, so a row that is both shows the two colours mixed.
    if (hover_) {
        gdip::SolidBrush green(kHoverFill);
        g.FillRectangle(&green, 0, 0, w, h);
    }
}

void CComboItem::DrawTextCentred(DC& target, const RECT& rect) const
{
    gdip::Graphics g(&target);
    DrawCentred(g, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

bool CComboItem::OnMouseMove(int32_t x, int32_t y)
{
    const uint8_t now = InRect(rect_, x, y) ? 1 : 0;
    // Reports entering and leaving alike, so the caller can repaint both the row left and the row
    // reached.
    if (now == hover_) return false;
    hover_ = now;
    DrawFace();
    return true;
}

void CComboItem::Free()
{
    face_.Free();
    textBitmap_.reset();
    cells_.clear();
}

// ---- The box -------------------------------------------------------------------------------------

void CPngComboBox::LoadArrowImages(const WString& folder)
{
    arrowUp_ = LoadSkinImage(folder, u"\\res\\ComboBtnUp.png");
    arrowDown_ = LoadSkinImage(folder, u"\\res\\ComboBtnDown.png");
}

int CPngComboBox::Create(const DC* background, Window* parent, CDlgComboDrop* drop, const RECT& rect)
{
    parent_ = parent;
    drop_ = drop;
    rect_ = rect;
    w_ = rect.right - rect.left;
    h_ = rect.bottom - rect.top;
    // The list starts with no height, and AddItem extends it by one row at a time.
    dropRect_ = RECT{rect.left, rect.bottom, rect.right, rect.bottom};
    open_ = 0;
    selected_ = -1;
    // The 20-pixel arrow sits in the square of side h_ at the right end, one pixel off centre
    // towards the top and left when there is room. For a box of 100 by 26, half is 3 and y0 is 2,
    // so it spans 76 to 96 across and 2 to 22 down. At a height of 20, y0 is 0.
    const int32_t half = (h_ - 20) / 2;
    const int32_t y0 = half > 0 ? half - 1 : 0;
    arrowRect_ = RECT{w_ - h_ + y0, y0, w_ - h_ + y0 + 20, y0 + 20};
    // Unlike the other controls, the box takes the background at its own coordinates.
    background_.Make(w_, h_, background, rect.left, rect.top);
    face_.Make(w_, h_, background, rect.left, rect.top);
    DrawArrow();
    if (parent_ && parent_->IsCreated()) parent_->InvalidateRect(&rect_, true);
    return 0;
}

int CPngComboBox::AddItem(const WString& text)
{
    // Rows are only appended, so a row's index equals its place in rows_, which selected_ relies
    // on. The third row (n = 2) spans 40 to 60, and the list is then 60 high.
    const int32_t n = int32_t(rows_.size());
    auto row = std::make_unique<CComboItem>();
    row->Create(&face_.Dc(), this, RECT{0, kComboRowHeight * n, w_, kComboRowHeight * n + kComboRowHeight});
    row->SetText(text);
    row->SetIndex(n);
    rows_.push_back(std::move(row));
    dropRect_.bottom = dropRect_.top + kComboRowHeight * (n + 1);
    return 0;
}

int CPngComboBox::SelectFirst()
{
    if (rows_.empty() || selected_ == 0) return -1;
    // The old row loses its overlay first, so that one row at a time looks selected.
    if (selected_ > 0 && size_t(selected_) < rows_.size()) {
        rows_[size_t(selected_)]->SetSelected(false);
        rows_[size_t(selected_)]->DrawFace();
    }
    rows_[0]->SetSelected(true);
    rows_[0]->DrawFace();
    selected_ = 0;
    DrawFace();
    InvalidateTextPart();
    return 0;
}

int CPngComboBox::SetItemSelected(int32_t index, bool selected)
{
    if (index < 0 || size_t(index) >= rows_.size()) return -1;
    // Changes the row's overlay alone; selected_ and the text in the box stay as they are.
    rows_[size_t(index)]->SetSelected(selected);
    rows_[size_t(index)]->DrawFace();
    return 0;
}

void CPngComboBox::DrawFace()
{
    if (!face_.Exists()) return;
    // Only the part left of the arrow square is restored, so the arrow need not be drawn again.
    face_.CopyFrom(background_, 0, 0, w_ - h_, h_);
    if (selected_ >= 0 && size_t(selected_) < rows_.size())
        rows_[size_t(selected_)]->DrawTextCentred(face_.Dc(), RECT{0, 0, w_ - h_, h_});
}

void CPngComboBox::DrawArrow()
{
    if (!face_.Exists()) return;
    // Restoring the square removes the previous arrow before the other one is drawn.
    face_.CopyFrom(background_, w_ - h_, 0, h_, h_);
    const gdip::Image* image = open_ ? arrowUp_.get() : arrowDown_.get();
    if (!image) return;
    gdip::Graphics g(&face_.Dc());
    g.SetInterpolationMode(gdip::InterpolationModeHighQualityBilinear);
    g.SetPixelOffsetMode(gdip::PixelOffsetModeHighQuality);
    g.DrawImage(image, gdip::Rect(arrowRect_.left, arrowRect_.top, 20, 20));
}

void CPngComboBox::Paint(DC& dc) const { face_.BlitTo(dc, rect_.left, rect_.top); }

void CPngComboBox::InvalidateArrowSquare()
{
    if (!parent_ || !parent_->IsCreated()) return;
    const RECT r{rect_.right - h_, rect_.top, rect_.right, rect_.bottom};
    parent_->InvalidateRect(&r, true);
}

void CPngComboBox::InvalidateTextPart()
{
    if (!parent_ || !parent_->IsCreated()) return;
    const RECT r{rect_.left, rect_.top, rect_.right - h_, rect_.bottom};
    parent_->InvalidateRect(&r, true);
}

void CPngComboBox::Open()
{
    open_ = 1;
    DrawArrow();
    InvalidateArrowSquare();
    if (!drop_ || !drop_->IsCreated() || !parent_) return;
    // The popup gets its owner before it is shown, so that its mouse and paint calls can reach
    // this box.
    drop_->SetOwner(this);
    POINT tl{dropRect_.left, dropRect_.top}, br{dropRect_.right, dropRect_.bottom};
    // The list is placed in screen coordinates at each opening, which follows a dialog that has
    // been moved.
    parent_->ClientToScreen(tl);
    parent_->ClientToScreen(br);
    drop_->MoveWindow(RECT{tl.x, tl.y, br.x, br.y}, true);
    drop_->Invalidate(true);
    drop_->ShowWindow(SW_SHOW);
}

void CPngComboBox::Close()
{
    open_ = 0;
    DrawArrow();
    InvalidateArrowSquare();
    if (drop_ && drop_->IsCreated()) drop_->ShowWindow(SW_HIDE);
    // Hover is cleared so that the list does not open next time with a stale highlight.
    for (auto& row : rows_) {
        if (!row->IsHovered()) continue;
        row->SetHovered(false);
        row->DrawFace();
    }
}

int CPngComboBox::OnLButtonDown(int32_t x, int32_t y)
{
    // Only the arrow square reacts; a click on the text part does nothing.
    if (x >= rect_.right - h_ && x < rect_.right && y >= rect_.top && y < rect_.bottom) {
        if (open_) Close();
        else Open();
    }
    return 0;
}

int CPngComboBox::OnMouseMove(POINT point)
{
    // Moves over the box itself keep the list open, so the pointer can travel from the arrow to
    // the rows.
    if (open_ && !InRect(rect_, point.x, point.y)) Close();
    return 0;
}

int CPngComboBox::OnListLButtonDown(int32_t x, int32_t y)
{
    if (rows_.empty()) return -1;
    CComboItem* hit = nullptr;
    for (auto& row : rows_)
        if (InRect(row->Rect(), x, y)) hit = row.get();
    // A press that hits no row just closes the list. A press on the row already selected also
    // leaves the selection alone and only drops its hover overlay.
    if (hit) {
        hit->SetHovered(false);
        hit->DrawFace();
        if (hit->Index() != selected_) {
            if (selected_ >= 0 && size_t(selected_) < rows_.size()) {
                rows_[size_t(selected_)]->SetSelected(false);
                rows_[size_t(selected_)]->DrawFace();
            }
            hit->SetSelected(true);
            hit->DrawFace();
            selected_ = hit->Index();
            // Drawn after selected_ has changed, as the box takes its text from that row.
            DrawFace();
            InvalidateTextPart();
        }
    }
    Close();
    return 0;
}

int CPngComboBox::OnListMouseMove(int32_t x, int32_t y)
{
    for (auto& row : rows_) {
        if (!row->OnMouseMove(x, y)) continue;
        // Just the rows whose hover changed are repainted, usually the one left and the one
        // entered.
        if (drop_ && drop_->IsCreated()) drop_->InvalidateRect(&row->Rect(), true);
    }
    return 0;
}

void CPngComboBox::PaintList(DC& dc)
{
    for (const auto& row : rows_) row->Face().BlitTo(dc, row->Rect().left, row->Rect().top);
}

void CPngComboBox::FreeResources()
{
    // The popup is released only if this box still owns it, as another box may have taken it over.
    // The destructor comes through here too, so the popup object must outlive the box.
    if (drop_ && drop_->Owner() == this) drop_->SetOwner(nullptr);
    rows_.clear();
    background_.Free();
    face_.Free();
    arrowUp_.reset();
    arrowDown_.reset();
}
