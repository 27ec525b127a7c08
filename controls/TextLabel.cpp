/*
 * Turns a string into a finished label face that Paint only has to copy. SetText runs a fixed
 * chain: characters become cells, layout gives them positions and the text extent, the extent
 * sizes a transparent bitmap, the glyphs are drawn there, and the result is centred over the saved
 * background. Each step reads what the one before it stored in the members, so the order cannot
 * change. Create must come first, since it makes the surfaces and sets the label's rectangle.
 */
#include "controls/TextLabel.h"

#include <algorithm>

#include "text/TextMeasurer.h"

namespace {

// Alpha is 0, so the dialog background shows through wherever no glyph is drawn.
constexpr ARGB kClearWhite = 0x00FFFFFF;

std::unique_ptr<gdip::Bitmap> ClearedBitmap(int32_t w, int32_t h)
{
    auto bitmap = std::make_unique<gdip::Bitmap>(w, h);
    if (bitmap->GetLastStatus() != gdip::Ok || bitmap->IsNull()) return nullptr;
    gdip::Graphics(bitmap.get()).Clear(kClearWhite);
    return bitmap;
}

// Rounds up for a non-negative a and a positive b: 257 over 256 gives 2.
int32_t CeilDiv(int32_t a, int32_t b) { return (a + b - 1) / b; }

}   // namespace

CTextLabel::CTextLabel() : format_(ControlTextFormat(16 + 3)) {}

int CTextLabel::Create(const DC* background, Window* parent, const RECT& rect, int32_t srcX, int32_t srcY)
{
    rect_ = rect;
    parent_ = parent;
    const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    // Adding the offset turns the label's place in the dialog into its place in the background
    // bitmap. Both surfaces are made or neither is kept.
    if (!background_.Make(w, h, background, rect.left + srcX, rect.top + srcY) ||
        !face_.Make(w, h, background, rect.left + srcX, rect.top + srcY)) {
        background_.Free();
        face_.Free();
        return -1;
    }
    textBitmap_ = ClearedBitmap(256, 32);
    format_ = ControlTextFormat(16 + 3);
    extentRight_ = 3;
    extentBottom_ = 3;
    return 0;
}

int CTextLabel::SetText(const WString& text)
{
    if (text.empty()) return -1;
    BuildCells(text);
    Layout();
    if (SizeTextBitmap() != 0) return -1;
    RenderText();
    ComposeFace();
    if (parent_) parent_->InvalidateRect(&rect_, true);
    return 0;
}

void CTextLabel::BuildCells(const WString& text)
{
    cells_.clear();
    for (char16_t c : text) {
        // Control characters are dropped apart from the break, so the line feed of a CR LF pair
        // adds no cell.
        if (c < 32 && c != kBreakCode) continue;
        WordCell cell;
        cell.code = c;
        cell.kind = kCellFont;
        cell.glyphId = -1;
        cell.lineHeight = uint16_t(format_.lineWord);
        cells_.push_back(cell);
    }
}

void CTextLabel::Layout()
{
    // Text starts 3 pixels in from both edges. With no spacing, characters 8 and 7 wide land at x
    // 3 and 11, and the extent becomes 18 by 22.
    int32_t x = 3, y = 3;
    extentRight_ = 3;
    extentBottom_ = 3;
    TextMeasurer& measurer = CurrentTextMeasurer();
    for (WordCell& cell : cells_) {
        cell.x = x;
        cell.y = y;
        if (cell.IsBreak()) {
            cell.width = 0;
            cell.height = kLinePitch;
            extentRight_ = std::max(extentRight_, x);
            extentBottom_ = std::max(extentBottom_, y + kLinePitch);
            y += kLinePitch;
            x = 3;
            continue;
        }
        const SIZE size = measurer.MeasureChar(format_.font, char16_t(cell.code));
        cell.width = uint16_t(std::max<int32_t>(0, size.cx));
        cell.height = uint16_t(std::max<int32_t>(0, size.cy));
        x += cell.width + format_.spacing;
    }
    // A break has already closed its line in the loop, so just an unbroken last line is added
    // here; a trailing break adds no empty line.
    if (!cells_.empty() && !cells_.back().IsBreak()) {
        extentRight_ = std::max(extentRight_, x);
        extentBottom_ = std::max(extentBottom_, y + kLinePitch);
    }
}

int CTextLabel::SizeTextBitmap()
{
    // Sizes go up in blocks of 256 by 32: an extent of 300 by 41 needs 512 by 64.
    const int32_t w = 256 * std::max(1, CeilDiv(extentRight_, 256));
    const int32_t h = 32 * std::max(1, CeilDiv(extentBottom_, 32));
    std::unique_ptr<gdip::Bitmap> bitmap = ClearedBitmap(w, h);
    if (!bitmap) return -1;
    textBitmap_ = std::move(bitmap);
    return 0;
}

void CTextLabel::RenderText()
{
    if (!textBitmap_) return;
    gdip::Graphics g(textBitmap_.get());
    g.SetTextRenderingHint(gdip::TextRenderingHintAntiAlias);
    gdip::Font font(format_.font);
    for (const WordCell& cell : cells_)
        if (!cell.IsBreak()) DrawFontChar(g, font, format_.colour, char16_t(cell.code), cell.x, cell.y);
}

POINT CTextLabel::TextOrigin() const
{
    const int32_t w = rect_.right - rect_.left, h = rect_.bottom - rect_.top;
    // An extent of 18 by 22 in a 200 by 40 label starts at (91, 9). Text larger than the label
    // starts at 0 and loses its right or bottom part.
    return POINT{std::max(0, (w - extentRight_) / 2), std::max(0, (h - extentBottom_) / 2)};
}

void CTextLabel::ComposeFace()
{
    if (!face_.Exists()) return;
    // The text bitmap is transparent, so without a fresh background the previous text would remain
    // visible beneath it.
    face_.CopyFrom(background_, 0, 0, face_.Width(), face_.Height());
    if (!textBitmap_) return;
    const POINT at = TextOrigin();
    face_.DrawImage(textBitmap_.get(), at.x, at.y);
}

void CTextLabel::Paint(DC& dc) const { face_.BlitTo(dc, rect_.left, rect_.top); }

void CTextLabel::FreeResources()
{
    background_.Free();
    face_.Free();
    textBitmap_.reset();
    cells_.clear();
}
