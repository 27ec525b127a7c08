/*
 * Holds one glyph version as a picture box and two buttons, and carries out its deletion or change
 * of mark. Create makes the surfaces and must come first; SetVersion then decodes the record and
 * renders the preview into the box surface, which Draw merely copies. The cell has no window: it
 * adds its place in the strip to turn cell coordinates into dialog ones, and subtracts it from
 * mouse points. The marking methods update the cell and the cache, while the list changes the
 * database beforehand.
 */
#include "glyphs/ui/WordNoteItem.h"

#include <algorithm>

#include "common/PrivateMessages.h"
#include "controls/SkinSurface.h"
#include "glyphs/GlyphDatabase.h"
#include "glyphs/GlyphPayload.h"
#include "glyphs/WordCache.h"
#include "glyphs/ui/WordNoteList.h"

namespace {

const char16_t* const kManageFolder = u"\\res\\DlgWordManage\\";

// Alpha 0x64 is 100 of 255, so the glyph stays visible beneath the tint.
constexpr ARGB kInUseTint = 0x64C80000;
const RECT kUseRect{7, 64, 57, 89};
const RECT kDeleteRect{7, 114, 57, 139};


}   // namespace

int CWordNoteItem::Create(CWordNoteList* list, int32_t slot, int32_t halfFlag)
{
    list_ = list;
    halfFlag_ = halfFlag;
    // Slot 2 covers x 144 to 208, leaving 8 pixels before slot 3 at 216.
    rect_ = RECT{kPitch * slot, 0, kPitch * slot + kWidth, kHeight};
    // The half-width box is 16 by 32 and the full one 32 by 32; both are centred on x 32 of the
    // cell.
    box_ = halfFlag ? RECT{24, 16, 40, 48} : RECT{16, 16, 48, 48};
    if (!boxSurface_.Make(box_.right - box_.left, box_.bottom - box_.top, nullptr, 0, 0)) return -1;
    const WString& folder = list_->ExeFolder();
    use_.LoadImages(folder, SkinImagePath(kManageFolder, u"BtnWordNoteUse", u"Norm"), SkinImagePath(kManageFolder, u"BtnWordNoteUse", u"Down"),
                    SkinImagePath(kManageFolder, u"BtnWordNoteUse", u"Hover"));
    delete_.LoadImages(folder, SkinImagePath(kManageFolder, u"BtnWordNoteDelete", u"Norm"), SkinImagePath(kManageFolder, u"BtnWordNoteDelete", u"Down"),
                       SkinImagePath(kManageFolder, u"BtnWordNoteDelete", u"Hover"));
    use_.Create(list_->StripBackground(), this, kUseRect, rect_.left, rect_.top);
    use_.SetId(2);
    delete_.Create(list_->StripBackground(), this, kDeleteRect, rect_.left, rect_.top);
    delete_.SetId(1);
    return 0;
}

void CWordNoteItem::MoveTo(int32_t slot)
{
    // Nothing is repainted here; the list invalidates the strip after its cells have moved.
    rect_ = RECT{kPitch * slot, 0, kPitch * slot + kWidth, kHeight};
    use_.RecopyBackground(list_->StripBackground(), rect_.left, rect_.top);
    delete_.RecopyBackground(list_->StripBackground(), rect_.left, rect_.top);
}

void CWordNoteItem::SetVersion(uint8_t inUse, int32_t wordId, GlyphRecord&& record)
{
    inUse_ = inUse ? 1 : 0;
    wordId_ = wordId;
    DecodeGlyphImage(std::make_unique<GlyphRecord>(std::move(record)), image_);
    if (image_) DrawPreview();
}

void CWordNoteItem::DrawPreview()
{
    if (!boxSurface_.Exists()) return;
    const int32_t W = box_.right - box_.left, H = box_.bottom - box_.top;
    boxSurface_.Dc().FillSolidRect(RECT{0, 0, W, H}, RGB(255, 255, 255));
    gdip::Graphics g(&boxSurface_.Dc());
    const int32_t w = image_ ? int32_t(image_->GetWidth()) : 0, h = image_ ? int32_t(image_->GetHeight()) : 0;
    // An image without a size (a picture that did not decode) shows the bare box.
    if (w > 0 && h > 0) {
        g.SetInterpolationMode(gdip::InterpolationModeHighQualityBilinear);
        g.SetPixelOffsetMode(gdip::PixelOffsetModeHighQuality);
        // The ratios are height over width. A 64 by 32 image in the 32 by 32 box has r 0.5 and R
        // 1, so it fills the width and gets height 16 at y 8. A 16 by 32 image has r 2, so it
        // fills the height with width 16 at x 8.
        const float r = float(h) / float(w), R = float(H) / float(W);
        gdip::Rect dest;
        if (R <= r) {
            const int32_t width = int32_t(float(H) / r);
            dest = gdip::Rect((W - width) / 2, 0, width, H);
        } else {
            const int32_t height = int32_t(r * float(W));
            dest = gdip::Rect(0, (H - height) / 2, W, height);
        }
        g.DrawImage(image_.get(), dest, 0, 0, w, h, gdip::UnitPixel);
    }
    // The tint goes on last so that it covers the image as well as the white margin.
    if (inUse_) {
        gdip::SolidBrush tint(kInUseTint);
        g.FillRectangle(&tint, 0, 0, W, H);
    }
}

void CWordNoteItem::ClearInUse()
{
    inUse_ = 0;
    DrawPreview();
    // The repainted area reaches 3 pixels beyond the box on each side.
    InvalidateRect(RECT{box_.left - 3, box_.top - 3, box_.right + 3, box_.bottom + 3});
    TheWordCache().SetInUse(list_->Code(), wordId_, false);
}

void CWordNoteItem::MarkInUse()
{
    inUse_ = 1;
    DrawPreview();
    InvalidateRect(RECT{box_.left - 3, box_.top - 3, box_.right + 3, box_.bottom + 3});
    TheWordCache().SetInUse(list_->Code(), wordId_, true);
}

void CWordNoteItem::Delete()
{
    if (SkinMessageBox(nullptr, u"是否真的要删除？", u"删除", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
    // The database goes first: if it refuses, the cache and the cell stay as they were.
    if (TheGlyphDatabase().DeleteVersion(wordId_) != 0) {
        SkinMessageBox(nullptr, u"删除失败！", u"删除", MB_OK | MB_ICONWARNING);
        return;
    }
    TheWordCache().RemoveVersion(list_->Code(), wordId_);
    deleted_ = 1;
    // The call comes from this cell's own button, so the list must not destroy the cell now. The
    // posted message lets the press finish first.
    if (list_->Dialog()) list_->Dialog()->PostMessage(WM_WORDNOTE_REMOVED, 0, 0);
}

POINT CWordNoteItem::CellToDialog() const
{
    // With the strip at (25, 10), the cell in slot 2 starts at (169, 10) in the dialog.
    return POINT{list_->StripRect().left + rect_.left, list_->StripRect().top + rect_.top};
}

void CWordNoteItem::InvalidateRect(const RECT& r)
{
    // A cell on another page keeps an old slot position, so repainting for it would hit a
    // different cell's place.
    if (!shown_ || !list_ || !list_->Dialog() || !list_->Dialog()->IsCreated()) return;
    RECT d = r;
    const POINT at = CellToDialog();
    OffsetRect(d, at.x, at.y);
    list_->Dialog()->InvalidateRect(&d, true);
}

void CWordNoteItem::Draw(DC& dc, POINT stripOrigin) const
{
    const int32_t x = stripOrigin.x + rect_.left, y = stripOrigin.y + rect_.top;
    boxSurface_.BlitTo(dc, x + box_.left, y + box_.top);
    delete_.BlitFace(x, y, dc);
    use_.BlitFace(x, y, dc);
}

int32_t CWordNoteItem::OnLButtonDown(bool dialogHasCapture, int32_t x, int32_t y)
{
    const POINT at = CellToDialog();
    int32_t id = use_.OnLButtonDown(dialogHasCapture, x - at.x, y - at.y);
    // Delete is tried only when Use did not take the press.
    if (id == 0) id = delete_.OnLButtonDown(dialogHasCapture, x - at.x, y - at.y);
    return id;
}

void CWordNoteItem::OnLButtonUp(int32_t x, int32_t y)
{
    const POINT at = CellToDialog();
    // Both buttons get the release, wherever the pointer is, so that the pressed one can leave its
    // pressed state.
    use_.OnLButtonUp(x - at.x, y - at.y);
    delete_.OnLButtonUp(x - at.x, y - at.y);
}

void CWordNoteItem::OnMouseMove(int32_t x, int32_t y)
{
    const POINT at = CellToDialog();
    use_.OnMouseMove(POINT{x - at.x, y - at.y});
    delete_.OnMouseMove(POINT{x - at.x, y - at.y});
}

void CWordNoteItem::FreeAll()
{
    boxSurface_.Free();
    use_.FreeResources();
    delete_.FreeResources();
    image_.reset();
}
