#include "text/ui/DlgWorsTrans.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/PrivateMessages.h"
#include "common/Resources.h"
#include "text/ui/WordsLayer.h"

namespace {

// The edit menu of the overlay.
constexpr UINT kEditMenu = 119;
// How far the pointer must move from the press before a mouse selection starts.
constexpr int32_t kDragThreshold = 5;

constexpr COLORREF kWhite = 0x00FFFFFF;

RECT Intersection(const RECT& a, const RECT& b)
{
    RECT out;
    if (!IntersectRect(out, a, b)) return RECT{};
    return out;
}

}   // namespace

CDlgWorsTrans::CDlgWorsTrans(CSheetView* view) : view_(view) {}

CDlgWorsTrans::~CDlgWorsTrans()
{
    memDC_.SelectBitmap(GdiBitmap());
    composeDC_.SelectBitmap(GdiBitmap());
}

const MessageTable* CDlgWorsTrans::StaticMessageTable()
{
    using M = MessageMap<CDlgWorsTrans>;
    static const M table(nullptr, {
        M::Message(WM_PAINT, &CDlgWorsTrans::OnPaint),
        M::Message(WM_LBUTTONDOWN, &CDlgWorsTrans::OnLButtonDown),
        M::Message(WM_MOUSEMOVE, &CDlgWorsTrans::OnMouseMove),
        M::Message(WM_LBUTTONUP, &CDlgWorsTrans::OnLButtonUp),
        M::Message(WM_RBUTTONDOWN, &CDlgWorsTrans::OnRButtonDown),
        M::Message(WM_ERASEBKGND, &CDlgWorsTrans::OnEraseBkgnd),
        M::Command(ID_EDIT_COPY, &CDlgWorsTrans::OnEditCopy),
        M::Command(ID_EDIT_PASTE, &CDlgWorsTrans::OnEditPaste),
        M::Command(ID_EDIT_CUT, &CDlgWorsTrans::OnEditCut),
        M::Message(WM_FLUSH_WORDS, &CDlgWorsTrans::OnFlushWords),
    });
    return &table;
}

bool CDlgWorsTrans::CreateHidden(CWordsLayer* layer)
{
    layer_ = layer;
    if (!view_ || !view_->ViewWindow()) return false;
    const SIZE size{DialogUnitsToPixelsX(kTemplateWidth), DialogUnitsToPixelsY(kTemplateHeight)};
    SetTemplate(WString(), size);
    if (!CreateModeless(view_->ViewWindow(), RECT{0, 0, size.cx, size.cy}, false)) return false;
    // Hidden for good: a child made before its parent shows would otherwise show with it.
    ShowWindow(SW_HIDE);
    // A box growing at its edge repaints only what it uncovers (placement asks for the rest).
    SetStaticContents(true);
    return true;
}

void CDlgWorsTrans::AttachView(CSheetView* view) { view_ = view; }

void CDlgWorsTrans::SetBox(CWordsBase* box, const RECT& boxRect, const RECT& bitmapRect, int32_t zoomPercent,
                           float zoomFactor)
{
    // A snapshot belongs to the box it was taken of, and so does the background's memory: kept
    // for the next capture while the same box grows, given back when another box is edited.
    if (box != box_) {
        snapshot_.reset();
        memDC_.SelectBitmap(GdiBitmap());
        background_.Delete();
        backgroundTiles_.clear();
        backgroundComplete_ = 0;
    }
    box_ = box;
    boxRect_ = boxRect;
    bitmapRect_ = bitmapRect;
    zoomPercent_ = zoomPercent;
    zoomFactor_ = zoomFactor;
}

void CDlgWorsTrans::ForgetBox()
{
    box_ = nullptr;
    snapshot_.reset();
    editState_ = OverlayNone;
}

void CDlgWorsTrans::Hide()
{
    if (!IsCreated()) return;
    if (Window::GetFocus() == this && view_ && view_->ViewWindow()) view_->ViewWindow()->SetFocus();
    if (Window::GetCapture() == this) Window::ReleaseCapture();
    ShowWindow(SW_HIDE);
}

// ---- Placement and zoom ---------------------------------------------------------------------------

int CDlgWorsTrans::PlaceOverBox(bool keepShown)
{
    if (!view_) return -1;
    RECT r = boxRect_;
    OffsetRect(r, -view_->SheetExtent.left, -view_->SheetExtent.top);
    view_->LogicalToDeviceRect(r);
    const RECT old = windowRect_;
    windowRect_ = r;
    if (keepShown && zoomPercent_ == 100 && IsWindowVisible() && !old.IsEmpty() && old.left == r.left &&
        old.top == r.top) {
        // The box grew or shrank at its right or bottom edge: the part it uncovered and the
        // frame's edges, old and new, are painted.
        MoveWindow(r, false);
        const int32_t w = r.Width(), h = r.Height();
        if (w != old.Width()) InvalidateBoxRect(RECT{std::min(w, old.Width()) - 1, 0, w, h});
        if (h != old.Height()) InvalidateBoxRect(RECT{0, std::min(h, old.Height()) - 1, w, h});
        return 0;
    }
    MoveWindow(r, true);
    return 0;
}

int CDlgWorsTrans::SetZoom(int32_t percent)
{
    if (percent == zoomPercent_) return -1;
    zoomPercent_ = percent;
    zoomFactor_ = float(percent) / 100.0f;
    PlaceOverBox();
    CreateEditCaret();
    return 0;
}

// ---- The background ---------------------------------------------------------------------------------

void CDlgWorsTrans::PrepareBackground(const RECT& part, const RECT& overwritten)
{
    const int32_t w = background_.Width(), h = background_.Height();
    const int32_t left = std::max(part.left, int32_t(0)), top = std::max(part.top, int32_t(0));
    const int32_t right = std::min(part.right, w), bottom = std::min(part.bottom, h);
    if (left >= right || top >= bottom || backgroundTiles_.empty()) return;
    constexpr int32_t t = kBackgroundTile;
    for (int32_t ty = top / t; ty <= (bottom - 1) / t; ++ty) {
        uint8_t* row = &backgroundTiles_[size_t(ty) * size_t(backgroundTilesAcross_)];
        const int32_t tileTop = ty * t, tileBottom = std::min(tileTop + t, h);
        const int32_t last = (right - 1) / t;
        for (int32_t tx = left / t; tx <= last;) {
            // What the frame buffer does not cover yet shows white until the view scrolls there;
            // tiles the caller overwrites whole need no white first.
            auto whole = [&](int32_t x) {
                return overwritten.left <= x * t && std::min((x + 1) * t, w) <= overwritten.right &&
                       overwritten.top <= tileTop && tileBottom <= overwritten.bottom;
            };
            if (row[tx] || whole(tx)) {
                row[tx] = 1;
                ++tx;
                continue;
            }
            int32_t end = tx;
            while (end <= last && !row[end] && !whole(end)) row[end++] = 1;
            memDC_.FillSolidRect(RECT{tx * t, tileTop, std::min(end * t, w), tileBottom}, kWhite);
            tx = end;
        }
    }
}

COLORREF CDlgWorsTrans::BackgroundPixel(int32_t x, int32_t y) const
{
    if (x >= 0 && y >= 0 && x < background_.Width() && y < background_.Height() &&
        !backgroundTiles_[size_t(y / kBackgroundTile) * size_t(backgroundTilesAcross_) + size_t(x / kBackgroundTile)])
        return kWhite;
    return background_.GetPixel(x, y);
}

void CDlgWorsTrans::CopyFromFrame(const DC* frame, const RECT& backBuffer, const RECT& part)
{
    // part: sheet coordinates, inside both the bitmap rectangle and the back buffer.
    if (part.IsEmpty()) return;
    RECT inBitmap = part;
    OffsetRect(inBitmap, -bitmapRect_.left, -bitmapRect_.top);
    PrepareBackground(inBitmap, inBitmap);
    memDC_.BitBlt(part.left - bitmapRect_.left, part.top - bitmapRect_.top, part.Width(), part.Height(), frame,
                  part.left - backBuffer.left, part.top - backBuffer.top, SRCCOPY);
}

int CDlgWorsTrans::CaptureBackground(DC* frame, const RECT& backBuffer)
{
    const int32_t w = bitmapRect_.Width(), h = bitmapRect_.Height();
    memDC_.SelectBitmap(GdiBitmap());
    backgroundComplete_ = 0;
    capturedRect_ = backBuffer;
    backgroundTiles_.clear();
    // A box that grows is captured again at every step: the memory of the last capture is
    // taken again while it has room (every tile is made afresh below), else memory with room
    // for twice the size is had.
    if (w <= 0 || h <= 0) {
        background_.Delete();
        return -1;
    }
    if (!background_.ResizeUntouched(w, h)) {
        background_.Delete();
        if (!background_.CreateUntouched(w, h, Saturate(int64_t(w) * 2), Saturate(int64_t(h) * 2)) &&
            !background_.CreateUntouched(w, h))
            return -1;
    }
    backgroundTilesAcross_ = (w + kBackgroundTile - 1) / kBackgroundTile;
    backgroundTiles_.assign(size_t(backgroundTilesAcross_) * size_t((h + kBackgroundTile - 1) / kBackgroundTile), 0);
    memDC_.SelectBitmap(background_);
    if (frame) CopyFromFrame(frame, backBuffer, Intersection(bitmapRect_, backBuffer));
    memDC_.Flush();
    backgroundComplete_ = backBuffer.Contains(POINT{bitmapRect_.left, bitmapRect_.top}) &&
                          backBuffer.Contains(POINT{bitmapRect_.right, bitmapRect_.bottom});
    return 0;
}

int CDlgWorsTrans::UpdateBackground(const RECT& back)
{
    if (backgroundComplete_) return -1;
    if (!background_.IsNull() && view_) {
        const RECT& cap = capturedRect_;
        RECT strips[4];
        int n = 0;
        if (back.bottom > cap.bottom) strips[n++] = RECT{back.left, cap.bottom, back.right, back.bottom};
        if (back.right > cap.right) strips[n++] = RECT{cap.right, back.top, back.right, back.bottom};
        if (back.top < cap.top) strips[n++] = RECT{back.left, back.top, back.right, cap.top};
        if (back.left < cap.left) strips[n++] = RECT{back.left, back.top, cap.left, back.bottom};
        for (int i = 0; i < n; ++i) {
            const RECT part = Intersection(Intersection(strips[i], back), bitmapRect_);
            if (part.IsEmpty()) continue;
            CopyFromFrame(&view_->FrameBufferOver(part), back, part);
            RECT inBox = Intersection(part, boxRect_);
            if (inBox.IsEmpty()) continue;
            OffsetRect(inBox, -boxRect_.left, -boxRect_.top);
            InvalidateBoxRect(inBox);
        }
        memDC_.Flush();
    }
    capturedRect_ = back;
    backgroundComplete_ = back.Contains(POINT{bitmapRect_.left, bitmapRect_.top}) &&
                          back.Contains(POINT{bitmapRect_.right, bitmapRect_.bottom});
    return 0;
}

// ---- The caret ------------------------------------------------------------------------------------

POINT CDlgWorsTrans::ClientToBox(POINT client) const
{
    if (zoomPercent_ == 100) return client;
    return POINT{int32_t(float(client.x) / zoomFactor_ + 0.5f), int32_t(float(client.y) / zoomFactor_ + 0.5f)};
}

int CDlgWorsTrans::PressAt(POINT client)
{
    pressPoint_ = lastPoint_ = ClientToBox(POINT{client.x - windowRect_.left, client.y - windowRect_.top});
    editState_ = box_ && box_->PlaceCaretAt(pressPoint_.x, pressPoint_.y, false) == 0 ? OverlayCaret : OverlayNone;
    return 0;
}

int CDlgWorsTrans::CreateCaretAt(int32_t height, int32_t x, int32_t y)
{
    int32_t width = (height + 5) / 10;
    if (zoomPercent_ != 100) {
        width = Scale(width);
        height = Scale(height);
        x = Scale(x);
        y = Scale(y);
    }
    if (width < 1) width = 1;
    CreateCaret(this, width, height);
    SetCaretPos(x, y);
    ShowCaret(this);
    return 0;
}

int CDlgWorsTrans::CreateEditCaret()
{
    if (editState_ == OverlayNone || !box_) return -1;
    const WordsRun* run = box_->CurrentRun();
    const int32_t height = run ? run->Format().font.lfHeight : (layer_ ? layer_->CurrentFormat().font.lfHeight : 0);
    return CreateCaretAt(height, box_->CaretPoint().x, box_->CaretPoint().y);
}

void CDlgWorsTrans::SetEditCaretPos(int32_t x, int32_t y)
{
    // The one caret may stand on the sheet instead; it is not moved into the box from there.
    if (GetCaretState().owner != this) return;
    if (zoomPercent_ != 100) {
        x = Scale(x);
        y = Scale(y);
    }
    SetCaretPos(x, y);
}

// ---- Repainting -----------------------------------------------------------------------------------

int CDlgWorsTrans::InvalidateZoomed(RECT& rect)
{
    if (zoomPercent_ == 100) return -1;
    InflateRect(rect, 5, 5);
    rect.left = int32_t(float(rect.left) * zoomFactor_);
    rect.top = int32_t(float(rect.top) * zoomFactor_);
    rect.right = int32_t(float(rect.right) * zoomFactor_);
    rect.bottom = int32_t(float(rect.bottom) * zoomFactor_);
    return 0;
}

void CDlgWorsTrans::InvalidateBoxRect(const RECT& rect)
{
    RECT r = rect;
    InvalidateZoomed(r);
    InvalidateRect(&r, true);
}

void CDlgWorsTrans::InvalidateLineAndBelow(int32_t lineHeight, int32_t x, int32_t y, int32_t bottom)
{
    const int32_t w = boxRect_.Width();
    InvalidateBoxRect(RECT{x, y, w, y + lineHeight});
    if (bottom > y + lineHeight) InvalidateBoxRect(RECT{0, y + lineHeight, w, bottom});
}

void CDlgWorsTrans::InvalidateColumnAndRight(int32_t columnWidth, int32_t x, int32_t y, int32_t right)
{
    const int32_t h = boxRect_.Height();
    InvalidateBoxRect(RECT{x, y, x + columnWidth, h});
    if (right > x + columnWidth) InvalidateBoxRect(RECT{x + columnWidth, 0, right, h});
}

// ---- The mouse selection ------------------------------------------------------------------------------

void CDlgWorsTrans::TakeSnapshot()
{
    snapshot_.reset();
    if (const gdip::Bitmap* bitmap = BoxBitmap())
        MakeSnapshot(std::min(boxRect_.Width(), int32_t(bitmap->GetWidth())),
                     std::min(boxRect_.Height(), int32_t(bitmap->GetHeight())));
}

void CDlgWorsTrans::MakeSnapshot(int32_t width, int32_t height)
{
    snapshot_.reset();
    if (width <= 0 || height <= 0) return;
    constexpr int32_t tile = Snapshot::kTile;
    auto made = std::make_unique<Snapshot>();
    made->width = width;
    made->height = height;
    made->across = (width + tile - 1) / tile;
    made->tiles.resize(size_t(made->across) * size_t((height + tile - 1) / tile));
    snapshot_ = std::move(made);
}

void CDlgWorsTrans::TakeSnapshot(const gdip::Bitmap* bitmap, int32_t width, int32_t height)
{
    snapshot_.reset();
    if (!bitmap) return;
    MakeSnapshot(std::min(width, int32_t(bitmap->GetWidth())), std::min(height, int32_t(bitmap->GetHeight())));
    if (snapshot_) CopyIntoSnapshot(*bitmap, RECT{0, 0, snapshot_->width, snapshot_->height});
}

bool CDlgWorsTrans::SnapshotHolds(int32_t x, int32_t y) const
{
    if (!snapshot_ || x < 0 || y < 0 || x >= snapshot_->width || y >= snapshot_->height) return false;
    return snapshot_->TileAt(x, y) != nullptr;
}

void CDlgWorsTrans::CopyIntoSnapshot(const gdip::Bitmap& bitmap, const RECT& rect)
{
    if (!snapshot_) return;
    constexpr int32_t side = Snapshot::kTile;
    const RECT extent{0, 0, std::min(snapshot_->width, int32_t(bitmap.GetWidth())),
                      std::min(snapshot_->height, int32_t(bitmap.GetHeight()))};
    const RECT r = Intersection(rect, extent);
    if (r.IsEmpty()) return;
    const size_t stride = size_t(bitmap.Stride());
    for (int32_t ty = r.top / side; ty <= (r.bottom - 1) / side; ++ty) {
        for (int32_t tx = r.left / side; tx <= (r.right - 1) / side; ++tx) {
            std::unique_ptr<uint32_t[]>& held = snapshot_->TileAt(tx * side, ty * side);
            if (held) continue;
            const RECT tile = Intersection(RECT{tx * side, ty * side, (tx + 1) * side, (ty + 1) * side}, extent);
            // What the box left out of date there is rendered before it is copied.
            if (box_) box_->RenderStaleIn(tile);
            std::unique_ptr<uint32_t[]> copy(new uint32_t[size_t(side) * size_t(side)]);
            const uint32_t* from = bitmap.Bits();
            for (int32_t y = tile.top; y < tile.bottom; ++y)
                std::memcpy(copy.get() + size_t(y - tile.top) * size_t(side),
                            from + size_t(y) * stride + size_t(tile.left), sizeof(uint32_t) * size_t(tile.Width()));
            held = std::move(copy);
        }
    }
}

void CDlgWorsTrans::FreeSelectionSnapshot() { snapshot_.reset(); }

void CDlgWorsTrans::PaintCellSelection(bool highlight, const RECT& cell)
{
    gdip::Bitmap* bitmap = BoxBitmap();
    if (!bitmap) return;
    const RECT bounds{0, 0, int32_t(bitmap->GetWidth()), int32_t(bitmap->GetHeight())};
    const RECT r = Intersection(cell, bounds);
    if (r.IsEmpty()) return;
    // What the snapshot does not hold yet was never highlighted: it is copied before the
    // highlight goes on it, and stays as it stands when it is unmarked. The box renders what it
    // left (or gave back) out of date under a highlight first, so that it never renders there
    // again while the highlight stands.
    if (highlight) {
        if (box_) box_->RenderStaleIn(r);
        CopyIntoSnapshot(*bitmap, r);
    }
    constexpr int32_t side = Snapshot::kTile;
    const int32_t sw = snapshot_ ? snapshot_->width : 0;
    const int32_t sh = snapshot_ ? snapshot_->height : 0;
    uint32_t* bits = bitmap->Bits();
    const size_t stride = size_t(bitmap->Stride());
    for (int32_t y = r.top; y < r.bottom; ++y) {
        uint32_t* row = bits + size_t(y) * stride;
        for (int32_t x = r.left; x < r.right;) {
            // Beyond the snapshot the bitmap becomes blank; within it each tile's part is copied
            // back from the snapshot, or left when the snapshot does not hold it.
            int32_t end = r.right, inside = x;
            if (x < sw && y < sh) {
                end = std::min(end, (x / side + 1) * side);
                inside = std::min(end, sw);
                if (const uint32_t* tile = snapshot_->TileAt(x, y).get())
                    std::memcpy(row + x, tile + size_t(y % side) * size_t(side) + size_t(x % side),
                                sizeof(uint32_t) * size_t(inside - x));
            }
            std::fill(row + inside, row + end, kBlankPixel);
            x = end;
        }
    }
    if (highlight) {
        gdip::Graphics g(bitmap);
        const gdip::SolidBrush selection(kSelectionColour);
        g.FillRectangle(&selection, r.left, r.top, r.Width(), r.Height());
    }
    InvalidateBoxRect(r);
}

// ---- Keys -------------------------------------------------------------------------------------------

void CDlgWorsTrans::TypeCode(int32_t code)
{
    if (!layer_) return;
    Window* view = view_ ? view_->ViewWindow() : nullptr;
    switch (code) {
    case 8: layer_->Backspace(); break;
    // The control codes of Ctrl+C, Ctrl+V and Ctrl+X go to the view's commands.
    case 3: if (view) view->SendMessage(WM_COMMAND, ID_EDIT_COPY, 0); break;
    case 22: if (view) view->SendMessage(WM_COMMAND, ID_EDIT_PASTE, 0); break;
    case 24: if (view) view->SendMessage(WM_COMMAND, ID_EDIT_CUT, 0); break;
    default:
        if (code == 13 || code >= 32) layer_->QueueChar(code);
        break;
    }
}

bool CDlgWorsTrans::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN) {
        switch (msg->wParam) {
        case VK_RETURN:
            // Taken here, so that the key makes no character as well: one Return is one 13.
            if (editState_ != OverlayNone) TypeCode(13);
            return true;
        case VK_LEFT:
        case VK_RIGHT: {
            // The caret moves after what was typed before the key has reached the box.
            if (layer_) layer_->FlushChars();
            if (!box_) return true;
            const bool left = msg->wParam == VK_LEFT;
            if (editState_ == OverlayCaret) {
                left ? box_->CaretLeft(this, false) : box_->CaretRight(this, false);
            } else if (editState_ == OverlaySelection) {
                left ? box_->CaretLeft(this, true) : box_->CaretRight(this, true);
                editState_ = OverlayCaret;
            }
            return true;
        }
        case VK_DELETE:
            if (layer_) layer_->DeleteForward();
            return true;
        default:
            return Dialog::PreTranslateMessage(msg);
        }
    }
    // The overlay acted on Delete when it went down; its release is the overlay's too, and
    // must not delete again through the view.
    if (msg->message == WM_KEYUP && msg->wParam == VK_DELETE) return true;
    if (msg->message == WM_CHAR) {
        if (editState_ != OverlayNone) TypeCode(int32_t(msg->wParam));
        return true;
    }
    return Dialog::PreTranslateMessage(msg);
}

// ---- Messages -------------------------------------------------------------------------------------

LRESULT CDlgWorsTrans::OnFlushWords(WPARAM, LPARAM)
{
    if (layer_) layer_->FlushChars(true);
    return 0;
}

LRESULT CDlgWorsTrans::OnEraseBkgnd(WPARAM, LPARAM) { return 1; }

LRESULT CDlgWorsTrans::OnLButtonDown(WPARAM, LPARAM l)
{
    // What was typed goes into the box before the press moves its caret.
    if (layer_) layer_->FlushChars();
    const POINT client = PointFromLParam(l);
    pressPoint_ = lastPoint_ = POINT{int32_t(float(client.x) / zoomFactor_ + 0.5f),
                                     int32_t(float(client.y) / zoomFactor_ + 0.5f)};
    SetFocus();
    SetCapture();
    if (!box_) {
        editState_ = OverlayNone;
        return 0;
    }
    if (editState_ == OverlaySelection) {
        box_->ClearSelection(this);
        editState_ = OverlayNone;
    }
    editState_ = box_->PlaceCaretAt(pressPoint_.x, pressPoint_.y, false) == 0 ? OverlayCaret : OverlayNone;
    if (editState_ == OverlayCaret) CreateEditCaret();
    else if (GetCaretState().owner == this) DestroyCaret();   // no caret where none can stand
    if (layer_) layer_->SetState(TextEditing);
    return 0;
}

LRESULT CDlgWorsTrans::OnMouseMove(WPARAM, LPARAM l)
{
    lastPoint_ = ClientToBox(PointFromLParam(l));
    if (Window::GetCapture() != this || !box_) return 0;
    if (editState_ == OverlayCaret && lastPoint_.x >= pressPoint_.x - kDragThreshold &&
        lastPoint_.x < pressPoint_.x + kDragThreshold && lastPoint_.y >= pressPoint_.y - kDragThreshold &&
        lastPoint_.y < pressPoint_.y + kDragThreshold)
        return 0;
    if (editState_ != OverlayCaret && editState_ != OverlaySelection) return 0;
    if (editState_ == OverlayCaret) TakeSnapshot();
    if (box_->ExtendSelectionTo(this, lastPoint_.x, lastPoint_.y) == 0) editState_ = OverlaySelection;
    if (view_ && view_->AutoScrollWhileDragging(lastPoint_, boxRect_) == 0) PlaceOverBox();
    return 0;
}

LRESULT CDlgWorsTrans::OnLButtonUp(WPARAM, LPARAM)
{
    if (Window::GetCapture() == this) Window::ReleaseCapture();
    return 0;
}

LRESULT CDlgWorsTrans::OnRButtonDown(WPARAM w, LPARAM l)
{
    POINT p = PointFromLParam(l);
    ClientToScreen(p);
    TheContextMenuManager().ShowPopupMenu(kEditMenu, p.x, p.y, this);
    return DefWindowProc(WM_RBUTTONDOWN, w, l);
}

// The menu's commands go through the layer, which checks that the box is in a state that takes
// them (a paste needs a caret in the text, a copy a selection).
void CDlgWorsTrans::OnEditCopy()
{
    if (layer_) layer_->Copy();
}

void CDlgWorsTrans::OnEditPaste()
{
    if (layer_) layer_->Paste();
}

void CDlgWorsTrans::OnEditCut()
{
    if (layer_ && view_ && view_->CurrentToolMode == ToolText) layer_->Cut();
}

LRESULT CDlgWorsTrans::OnPaint(WPARAM, LPARAM)
{
    DC* dc = CurrentPaintDC();
    if (!dc) return 0;
    const RECT client = GetClientRect();
    if (boxRect_.Width() <= 0 || boxRect_.Height() <= 0 || client.IsEmpty()) return 0;
    RECT paint = Intersection(PaintRect(), client);
    if (paint.IsEmpty()) paint = client;
    // A region of a few rectangles (the rest of a column and the columns after it) is composed
    // piece by piece, each put on the screen under its own clip: Qt copies under a clip of one
    // rectangle directly, under a clip of several span by span, which for tall pieces costs many
    // times the copy.
    const std::vector<RECT>& parts = PaintRects();
    if (zoomPercent_ != 100 || parts.size() < 2 || parts.size() > 8) {
        PaintPart(*dc, client, paint);
        return 0;
    }
    for (const RECT& part : parts) {
        const RECT r = Intersection(part, client);
        if (r.IsEmpty()) continue;
        dc->SetClipRect(r);
        PaintPart(*dc, client, r);
    }
    dc->ResetClip();
    return 0;
}

void CDlgWorsTrans::PaintPart(DC& screen, const RECT& client, const RECT& paint)
{
    DC* dc = &screen;
    const int32_t w = boxRect_.Width(), h = boxRect_.Height();
    // Only the part of the box behind the paint rectangle is composed: a box of many lines is
    // much taller than what shows of it.
    const bool zoomed = zoomPercent_ != 100;
    const float sx = float(client.right) / float(w), sy = float(client.bottom) / float(h);
    RECT src = paint;
    if (zoomed) {
        src = RECT{int32_t(std::floor(float(paint.left) / sx)) - 2, int32_t(std::floor(float(paint.top) / sy)) - 2,
                   int32_t(std::ceil(float(paint.right) / sx)) + 2, int32_t(std::ceil(float(paint.bottom) / sy)) + 2};
    }
    src = Intersection(src, RECT{0, 0, w, h});
    if (src.IsEmpty()) return;
    const int32_t cw = src.Width(), ch = src.Height();
    if (composeBitmap_.IsNull() || composeBitmap_.Width() < cw || composeBitmap_.Height() < ch) {
        composeDC_.SelectBitmap(GdiBitmap());
        composeBitmap_.Delete();
        if (!composeBitmap_.Create(std::max(cw, composeBitmap_.Width()), std::max(ch, composeBitmap_.Height()))) return;
        composeDC_.SelectBitmap(composeBitmap_);
    }

    if (!background_.IsNull()) {
        PrepareBackground(src);
        composeDC_.BitBlt(0, 0, cw, ch, &memDC_, src.left, src.top, SRCCOPY);
    }
    else composeDC_.FillSolidRect(RECT{0, 0, cw, ch}, kWhite);
    if (gdip::Bitmap* bitmap = BoxBitmap()) {
        gdip::Graphics g(&composeDC_);
        const gdip::Rect dest(0, 0, cw, ch);
        // Drawn twice, as the overlay always has: once as the whole bitmap, once as its box part.
        g.DrawImage(bitmap, dest, src.left, src.top, cw, ch, gdip::UnitPixel);
        g.DrawImage(bitmap, dest, src.left, src.top, cw, ch, gdip::UnitPixel);
    }
    composeDC_.FrameRect(RECT{-src.left, -src.top, w - src.left, h - src.top}, frameColour_);

    if (!zoomed) {
        dc->BitBlt(src.left, src.top, cw, ch, &composeDC_, 0, 0, SRCCOPY);
    } else {
        composeDC_.Flush();
        gdip::Graphics g(dc);
        g.SetInterpolationMode(gdip::InterpolationModeHighQualityBilinear);
        g.DrawBitmap(composeBitmap_,
                     gdip::RectF(float(src.left) * sx, float(src.top) * sy, float(cw) * sx, float(ch) * sy), 0.0f,
                     0.0f, float(cw), float(ch));
    }
}
