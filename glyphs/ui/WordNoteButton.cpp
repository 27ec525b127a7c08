/*
 * Wraps a windowless image button so that it repaints through its cell and runs the cell's action
 * on the press, not on the release. The cell passes in mouse points already in cell coordinates,
 * and the button's id selects the action.
 */
#include "glyphs/ui/WordNoteButton.h"

#include "glyphs/ui/WordNoteItem.h"
#include "glyphs/ui/WordNoteList.h"

void CWordNoteButton::LoadImages(const WString& folder, const WString& normal, const WString& pressed,
                                 const WString& hover)
{
    button_.LoadImages(folder, normal, pressed, hover);
}

int CWordNoteButton::Create(const DC* background, CWordNoteItem* cell, const RECT& rect, int32_t srcX, int32_t srcY)
{
    cell_ = cell;
    // The button has no window of its own to repaint: its cell does that.
    const int result = button_.Create(background, nullptr, rect, srcX, srcY);
    if (cell_) cell_->InvalidateRect(rect);
    return result;
}

int CWordNoteButton::RecopyBackground(const DC* background, int32_t srcX, int32_t srcY)
{
    // The id is put back after Create because OnLButtonDown chooses the action by it.
    const int32_t id = button_.Id();
    const int result = button_.Create(background, nullptr, button_.Rect(), srcX, srcY);
    button_.SetId(id);
    return result;
}

int32_t CWordNoteButton::OnLButtonDown(bool dialogHasCapture, int32_t x, int32_t y)
{
    // Once one button has taken the capture, the remaining ones refuse the same press.
    if (dialogHasCapture || !InRect(button_.Rect(), x, y)) return 0;
    if (cell_ && cell_->List() && cell_->List()->Dialog()) cell_->List()->Dialog()->SetCapture();
    const int32_t id = button_.OnLButtonDown(x, y);
    if (cell_) {
        cell_->InvalidateRect(button_.Rect());
        // Id 1 deletes, id 2 puts the version in use unless it already is. Delete only posts the
        // removal, so the cell still exists here.
        if (id == 1) cell_->Delete();
        else if (id == 2 && !cell_->InUse()) cell_->List()->SetInUse(cell_->WordId(), cell_);
    }
    return id;
}

void CWordNoteButton::Track(int32_t x, int32_t y, bool release)
{
    // Mouse moves reach the buttons of every shown cell, so only a changed state causes a repaint.
    const uint8_t before = button_.State();
    if (release) button_.OnLButtonUp(x, y);
    else button_.OnMouseMove(POINT{x, y});
    if (button_.State() != before && cell_) cell_->InvalidateRect(button_.Rect());
}

int CWordNoteButton::OnLButtonUp(int32_t x, int32_t y)
{
    Track(x, y, true);
    return 0;
}

int CWordNoteButton::OnMouseMove(POINT point)
{
    Track(point.x, point.y, false);
    return 0;
}

void CWordNoteButton::BlitFace(int32_t dx, int32_t dy, DC& target) const
{
    if (!button_.HasFace()) return;
    button_.Face().BlitTo(target, button_.Rect().left + dx, button_.Rect().top + dy);
}
