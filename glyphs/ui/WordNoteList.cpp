/*
 * Keeps the ordered versions of one character and shows a page of them at a time. versions_ owns
 * the cells, while shown_ holds plain pointers to those on the current page, so a cell must leave
 * shown_ before it is destroyed. Paging goes through ShowFrom, which collects the page, building
 * missing cells, then places them in slots and repaints the strip. CreateBackground has to run
 * before cells are built, because their buttons copy from the strip's background.
 */
#include "glyphs/ui/WordNoteList.h"

#include <algorithm>

#include "glyphs/GlyphDatabase.h"
#include "glyphs/WordCache.h"
#include "glyphs/ui/WordNoteItem.h"

CWordNoteList::CWordNoteList() = default;
CWordNoteList::~CWordNoteList() { FreeAll(); }

int CWordNoteList::CreateBackground(Window* dialog, const DC* background, int32_t srcX, int32_t srcY,
                                    const WString& exeFolder)
{
    dialog_ = dialog;
    exeFolder_ = exeFolder;
    return background_.Make(strip_.right - strip_.left, strip_.bottom - strip_.top, background, strip_.left + srcX,
                            strip_.top + srcY)
               ? 0
               : -1;
}

void CWordNoteList::Clear()
{
    // The plain pointers go before the cells they point to.
    shown_.clear();
    versions_.clear();
    first_ = 0;
}

void CWordNoteList::SetCharacter(char16_t code, int32_t halfFlag)
{
    code_ = code;
    halfFlag_ = halfFlag;
}

void CWordNoteList::AddVersion(int32_t wordId) { versions_.push_back(Version{wordId, nullptr}); }

bool CWordNoteList::Build(size_t i, int32_t slot)
{
    Version& v = versions_[i];
    uint8_t inUse = 0;
    GlyphRecord record;
    if (TheGlyphDatabase().LoadVersion(code_, v.wordId, inUse, record) != 0) return false;
    auto cell = std::make_unique<CWordNoteItem>();
    if (cell->Create(this, slot, halfFlag_) != 0) return false;
    cell->SetVersion(inUse, v.wordId, std::move(record));
    v.cell = std::move(cell);
    return true;
}

void CWordNoteList::CollectPage()
{
    // Cells leaving the page are marked hidden first, which stops them from invalidating the
    // dialog.
    for (CWordNoteItem* c : shown_) c->SetShown(false);
    shown_.clear();
    for (size_t i = size_t(first_); i < versions_.size() && int32_t(shown_.size()) < kPage;) {
        if (!versions_[i].cell && !Build(i, int32_t(shown_.size()))) {
            // The erase moves the next version to index i, so i stays. If the second of three
            // fails, the third is tried at index 1 and takes slot 1.
            versions_.erase(versions_.begin() + std::ptrdiff_t(i));
            continue;
        }
        CWordNoteItem* c = versions_[i].cell.get();
        c->SetShown(true);
        shown_.push_back(c);
        ++i;
    }
}

void CWordNoteList::InvalidateStrip(const RECT& part)
{
    if (!dialog_ || !dialog_->IsCreated()) return;
    RECT r = part;
    OffsetRect(r, strip_.left, strip_.top);
    dialog_->InvalidateRect(&r, true);
}

void CWordNoteList::ShowFrom(int32_t first)
{
    first_ = first;
    CollectPage();
    // A cell built earlier may have stood in another slot, so position and button backgrounds are
    // set again.
    for (size_t s = 0; s < shown_.size(); ++s) shown_[s]->MoveTo(int32_t(s));
    InvalidateStrip(RECT{0, 0, strip_.right - strip_.left, strip_.bottom - strip_.top});
}

void CWordNoteList::ShowFirstGroup() { ShowFrom(0); }

int CWordNoteList::PrevGroup()
{
    if (first_ == 0 || versions_.empty()) return -1;
    ShowFrom(std::max(first_ - kPage, 0));
    return 0;
}

int CWordNoteList::NextGroup()
{
    // With 17 versions the pages start at 0, 8 and 16; from 16 the next start, 24, is refused.
    if (versions_.empty() || first_ + kPage >= CellCount()) return -1;
    ShowFrom(first_ + kPage);
    return 0;
}

void CWordNoteList::SetInUse(int32_t wordId, CWordNoteItem* cell)
{
    // The versions in use before the change: a cell not built yet knows its mark only from there.
    std::vector<int32_t> inUse;
    // This has to be read before ActivateVersion changes the answer.
    TheGlyphDatabase().ListVersionIds(code_, [&inUse](int32_t id) { inUse.push_back(id); }, true);
    // The marks move only when the database took the change.
    if (TheGlyphDatabase().ActivateVersion(code_, wordId) != 0) {
        SkinMessageBox(nullptr, u"使用失败！", u"", MB_OK | MB_ICONWARNING);
        return;
    }
    TheWordCache().RemoveMissing(code_);
    for (Version& v : versions_) {
        // A built cell is asked directly, one not yet built is looked up in the earlier list. The
        // search ends at the first match.
        if (v.cell ? v.cell->InUse() : std::find(inUse.begin(), inUse.end(), v.wordId) != inUse.end()) {
            if (v.cell) v.cell->ClearInUse();
            else TheWordCache().SetInUse(code_, v.wordId, false);
            break;
        }
    }
    // The new mark is set after the old one is cleared, so choosing the same version again still
    // leaves it marked.
    cell->MarkInUse();
}

void CWordNoteList::RemoveDeleted()
{
    if (versions_.empty()) return;
    auto it = std::find_if(versions_.begin(), versions_.end(), [](const Version& v) { return v.cell && v.cell->IsDeleted(); });
    if (it == versions_.end()) return;
    const int32_t i = int32_t(it - versions_.begin());
    // The pointer is dropped while the cell still exists; erasing the version destroys it.
    std::erase(shown_, it->cell.get());
    versions_.erase(it);
    const int32_t n = CellCount();
    // Pages start at multiples of 8, so the remainder is the slot: index 10 stood in slot 2.
    const int32_t slot = i % kPage;
    // n is the count after the removal, so equality means the last version went. No cell moves up,
    // and only its slot needs repainting.
    if (i == n) {
        InvalidateStrip(RECT{slot * CWordNoteItem::kPitch, 0, slot * CWordNoteItem::kPitch + CWordNoteItem::kWidth,
                             CWordNoteItem::kHeight});
        return;
    }
    // Collecting again fills the freed place with the first version of the following page, if
    // there is one. Cells before the slot keep their positions.
    CollectPage();
    for (int32_t s = slot; s < int32_t(shown_.size()); ++s) shown_[size_t(s)]->MoveTo(s);
    InvalidateStrip(RECT{CWordNoteItem::kPitch * slot, 0, strip_.right - strip_.left, strip_.bottom - strip_.top});
}

void CWordNoteList::FreeAll()
{
    Clear();
    background_.Free();
}

void CWordNoteList::Draw(DC& dc) const
{
    for (const CWordNoteItem* c : shown_) c->Draw(dc, POINT{strip_.left, strip_.top});
}

int32_t CWordNoteList::OnLButtonDown(bool dialogHasCapture, int32_t x, int32_t y)
{
    // A cell's action may delete nothing yet (removal is posted), so the shown list stays valid.
    int32_t id = 0;
    const std::vector<CWordNoteItem*> shown = shown_;
    for (CWordNoteItem* c : shown) {
        // The capture is read again for each cell, because a button hit in an earlier cell takes
        // it and later cells must then refuse the press.
        const int32_t v = c->OnLButtonDown(dialogHasCapture || Window::GetCapture() == dialog_, x, y);
        if (v) id = v;
    }
    return id;
}

void CWordNoteList::OnLButtonUp(int32_t x, int32_t y)
{
    for (CWordNoteItem* c : shown_) c->OnLButtonUp(x, y);
}

void CWordNoteList::OnMouseMove(int32_t x, int32_t y)
{
    for (CWordNoteItem* c : shown_) c->OnMouseMove(x, y);
}
