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
    shown_.clear();
    cells_.clear();
    first_ = 0;
}

void CWordNoteList::SetCharacter(char16_t code, int32_t halfFlag)
{
    code_ = code;
    halfFlag_ = halfFlag;
}

void CWordNoteList::AddItem(uint8_t useFlag, int32_t wordId, GlyphRecord&& record)
{
    auto cell = std::make_unique<CWordNoteItem>();
    if (cell->Create(this, int32_t(cells_.size()), halfFlag_) != 0) return;
    cell->SetVersion(useFlag, wordId, std::move(record));
    cells_.push_back(std::move(cell));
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
    for (CWordNoteItem* c : shown_) c->SetShown(false);
    shown_.clear();
    first_ = first;
    for (int32_t i = first; i < CellCount() && i < first + kPage; ++i) {
        CWordNoteItem* c = cells_[size_t(i)].get();
        c->SetShown(true);
        c->MoveTo(i - first);
        shown_.push_back(c);
    }
    InvalidateStrip(RECT{0, 0, strip_.right - strip_.left, strip_.bottom - strip_.top});
}

void CWordNoteList::ShowFirstGroup() { ShowFrom(0); }

int CWordNoteList::PrevGroup()
{
    if (first_ == 0 || cells_.empty()) return -1;
    ShowFrom(std::max(first_ - kPage, 0));
    return 0;
}

int CWordNoteList::NextGroup()
{
    if (cells_.empty() || first_ + kPage >= CellCount()) return -1;
    ShowFrom(first_ + kPage);
    return 0;
}

void CWordNoteList::SetInUse(int32_t wordId, CWordNoteItem* cell)
{
    // The marks move only when the database took the change.
    if (TheGlyphDatabase().ActivateVersion(code_, wordId) != 0) {
        SkinMessageBox(nullptr, u"使用失败！", u"", MB_OK | MB_ICONWARNING);
        return;
    }
    TheWordCache().RemoveMissing(code_);
    for (auto& c : cells_)
        if (c->InUse()) {
            c->ClearInUse();
            break;
        }
    cell->MarkInUse();
}

void CWordNoteList::RemoveDeleted()
{
    if (cells_.empty()) return;
    auto it = std::find_if(cells_.begin(), cells_.end(), [](const auto& c) { return c->IsDeleted(); });
    if (it == cells_.end()) return;
    const int32_t i = int32_t(it - cells_.begin());
    CWordNoteItem* gone = it->get();
    std::erase(shown_, gone);
    cells_.erase(it);
    const int32_t n = CellCount();
    const int32_t slot = i % kPage;
    if (i == n) {
        InvalidateStrip(RECT{slot * CWordNoteItem::kPitch, 0, slot * CWordNoteItem::kPitch + CWordNoteItem::kWidth,
                             CWordNoteItem::kHeight});
        return;
    }
    for (CWordNoteItem* c : shown_) c->SetShown(false);
    shown_.clear();
    for (int32_t k = first_; k < n && k < first_ + kPage; ++k) {
        CWordNoteItem* c = cells_[size_t(k)].get();
        c->SetShown(true);
        shown_.push_back(c);
    }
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
