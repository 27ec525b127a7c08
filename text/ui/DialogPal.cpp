/*
 * Keeps a scrolling column of row windows in step with a list of font presets: row i shows entry i
 * and holds a pointer to it. Creation sets the scroll range, makes the two built-in rows, the
 * first of which gives the height used for the whole column, and appends the presets read from the
 * XML file. Adding goes entry first, then row; deleting goes row first, then entry. Scrolling,
 * resizing and changes in the number of rows lead to LayoutRows, which places the rows from the
 * scroll position.
 */
#include "text/ui/DialogPal.h"

#include <algorithm>

#include "common/PrivateMessages.h"
#include "platform/Dialogs.h"
#include "text/ui/DialogFont.h"
#include "text/ui/DialogFontSet.h"

namespace {

// A row is as large as its dialog template: 242 × 38 dialog units.
RECT RowTemplateRect() { return RECT{0, 0, DialogUnitsToPixelsX(242), DialogUnitsToPixelsY(38)}; }

}   // namespace

CDialogPal::CDialogPal() = default;

CDialogPal::~CDialogPal() { DeleteAllRows(); }

const MessageTable* CDialogPal::StaticMessageTable()
{
    using M = MessageMap<CDialogPal>;
    static const M table(nullptr, {
        M::Message(WM_DELETE_FONT_PRESET, &CDialogPal::OnDeleteFontPreset),
        M::Message(WM_SIZE, &CDialogPal::OnSize),
    });
    return &table;
}

LRESULT CDialogPal::WindowProc(UINT message, WPARAM w, LPARAM l)
{
    // The scroll handler is the list's own overridable operation.
    if (message == WM_VSCROLL) return OnVScroll(w, l);
    return Window::WindowProc(message, w, l);
}

bool CDialogPal::CreatePalette(Window* parent, const RECT& rect, const WString& fontXmlPath)
{
    // The path is stored first because LoadFontXml reads it, and the scroll range is set before
    // the file's rows are added because GrowPages compares against it. The count loaded is
    // ignored, so a file that adds nothing does not make creation fail.
    fontXmlPath_ = fontXmlPath;
    if (!Create(parent, rect, WS_CHILD | WS_VSCROLL)) return false;
    InitScrollRange();
    CreateBuiltinRows();
    LoadFontXml();
    return true;
}

void CDialogPal::InitScrollRange()
{
    const RECT client = GetClientRect();
    // At least 1, so that the range is not empty when the client area has no height.
    page_ = std::max<int32_t>(1, client.bottom - client.top);
    SetScrollInfo(SB_VERT, 1, page_ * pages_, page_, 1, false);
}

void CDialogPal::CreateBuiltinRows()
{
    // The rows point into the list, so they go before its entries are reset.
    DeleteAllRows();
    // The built-in presets start from the font the rows are written in; the frame hands its own
    // format over right after.
    LOGFONTW windowFont;
    {
        ClientDC dc(this);
        windowFont = dc.CurrentFont();
    }
    list_.ResetBuiltins(windowFont);
    AddRowFor(0);
    if (!rows_.empty()) rowHeight_ = rows_[0]->GetClientRect().bottom;
    AddRowFor(1);
    LayoutRows();
}

bool CDialogPal::AddRowFor(size_t index)
{
    auto* row = new CDialogFont(this, &list_.At(index));
    if (!row->CreateRow(RowTemplateRect())) {
        delete row;
        return false;
    }
    rows_.push_back(row);
    return true;
}

void CDialogPal::GrowPages()
{
    int32_t minPos = 0, maxPos = 0;
    GetScrollRange(SB_VERT, &minPos, &maxPos);
    // Runs after one row is added and grows by at most one page. With a page of 200 and 3 pages
    // the maximum is 600: nine rows of 62 take 558 and fit, the tenth makes 620, so pages_ becomes
    // 4 and the maximum 800.
    if (int64_t(maxPos) < int64_t(rows_.size()) * rowHeight_) {
        ++pages_;
        SetScrollInfo(SB_VERT, 1, pages_ * page_, page_, GetScrollPos(SB_VERT), false);
    }
}

int CDialogPal::LoadFontXml()
{
    const size_t before = list_.Count();
    list_.LoadFile(fontXmlPath_);
    for (size_t i = before; i < list_.Count(); ++i) {
        if (!AddRowFor(i)) {
            // A row that cannot be shown is not kept: the list and the rows stay one to one.
            while (list_.Count() > rows_.size()) list_.RemoveAt(list_.Count() - 1);
            break;
        }
        GrowPages();
    }
    LayoutRows();
    return int(list_.Count() - before);
}

int CDialogPal::SaveFontXml() { return list_.SaveFile(fontXmlPath_); }

int CDialogPal::OnCreatePreset()
{
    CDialogFontSet dialog;
    if (dialog.DoModal(this) != IDOK || !dialog.Values().valid) return -1;
    const int index = list_.AddUserPreset(dialog.Values().format);
    if (index < 0) return -1;
    if (!AddRowFor(size_t(index))) {
        list_.RemoveAt(size_t(index));
        return -1;
    }
    GrowPages();
    LayoutRows();
    return 0;
}

int CDialogPal::SelectByFontId(int32_t fontId)
{
    // Read before the list changes its selection. The old row is cleared before the new one is
    // marked, so choosing the same preset again leaves its row marked.
    const int old = list_.SelectedIndex();
    const int result = list_.SelectByFontId(fontId);
    if (old >= 0 && size_t(old) < rows_.size()) rows_[size_t(old)]->SetSelected(false);
    const int now = list_.SelectedIndex();
    if (now >= 0 && size_t(now) < rows_.size()) rows_[size_t(now)]->SetSelected(true);
    return result;
}

bool CDialogPal::SelectedFormat(WordsFormat& out) const
{
    if (!list_.Selected()) return false;
    out = list_.Selected()->format;
    return true;
}

int CDialogPal::ApplyFormatToBuiltins(const WordsFormat& format)
{
    // The row count is tested first, so that the list is left alone when a built-in row is
    // missing.
    if (rows_.size() < 2 || list_.ApplyFormatToBuiltins(format) != 0) return -1;
    rows_[0]->SetTextFormat(list_.At(0).format);
    rows_[1]->SetTextFormat(list_.At(1).format);
    return 0;
}

void CDialogPal::DeleteAllRows()
{
    for (CDialogFont* row : rows_) {
        if (row->IsCreated()) row->DestroyWindow();
        delete row;
    }
    rows_.clear();
}

void CDialogPal::LayoutRows()
{
    if (rows_.empty() || !IsCreated()) return;
    const RECT client = GetClientRect();
    const int32_t pos = GetScrollPos(SB_VERT);
    for (size_t i = 0; i < rows_.size(); ++i) {
        // Positions count pixels and start at 1: with rows 60 high, row 2 stands at 119 for
        // position 1 and at -80 for position 200.
        const int32_t top = int32_t(i) * rowHeight_ - pos;
        rows_[i]->MoveWindow(RECT{client.left, top, client.right, top + rowHeight_});
        rows_[i]->ShowWindow(SW_SHOW);
    }
}

LRESULT CDialogPal::OnVScroll(WPARAM w, LPARAM)
{
    const int32_t pos = GetScrollPos(SB_VERT);
    int32_t minPos = 1, maxPos = 1;
    GetScrollRange(SB_VERT, &minPos, &maxPos);
    const int32_t last = GetScrollLimit(SB_VERT);
    int32_t next = pos;
    switch (LOWORD(w)) {
    case SB_LINEUP: next = std::max(minPos, pos - 1); break;
    case SB_LINEDOWN: next = std::min(last, pos + 1); break;
    case SB_PAGEUP: next = std::max(minPos, pos - page_); break;
    case SB_PAGEDOWN: next = std::min(last, pos + page_); break;
    // Asked of the scroll bar, since the message carries only 16 bits of the position.
    case SB_THUMBTRACK: next = GetScrollTrackPos(SB_VERT); break;
    case SB_TOP: next = minPos; break;
    case SB_BOTTOM: next = last; break;
    default: break;
    }
    SetScrollPos(SB_VERT, next, true);
    LayoutRows();
    return 0;
}

LRESULT CDialogPal::OnDeleteFontPreset(WPARAM, LPARAM)
{
    // The message parameters are not used: the row is found by the request flag on its list entry,
    // one row per message.
    DeleteRequestedRow();
    return 0;
}

void CDialogPal::DeleteRequestedRow()
{
    const int index = list_.FirstDeleteRequested();
    if (index < 0 || size_t(index) >= rows_.size()) return;
    if (list_.At(size_t(index)).locked) {
        // The request is withdrawn, or this locked entry would be found again at the next message.
        list_.At(size_t(index)).deleteRequested = false;
        return;
    }
    CDialogFont* row = rows_[size_t(index)];
    if (row->IsCreated()) row->DestroyWindow();
    delete row;
    rows_.erase(rows_.begin() + index);
    list_.RemoveAt(size_t(index));
    LayoutRows();
}

LRESULT CDialogPal::OnSize(WPARAM, LPARAM)
{
    LayoutRows();
    return 0;
}
