#include "app/QuorlenView.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "app/MainFrm.h"
#include "common/Resources.h"
#include "common/Utilities.h"
#include "platform/Graphics.h"

CQuorlenView::CQuorlenView()
{
    // A new sheet's styles for shapes: a one-pixel solid black line, no fill.
    NewShapeLineStyle = LineStyle{};
    NewShapeFillStyle = FillStyle{};
    defaultFormat_.colour = 0;   // all zero until the initial update fills it
}

CQuorlenView::~CQuorlenView()
{
    frameBuffer_.SelectBitmap(GdiBitmap());
    LayerBuffer.SelectBitmap(GdiBitmap());
    screenDC_.SelectBitmap(GdiBitmap());
}

const MessageTable* CQuorlenView::StaticMessageTable()
{
    using M = MessageMap<CQuorlenView>;
    static const M table(CZoomView::StaticMessageTable(), {
        M::Command(cmd::ToolText, &CQuorlenView::OnToolText),
        M::Command(cmd::ToolDraw, &CQuorlenView::OnToolDraw),
        M::Command(cmd::ToolPicture, &CQuorlenView::OnToolPicture),
        M::Command(cmd::ToolScreenshot, &CQuorlenView::OnToolScreenshot),
        M::Update(cmd::ToolText, &CQuorlenView::OnUpdateToolText),
        M::Update(cmd::ToolDraw, &CQuorlenView::OnUpdateToolDraw),
        M::Update(cmd::ToolPicture, &CQuorlenView::OnUpdateToolPicture),
        M::Update(cmd::ToolScreenshot, &CQuorlenView::OnUpdateToolScreenshot),
        M::Command(cmd::ZoomOut, &CQuorlenView::OnZoomOut),
        M::Command(cmd::ZoomIn, &CQuorlenView::OnZoomIn),
        M::Update(cmd::ZoomOut, &CQuorlenView::OnUpdateZoomOut),
        M::Update(cmd::ZoomIn, &CQuorlenView::OnUpdateZoomIn),
        M::CommandRange(cmd::ZoomPercentFirst, cmd::ZoomPercentLast, &CQuorlenView::OnZoomPercent),
        M::UpdateRange(cmd::ZoomPercentFirst, cmd::ZoomPercentLast, &CQuorlenView::OnUpdateZoomPercent),
        M::Command(cmd::InsertPicture, &CQuorlenView::OnInsertPicture),
        M::Command(cmd::RotatePicture, &CQuorlenView::OnRotatePicture),
        M::Update(cmd::RotatePicture, &CQuorlenView::OnUpdateRotatePicture),
        M::Command(cmd::CaptureByCoordinates, &CQuorlenView::OnCaptureByCoordinates),
        M::Command(cmd::ScreenshotSettings, &CQuorlenView::OnScreenshotSettings),
        M::Command(cmd::SaveScreenshot, &CQuorlenView::OnSaveScreenshot),
        M::Update(cmd::SaveScreenshot, &CQuorlenView::OnUpdateSaveScreenshot),
        M::Command(ID_FILE_SAVE, &CQuorlenView::OnSaveCommand),
        M::Command(ID_FILE_SAVE_AS, &CQuorlenView::OnSaveAsCommand),
        M::Command(ID_EDIT_COPY, &CQuorlenView::OnEditCopy),
        M::Command(ID_EDIT_PASTE, &CQuorlenView::OnEditPaste),
        M::Command(ID_EDIT_CUT, &CQuorlenView::OnEditCut),
        M::Update(ID_EDIT_COPY, &CQuorlenView::OnUpdateEditCommand),
        M::Update(ID_EDIT_PASTE, &CQuorlenView::OnUpdateEditCommand),
        M::Update(ID_EDIT_CUT, &CQuorlenView::OnUpdateEditCommand),
        M::Message(WM_APPLY_TEXT_FORMAT, &CQuorlenView::OnApplyTextFormat),
        M::Message(WM_SELECT_SHAPE_KIND, &CQuorlenView::OnSelectShapeKind),
        M::Message(WM_SET_SHAPE_STYLE, &CQuorlenView::OnSetShapeStyle),
        M::Message(WM_LBUTTONDOWN, &CQuorlenView::OnLButtonDown),
        M::Message(WM_LBUTTONUP, &CQuorlenView::OnLButtonUp),
        M::Message(WM_MOUSEMOVE, &CQuorlenView::OnMouseMove),
        M::Message(WM_LBUTTONDBLCLK, &CQuorlenView::OnLButtonDblClk),
        M::Message(WM_RBUTTONDOWN, &CQuorlenView::OnRButtonDown),
        M::Message(WM_CHAR, &CQuorlenView::OnChar),
        M::Message(WM_PAINT, &CQuorlenView::OnPaint),
        M::Message(WM_ERASEBKGND, &CQuorlenView::OnEraseBkgnd),
        M::Message(WM_DROPFILES, &CQuorlenView::OnDropFiles),
        M::Message(WM_VSCROLL, &CQuorlenView::OnVScroll),
        M::Message(WM_HSCROLL, &CQuorlenView::OnHScroll),
        M::Message(WM_MOUSEWHEEL, &CQuorlenView::OnMouseWheel),
    });
    return &table;
}

CQuorlenView* CQuorlenView::GetActiveSheetView()
{
    WinApp* app = WinApp::Instance();
    MDIFrameWnd* frame = app ? app->GetMainWnd() : nullptr;
    MDIChildWnd* child = frame ? frame->MDIGetActive() : nullptr;
    return child ? dynamic_cast<CQuorlenView*>(child->GetActiveView()) : nullptr;
}

void CQuorlenView::ShowCursorPositionInStatusBar(int32_t x, int32_t y)
{
    WinApp* app = WinApp::Instance();
    MDIFrameWnd* frame = app ? app->GetMainWnd() : nullptr;
    if (!frame || !frame->GetStatusBar()) return;
    frame->GetStatusBar()->SetPaneText(4, FormatW("坐标:%d:%d", x, y));
}

// ---- Redraw requests and the caret -----------------------------------------------------------

int CQuorlenView::RequestRedraw(uint8_t rebuildLayer)
{
    ComposePending = 1;
    LayerRebuildPending = rebuildLayer;
    Invalidate(false);
    return 0;
}

int CQuorlenView::RequestComposeOf(const RECT& sheetRect)
{
    // Where the part shows is painted again.
    RECT shown = ClientAreaOfSheetPart(sheetRect);
    if (!shown.IsEmpty()) InvalidateRect(&shown, false);
    // A composition already pending that was not asked for in parts stays whole.
    if (ComposePending == 0) {
        composePart_ = sheetRect;
        ComposePending = kComposeParts;
    } else if (ComposePending == kComposeParts) {
        RECT joined;
        UnionRect(joined, composePart_, sheetRect);
        composePart_ = joined;
    }
    return 0;
}

int CQuorlenView::RedrawBuffers(uint8_t rebuildLayer)
{
    ClientDC dc(this);
    OnPrepareDC(&dc);
    if (rebuildLayer) RebuildLayerBuffer(&dc);
    // At a zoom the frame may stay put off: what reads it then composes what it reads.
    if (CanPutOffFrame()) PutOffFrame();
    else ComposeFrameBuffer(&dc);
    return 0;
}

int CQuorlenView::ShowZoomedCaret(int32_t height, int32_t x, int32_t y)
{
    int32_t width = (height + 5) / 10;
    if (ZoomPercent() != 100) {
        width = int32_t(float(width) * Scale() + 0.5f);
        height = int32_t(float(height) * Scale() + 0.5f);
    }
    CreateCaret(this, width, height);
    SetCaretPos(x, y);
    ShowCaret(this);
    return 0;
}

// ---- Tool modes --------------------------------------------------------------------------------

namespace {
CMainFrame* TheMainFrame()
{
    WinApp* app = WinApp::Instance();
    return app ? dynamic_cast<CMainFrame*>(app->GetMainWnd()) : nullptr;
}
}   // namespace

int CQuorlenView::LeaveToolMode()
{
    switch (CurrentToolMode) {
    case ToolText:
        textLayer_.EndEditing();
        DestroyCaret();
        break;
    case ToolDrawing:
        drawLayer_.LeaveDrawMode();
        break;
    case ToolPictures:
        pictureLayer_.SelectNone();
        pictureLayer_.PictureMouseMode = 0;
        pictureLayer_.GrabbedHandle = 0;
        break;
    case ToolScreenshot:
        screenshot_.Leave(this);
        break;
    default:
        break;
    }
    return 0;
}

void CQuorlenView::OnToolText()
{
    if (CurrentToolMode == ToolText) return;
    LeaveToolMode();
    if (CMainFrame* f = TheMainFrame()) f->OnShowTextFormatPane();
    CurrentToolMode = ToolText;
}

void CQuorlenView::OnToolDraw()
{
    if (CurrentToolMode == ToolDrawing) return;
    LeaveToolMode();
    if (CMainFrame* f = TheMainFrame()) f->OnShowShapeSettingsPane();
    CurrentToolMode = ToolDrawing;
}

void CQuorlenView::OnToolPicture()
{
    if (CurrentToolMode == ToolPictures) return;
    LeaveToolMode();
    CurrentToolMode = ToolPictures;
}

void CQuorlenView::OnToolScreenshot()
{
    if (CurrentToolMode == ToolScreenshot) return;
    LeaveToolMode();
    screenshot_.SavedContentArea = ContentArea;
    CurrentToolMode = ToolScreenshot;
}

void CQuorlenView::OnUpdateToolText(CmdUI* ui) { ui->SetCheck(CurrentToolMode == ToolText ? 1 : 0); }
void CQuorlenView::OnUpdateToolDraw(CmdUI* ui) { ui->SetCheck(CurrentToolMode == ToolDrawing ? 1 : 0); }
void CQuorlenView::OnUpdateToolPicture(CmdUI* ui) { ui->SetCheck(CurrentToolMode == ToolPictures ? 1 : 0); }
void CQuorlenView::OnUpdateToolScreenshot(CmdUI* ui) { ui->SetCheck(CurrentToolMode == ToolScreenshot ? 1 : 0); }

// ---- Commands routed to the layers -------------------------------------------------------------

void CQuorlenView::OnInsertPicture()
{
    if (pictureLayer_.InsertPictures(this, RightClickPoint) == 0) {
        ComposePending = LayerRebuildPending = 1;
        Invalidate(false);
    }
}

void CQuorlenView::OnRotatePicture() { pictureLayer_.RotateSelected(this); }
// Commands that would do nothing are shown disabled: rotation turns exactly one picture, and a
// screenshot is saved from a selection big enough to save.
void CQuorlenView::OnUpdateRotatePicture(CmdUI* ui) { ui->Enable(pictureLayer_.Selection().size() == 1); }
void CQuorlenView::OnUpdateSaveScreenshot(CmdUI* ui) { ui->Enable(screenshot_.CanSave()); }
void CQuorlenView::OnCaptureByCoordinates() { screenshot_.CaptureByCoordinates(this); }
void CQuorlenView::OnScreenshotSettings() { screenshot_.EditSettings(this); }
void CQuorlenView::OnSaveScreenshot() { screenshot_.SaveScreenshot(this); }

// Cut, copy and paste carry text only: outside text mode they are disabled.
void CQuorlenView::OnUpdateEditCommand(CmdUI* ui) { ui->Enable(CurrentToolMode == ToolText); }

void CQuorlenView::OnEditCopy()
{
    if (CurrentToolMode == ToolText) textLayer_.Copy();
}

void CQuorlenView::OnEditPaste()
{
    if (CurrentToolMode == ToolText) textLayer_.Paste();
}

void CQuorlenView::OnEditCut()
{
    if (CurrentToolMode == ToolText) textLayer_.Cut();
}

void CQuorlenView::OnSaveCommand() { OnFileSave(); }
void CQuorlenView::OnSaveAsCommand() { OnFileSaveAs(); }

// ---- Input routing ---------------------------------------------------------------------------------

LRESULT CQuorlenView::OnLButtonDown(WPARAM w, LPARAM l)
{
    if (!ViewActive) return 0;
    POINT client = PointFromLParam(l);
    POINT sheet = client;
    DeviceToSheet(sheet);
    switch (CurrentToolMode) {
    case ToolText: textLayer_.OnLButtonDown(this, sheet.x, sheet.y, client.x, client.y); break;
    case ToolDrawing: DispatchToolButtonDown(&drawLayer_, uint32_t(w), sheet, client, this); break;
    case ToolPictures: pictureLayer_.OnLButtonDown(this, uint32_t(w), sheet.x, sheet.y, client.x, client.y); break;
    case ToolScreenshot: screenshot_.OnLButtonDown(this, sheet.x, sheet.y); break;
    default: return DefWindowProc(WM_LBUTTONDOWN, w, l);
    }
    return 0;
}

LRESULT CQuorlenView::OnMouseMove(WPARAM w, LPARAM l)
{
    POINT client = PointFromLParam(l);
    POINT sheet = client;
    DeviceToSheet(sheet);
    ShowCursorPosition(sheet.x, sheet.y);
    if (CurrentToolMode == ToolNone) return DefWindowProc(WM_MOUSEMOVE, w, l);
    if (!ViewActive) return 0;
    switch (CurrentToolMode) {
    case ToolText: textLayer_.OnMouseMove(this, sheet.x, sheet.y, client.x, client.y); break;
    case ToolDrawing: DispatchToolMouseMove(&drawLayer_, uint32_t(w), sheet, client, this); break;
    case ToolPictures: pictureLayer_.OnMouseMove(this, sheet.x, sheet.y, client.x, client.y); break;
    case ToolScreenshot: screenshot_.OnMouseMove(this, sheet.x, sheet.y, client.x, client.y); break;
    default: break;
    }
    return 0;
}

LRESULT CQuorlenView::OnLButtonUp(WPARAM w, LPARAM l)
{
    if (!ViewActive || Window::GetCapture() != this) return 0;
    POINT client = PointFromLParam(l);
    POINT sheet = client;
    DeviceToSheet(sheet);
    switch (CurrentToolMode) {
    case ToolText: textLayer_.OnLButtonUp(this); break;
    case ToolDrawing: DispatchToolButtonUp(&drawLayer_, uint32_t(w), sheet, client, this); break;
    case ToolPictures: pictureLayer_.OnLButtonUp(this); break;
    case ToolScreenshot: screenshot_.OnLButtonUp(this); break;
    default: return DefWindowProc(WM_LBUTTONUP, w, l);
    }
    return 0;
}

LRESULT CQuorlenView::OnLButtonDblClk(WPARAM w, LPARAM l)
{
    POINT client = PointFromLParam(l);
    if (!ViewActive || !GetClientRect().Contains(client)) return 0;
    if (CurrentToolMode != ToolDrawing) return DefWindowProc(WM_LBUTTONDBLCLK, w, l);
    POINT sheet = client;
    DeviceToSheet(sheet);
    DispatchToolDoubleClick(&drawLayer_, uint32_t(w), sheet, this);
    return 0;
}

LRESULT CQuorlenView::OnRButtonDown(WPARAM w, LPARAM l)
{
    if (CurrentToolMode != ToolPictures && CurrentToolMode != ToolScreenshot) return DefWindowProc(WM_RBUTTONDOWN, w, l);
    POINT client = PointFromLParam(l);
    POINT screen = client;
    ClientToScreen(screen);
    // The point is kept before the menu shows: its command may already run while it is open.
    POINT sheet = client;
    DeviceToSheet(sheet);
    RightClickPoint = sheet;
    TheContextMenuManager().ShowPopupMenu(CurrentToolMode == ToolPictures ? 319 : 329, screen.x, screen.y, this);
    return 0;
}

bool CQuorlenView::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYUP && msg->wParam == VK_DELETE) {
        switch (CurrentToolMode) {
        case ToolText: textLayer_.DeleteForward(); break;
        case ToolDrawing: drawLayer_.DeleteSelection(this); break;
        case ToolPictures: pictureLayer_.DeleteSelected(this); break;
        default: break;
        }
        return true;
    }
    if (msg->message == WM_KEYDOWN &&
        (msg->wParam == VK_LEFT || msg->wParam == VK_UP || msg->wParam == VK_RIGHT || msg->wParam == VK_DOWN)) {
        const UINT key = UINT(msg->wParam);
        auto nudge = [key](auto& layer, CSheetView* view) {
            if (key == VK_LEFT) layer.NudgeLeft(view);
            else if (key == VK_RIGHT) layer.NudgeRight(view);
            else if (key == VK_UP) layer.NudgeUp(view);
            else layer.NudgeDown(view);
        };
        switch (CurrentToolMode) {
        case ToolDrawing: nudge(drawLayer_, this); break;
        case ToolPictures: nudge(pictureLayer_, this); break;
        case ToolScreenshot: nudge(screenshot_, this); break;
        default: break;
        }
        return true;
    }
    return CZoomView::PreTranslateMessage(msg);
}

LRESULT CQuorlenView::OnChar(WPARAM w, LPARAM l)
{
    if (CurrentToolMode != ToolText) return DefWindowProc(WM_CHAR, w, l);
    if (!textLayer_.SheetCaretShown() && !textLayer_.OverlayVisible()) return 0;
    const int32_t code = int32_t(w);
    if (code == 8) textLayer_.Backspace();
    else if (code == 13 || code >= 32) textLayer_.OnViewChar(this, code);
    return 0;
}

LRESULT CQuorlenView::OnDropFiles(WPARAM w, LPARAM)
{
    const auto* drop = reinterpret_cast<const DropFiles*>(w);
    if (!drop || drop->files.size() != 1) return 0;
    const WString& path = drop->files.front();
    switch (ClassifyDroppedFile(path)) {
    case 1:
        if (WinApp::Instance()) WinApp::Instance()->OpenDocumentFile(path);
        break;
    case 2: {
        POINT at = drop->point;
        DeviceToSheet(at);
        if (pictureLayer_.AddDroppedFile(path, at) == 0) {
            OnToolPicture();
            ComposePending = LayerRebuildPending = 1;
            Invalidate(false);
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

// ---- Private messages of the panes -------------------------------------------------------------

LRESULT CQuorlenView::OnApplyTextFormat(WPARAM w, LPARAM l)
{
    if (CurrentToolMode != ToolText) OnToolText();
    CMainFrame* frame = TheMainFrame();
    CPropertiesFontSet* pane = frame ? frame->TextFormatPane() : nullptr;
    if (!pane) return 0;
    if (l == 0) pane->SelectByFontId(int32_t(w));
    WordsFormat format;
    if (pane->CurrentPresetFormat(format)) textLayer_.SetFormat(format);
    return 0;
}

LRESULT CQuorlenView::OnSelectShapeKind(WPARAM w, LPARAM)
{
    if (CurrentToolMode != ToolDrawing) OnToolDraw();
    drawLayer_.SelectNone();
    CurrentDrawToolKind = int32_t(w);
    return 0;
}

LRESULT CQuorlenView::OnSetShapeStyle(WPARAM w, LPARAM l)
{
    // wParam points at the message's own copy of the style record.
    const void* record = reinterpret_cast<const void*>(w);
    if (!record) return 0;
    if (l == 0) {
        NewShapeLineStyle = LineStyle{};
        std::memcpy(&NewShapeLineStyle, record, sizeof(LineStyle));
    } else if (l == 1) {
        NewShapeFillStyle = FillStyle{};
        std::memcpy(&NewShapeFillStyle, record, sizeof(FillStyle));
    }
    return 0;
}

// ---- Initial update and activation ----------------------------------------------------------

void CQuorlenView::OnInitialUpdate()
{
    CZoomView::OnInitialUpdate();
    SetSheetSize(ContentArea.right - ContentArea.left, ContentArea.bottom - ContentArea.top);
    DragAcceptFiles(true);
    ClientDC dc(this);
    defaultFormat_ = BuildDefaultTextFormat(dc);
    textLayer_.CreateOverlay(this);
    textLayer_.SetFormat(defaultFormat_);
    // A new sheet has shown no point yet: the last sheet's one does not stay.
    if (MDIFrameWnd* frame = WinApp::Instance() ? WinApp::Instance()->GetMainWnd() : nullptr)
        if (StatusBar* status = frame->GetStatusBar()) status->SetPaneText(4, kNoCoordinates);
    pictureLayer_.Init(this);
    drawLayer_.OwnerView = this;
    if (SheetFolder.empty()) {
        WString docs;
        if (GetMyDocumentsPath(docs) == 0) SheetFolder = docs + u"/";
    }
    if (!SheetFileName.empty()) LoadSheet(SheetFolder + SheetFileName);
    Invalidate(false);
    UpdateBars();
}

WordsFormat CQuorlenView::BuildDefaultTextFormat(const DC& dc)
{
    // The device context's default font, in Times New Roman, drawn with hand-made glyphs, in
    // opaque black, with a line height of 1.2 times the font's.
    WordsFormat f;   // every field zero but the colour
    f.font = dc.CurrentFont();
    SetFaceName(f.font, u"Times New Roman");
    f.direction = kDirectionHorizontal;
    f.flags |= kFormatUseGlyphs;
    f.lineWord = int32_t(double(f.font.lfHeight) * 1.2);
    f.colour = 0xFF000000u;
    return f;
}

void CQuorlenView::OnActivateView(bool activate, View*, View*) { ViewActive = activate ? 1 : 0; }

// ---- Paint -------------------------------------------------------------------------------------

LRESULT CQuorlenView::OnEraseBkgnd(WPARAM, LPARAM) { return 1; }

void CQuorlenView::RebuildLayerBuffer(DC*)
{
    // The fill is written only when a layer draws (or something reads the buffer): a sheet
    // with nothing on these layers never writes the buffer.
    const int32_t w = BackBufferRect.Width(), h = BackBufferRect.Height();
    if (layerBitmap_.IsNull() || layerBitmap_.Width() != w || layerBitmap_.Height() != h) {
        LayerBuffer.SelectBitmap(GdiBitmap());
        layerBitmap_.CreateFilled(w, h, BackgroundColour);
        LayerBuffer.SelectBitmap(layerBitmap_);
    } else {
        layerBitmap_.FillLater(BackgroundColour);
    }
    if (layerBitmap_.IsNull()) return;   // no memory for the buffer: nothing is drawn
    const uint64_t filled = layerBitmap_.ChangeStamp();
    pictureLayer_.Paint(&LayerBuffer, PictureListStale, BackBufferRect);
    drawLayer_.Paint(&LayerBuffer, DrawingListStale, BackBufferRect);
    // When neither layer drew, the buffer is the background colour alone (until something
    // draws on it): a composition can then fill rather than copy it.
    plainLayer_ = layerBitmap_.ChangeStamp() == filled ? filled : 0;
    plainColour_ = BackgroundColour;
}

bool CQuorlenView::LayerBufferIsPlain() const
{
    return plainLayer_ != 0 && layerBitmap_.ChangeStamp() == plainLayer_;
}

void CQuorlenView::ComposeFrameBuffer(DC*)
{
    // The frame starts as the layer buffer: its colour alone when it is plain (written with the
    // first box drawn, on several threads when large), else a copy of it onto fresh memory.
    // The frame it replaces is let go only once this one has its memory: a frame made at about
    // the size of the last but one then takes over memory that is the program's already.
    frameDeferred_ = false;
    const GdiBitmap previous = frameBitmap_;
    const int32_t w = BackBufferRect.Width(), h = BackBufferRect.Height();
    const bool plain = layerBitmap_.IsNull() || LayerBufferIsPlain();
    const COLORREF colour = PlainFrameColour();
    if (frameBitmap_.IsNull() || frameBitmap_.Width() != w || frameBitmap_.Height() != h) {
        frameBuffer_.SelectBitmap(GdiBitmap());
        if (plain) frameBitmap_.CreateFilled(w, h, colour);
        else frameBitmap_.CreateUntouched(w, h);
        frameBuffer_.SelectBitmap(frameBitmap_);
    } else if (plain) {
        frameBitmap_.FillLater(colour);
    }
    if (frameBitmap_.IsNull()) return;
    if (!plain) frameBuffer_.BitBlt(0, 0, w, h, &LayerBuffer, 0, 0, SRCCOPY);
    textLayer_.DrawVisibleBoxes(&frameBuffer_, TextListStale, BackBufferRect);
    std::as_const(frameBitmap_).Bits();   // the pixels are written now, with no box drawn too
}

bool CQuorlenView::ComposeFramePart(const RECT& part)
{
    // The layer buffer under the part, then the boxes, drawn only inside it: the same pixels a
    // whole composition gives there, and the rest of the frame is still what it was.
    const int32_t w = BackBufferRect.Width(), h = BackBufferRect.Height();
    if (frameDeferred_ || frameBitmap_.IsNull() || layerBitmap_.IsNull() || frameBitmap_.Width() != w ||
        frameBitmap_.Height() != h || layerBitmap_.Width() != w || layerBitmap_.Height() != h)
        return false;
    RECT r;
    if (!IntersectRect(r, part, BackBufferRect)) return true;   // nothing of it is held
    ComposeFrameIn(r);
    return true;
}

void CQuorlenView::ComposeFrameIn(const RECT& r)
{
    const int32_t x = r.left - BackBufferRect.left, y = r.top - BackBufferRect.top;
    if (layerBitmap_.IsNull() || LayerBufferIsPlain())
        frameBuffer_.FillSolidRect(RECT{x, y, x + r.Width(), y + r.Height()}, PlainFrameColour());
    else
        frameBuffer_.BitBlt(x, y, r.Width(), r.Height(), &LayerBuffer, x, y, SRCCOPY);
    textLayer_.DrawVisibleBoxes(&frameBuffer_, TextListStale, BackBufferRect, &r);
}

bool CQuorlenView::CanPutOffFrame() const
{
    // Only the boxes draw on a frame put off: nothing of the other layers in view and no marks
    // of a mode drawn onto it after the composition. The edit overlay takes its background from
    // the part of the frame under its box (FrameBufferOver).
    return putOffAllowed_ && ZoomPercent() != 100 && (layerBitmap_.IsNull() || LayerBufferIsPlain()) &&
           (CurrentToolMode == ToolNone || (CurrentToolMode == ToolText && !textLayer_.BandActive()));
}

namespace {
// A stamp no bitmap has: what the paints take for a frame put off.
uint64_t NextPutOffStamp()
{
    static uint64_t counter = 0;
    return (uint64_t(1) << 63) | ++counter;
}
}   // namespace

void CQuorlenView::PutOffFrame()
{
    frameDeferred_ = true;
    frameComposed_ = RECT{};
    deferredStamp_ = NextPutOffStamp();
}

void CQuorlenView::ChangePutOffFrame(const RECT& part)
{
    deferredStamp_ = NextPutOffStamp();
    RECT again;
    if (!IntersectRect(again, part, frameComposed_)) return;
    const RECT composed = frameComposed_;
    frameComposed_ = RECT{};
    ComposeFrameOver(composed);
}

void CQuorlenView::ComposeFrameOver(const RECT& part)
{
    if (!frameDeferred_) return;
    RECT want;
    if (!IntersectRect(want, part, BackBufferRect)) return;
    RECT all = want;
    if (!frameComposed_.IsEmpty()) {
        RECT inside;
        if (IntersectRect(inside, want, frameComposed_) && inside == want) return;   // composed already
        UnionRect(all, frameComposed_, want);
    }
    // The frame's memory at the back buffer's size, written only where a part is composed.
    const int32_t w = BackBufferRect.Width(), h = BackBufferRect.Height();
    if (frameBitmap_.IsNull() || frameBitmap_.Width() != w || frameBitmap_.Height() != h) {
        frameBuffer_.SelectBitmap(GdiBitmap());
        frameBitmap_.CreateUntouched(w, h);
        frameBuffer_.SelectBitmap(frameBitmap_);
        if (frameBitmap_.IsNull()) return;
    }
    ComposeFrameIn(all);
    frameBuffer_.Flush();
    frameComposed_ = all;
}

void CQuorlenView::EnsureFrame()
{
    if (!frameDeferred_) return;
    const uint64_t was = deferredStamp_;
    const bool unchanged = ComposePending == 0 && !TextListStale && !LayerRebuildPending;
    ComposeFrameBuffer(nullptr);
    // A picture made from the boxes as they were put off is the frame's picture now.
    if (!unchanged || frameBitmap_.IsNull()) return;
    const uint64_t now = frameBitmap_.ChangeStamp();
    if (shown_.frame == was) shown_.frame = now;
    if (drawnOnce_.frame == was) drawnOnce_.frame = now;
}

namespace {
RECT OffsetRectCopy(RECT r, int32_t dx, int32_t dy)
{
    OffsetRect(r, dx, dy);
    return r;
}
}   // namespace

bool CQuorlenView::DrawFramePutOff(DC* target, double lx, double ly, double lw, double lh, double fx, double fy,
                                   double rowsTop, double rowsHeight)
{
    const RECT back = BackBufferRect;
    const COLORREF colour = PlainFrameColour();
    gdip::Graphics g(target);
    g.SetInterpolationMode(gdip::InterpolationModeHighQualityBilinear);
    if (rowsTop >= 0) g.SetClip(gdip::RectF(float(lx), float(rowsTop), float(lw), float(rowsHeight)));
    const gdip::Status status = g.DrawBitmapInBands(
        gdip::RectF(float(lx), float(ly), float(lw), float(lh)), float(fx), float(fy), float(lw), float(lh),
        back.Width(), back.Height(), colour,
        [&](const RECT& part) {
            RECT in = textLayer_.VisibleDrawnIn(TextListStale, back, OffsetRectCopy(part, back.left, back.top));
            return in.IsEmpty() ? RECT{} : OffsetRectCopy(in, -back.left, -back.top);
        },
        [&](MemoryDC& band, const RECT& part) {
            const RECT sheet = OffsetRectCopy(part, back.left, back.top);
            const POINT origin{sheet.left, sheet.top};
            textLayer_.DrawVisibleBoxes(&band, TextListStale, back, &sheet, &origin);
        });
    return status == gdip::Ok;
}

LRESULT CQuorlenView::OnPaint(WPARAM, LPARAM)
{
    // 1. After a zoom step, the first paints check that the scroll sizes match the zoom.
    if (RecheckCounter < 3) {
        ++RecheckCounter;
        SIZE dev = TotalDeviceSize(), log = TotalLogicalSize();
        if (log.cx != 0) {
            int32_t r = int32_t(float(dev.cx) / float(log.cx) * 100.0f);
            if (std::abs(r - ZoomPercent()) > 5) {
                SetSheetSize(SheetExtent.Width(), SheetExtent.Height());
                UpdateBars();
                FollowEditedBox();
            }
        }
    }
    // 2.
    DC* dc = CurrentPaintDC();
    if (!dc) return 0;
    OnPrepareDC(dc);
    // 3. A composition asked for only in parts composes those parts, when nothing but text
    // boxes draws on the frame now (no rubber band of any mode), the boxes drawn stay the same
    // ones (a stale list may bring boxes the frame does not show yet) and both buffers stay.
    const bool compose = ComposePending != 0;
    bool partOnly = ComposePending == kComposeParts && CurrentToolMode == ToolText && !textLayer_.BandActive() &&
                    !TextListStale;
    ComposePending = 0;
    // 4.
    RECT visible = VisibleSheetRect();
    // 5.
    auto inside = [this](int32_t x, int32_t y) { return BackBufferRect.Contains(POINT{x, y}); };
    RECT client = GetClientRect();
    bool build = compose;
    if (!inside(visible.left, visible.top) || !inside(visible.right, visible.bottom)) {
        const int32_t mx = std::max(client.right / 2, 400), my = std::max(client.bottom / 2, 400);
        BackBufferRect = RECT{visible.left - mx, visible.top - my, visible.right + mx, visible.bottom + my};
        LayerRebuildPending = 1;
        build = true;
    }
    FramePart part;
    bool composedPart = false;
    if (build) {
        if (LayerRebuildPending) partOnly = false;
        // 6.
        if (LayerRebuildPending) RebuildLayerBuffer(dc);
        // 7.
        part.before = FrameStamp();
        if (partOnly && frameDeferred_ && CanPutOffFrame()) {
            // Still put off: the change is drawn from the boxes where it shows.
            ChangePutOffFrame(composePart_);
            composedPart = true;
        } else {
            composedPart = partOnly && ComposeFramePart(composePart_);
        }
        if (!composedPart) {
            if (CanPutOffFrame()) PutOffFrame();
            else ComposeFrameBuffer(dc);
        }
        // 8.
        switch (CurrentToolMode) {
        case ToolPictures: pictureLayer_.DrawRubberBand(this); break;
        case ToolDrawing: PaintToolRubberBand(&drawLayer_, this); break;
        case ToolText:
            if (textLayer_.State() == TextEditing) textLayer_.PaintOverlayBackground(BackBufferRect);
            textLayer_.DrawRubberBand(this);
            break;
        default: break;
        }
        part.after = FrameStamp();
        part.sheet = composePart_;
    }
    // 9.
    LayerRebuildPending = 0;
    // 10.
    PaintFrameToClient(dc, visible, composedPart ? &part : nullptr);
    // 11.
    if (CurrentToolMode == ToolScreenshot && screenshot_.HasSelection()) screenshot_.Paint(this, dc);
    return 0;
}

void CQuorlenView::PaintFrameToClient(DC* dc, const RECT& visible, const FramePart* changed)
{
    POINT p{0, 0};
    CZoomView::DeviceToLogicalPoint(p);
    const int32_t w = visible.Width(), h = visible.Height();
    const int32_t sx = visible.left - BackBufferRect.left, sy = visible.top - BackBufferRect.top;
    const SIZE dev = TotalDeviceSize(), log = TotalLogicalSize();
    if (frameBitmap_.IsNull() && !frameDeferred_) {
        dc->FillSolidRect(RECT{p.x, p.y, p.x + w, p.y + h}, BackgroundColour);
        return;
    }
    const RECT client = GetClientRect();
    const POINT pos = GetDeviceScrollPosition();
    const bool unscaled = ZoomPercent() == 100 || dev.cx <= 0 || dev.cy <= 0;
    // At a zoom the client's edges fall between sheet pixels, and the rounded visible rect
    // would leave a column or row of the client unpainted (showing what an earlier zoom left
    // there). The client's exact sheet rectangle is drawn instead, which the mapping turns
    // into the whole client.
    const double kx = unscaled ? 1.0 : double(log.cx) / double(dev.cx);
    const double ky = unscaled ? 1.0 : double(log.cy) / double(dev.cy);
    const double lx = double(pos.x) * kx, ly = double(pos.y) * ky;
    const double lw = double(client.right) * kx, lh = double(client.bottom) * ky;
    const double fx = lx + double(SheetExtent.left - BackBufferRect.left);
    const double fy = ly + double(SheetExtent.top - BackBufferRect.top);
    // Draws the frame as the client shows it onto a surface prepared as the client is: all of it,
    // or only what lies in `area` (client pixels). At a zoom that is done in whole rows, so every
    // pixel drawn is worked out exactly as in a whole drawing.
    const RECT all = client;
    auto draw = [&](DC* target, const RECT& area) {
        const bool whole = area == all;
        if (frameDeferred_) {
            if (!whole && area.IsEmpty()) return;
            if (!unscaled &&
                DrawFramePutOff(target, lx, ly, lw, lh, fx, fy, whole ? -1.0 : ly + double(area.top) * ky,
                                double(area.Height()) * ky))
                return;
            EnsureFrame();
            if (frameBitmap_.IsNull()) return;
        }
        if (unscaled) {
            if (whole) {
                target->BitBlt(p.x, p.y, w, h, &frameBuffer_, sx, sy, SRCCOPY);
            } else if (ZoomPercent() == 100) {
                RECT r;
                if (IntersectRect(r, area, RECT{0, 0, w, h}))
                    target->BitBlt(p.x + r.left, p.y + r.top, r.Width(), r.Height(), &frameBuffer_, sx + r.left,
                                   sy + r.top, SRCCOPY);
            }
            return;
        }
        if (area.IsEmpty()) return;
        frameBuffer_.Flush();
        gdip::Graphics g(target);
        g.SetInterpolationMode(gdip::InterpolationModeHighQualityBilinear);
        if (!whole)
            g.SetClip(gdip::RectF(float(lx), float(ly + double(area.top) * ky), float(lw),
                                  float(double(area.Height()) * ky)));
        g.DrawBitmap(frameBitmap_, gdip::RectF(float(lx), float(ly), float(lw), float(lh)), float(fx), float(fy),
                     float(lw), float(lh));
    };
    // The picture is kept at the client's size: while the frame, the zoom, the scroll position
    // and the back buffer's place stay, a paint only copies it (a copy of the client-sized
    // picture, rather than of rows spread over the large frame). A new picture is first drawn
    // straight onto the client (a zoom change or a whole composition then shows without a copy),
    // and kept only when a paint asks for it again. A picture whose frame was composed only in
    // part is kept at once: only where the part shows (in whole rows at a zoom) is drawn again,
    // onto the kept picture when nothing else has changed since it was made, and the moves of a
    // drag go on so.
    const ShownFrame key{FrameStamp(), ZoomPercent(), pos, client, SheetExtent, BackBufferRect, dev, log};
    if (!(key == shown_)) {
        RECT area = all;
        ShownFrame was = shown_;
        was.frame = key.frame;
        if (changed && shown_.frame == changed->before && key.frame == changed->after && was == key &&
            (ZoomPercent() == 100 || !unscaled) && screenBitmap_.Width() == client.right &&
            screenBitmap_.Height() == client.bottom) {
            area = ClientAreaOfSheetPart(changed->sheet);
        }
        shown_ = ShownFrame{};
        if (!changed && !(key == drawnOnce_)) {
            drawnOnce_ = key;
            draw(dc, all);
            return;
        }
        if (screenBitmap_.Width() != client.right || screenBitmap_.Height() != client.bottom) {
            screenDC_.SelectBitmap(GdiBitmap());
            screenBitmap_.Create(client.right, client.bottom);
            screenDC_.SelectBitmap(screenBitmap_);
        }
        if (screenBitmap_.IsNull()) {   // no memory for it: drawn straight onto the client
            draw(dc, all);
            return;
        }
        OnPrepareDC(&screenDC_);
        draw(&screenDC_, area);
        screenDC_.ResetMapping();
        screenDC_.Flush();
        shown_ = key;
    }
    // One copy at device pixels onto the client.
    dc->ResetMapping();
    dc->BitBlt(0, 0, client.right, client.bottom, &screenDC_, 0, 0, SRCCOPY);
    OnPrepareDC(dc);
}

RECT CQuorlenView::ClientAreaOfSheetPart(const RECT& sheet)
{
    // The filter reads sheet pixels next to the ones a client pixel stands on, further when
    // reducing (the reduction's box, then the bilinear draw of it).
    const int32_t zoom = std::max(ZoomPercent(), 1);
    const int32_t margin = 2 + (200 + zoom - 1) / zoom;
    RECT r{sheet.left - margin, sheet.top - margin, sheet.right + margin, sheet.bottom + margin};
    SheetToDeviceRect(r);
    const RECT client = GetClientRect();
    RECT out;
    if (!IntersectRect(out, RECT{r.left - 2, r.top - 2, r.right + 2, r.bottom + 2}, client)) return RECT{};
    return out;
}

RECT CQuorlenView::VisibleSheetRect()
{
    RECT r = GetClientRect();
    DeviceToSheetRect(r);
    return r;
}

int CQuorlenView::DrawLayerInRect(SheetLayer layer, gdip::Graphics& graphics, const RECT& rect,
                                  ScreenshotTextMode textMode)
{
    switch (layer) {
    case LayerPictures: return pictureLayer_.DrawInRect(&graphics, rect);
    case LayerDrawings: return drawLayer_.PaintIntoGraphics(rect, graphics);
    case LayerText: return textLayer_.DrawBoxesToGraphics(textMode, graphics, rect);
    default: return -1;
    }
}

bool CQuorlenView::HasUnsavedChanges() const
{
    return textLayer_.Modified || pictureLayer_.Modified || drawLayer_.Modified;
}

// ---- Zoom commands -----------------------------------------------------------------------------

void CQuorlenView::AfterZoomChange(int result)
{
    if (result != 0) return;
    if (CurrentToolMode == ToolText) textLayer_.SetZoom(ZoomPercent());
    FollowEditedBox();
}

void CQuorlenView::OnZoomOut() { AfterZoomChange(ZoomStepOut()); }
void CQuorlenView::OnZoomIn() { AfterZoomChange(ZoomStepIn()); }
// At the limits the steps show disabled.
void CQuorlenView::OnUpdateZoomOut(CmdUI* ui) { ui->Enable(CanZoomOut()); }
void CQuorlenView::OnUpdateZoomIn(CmdUI* ui) { ui->Enable(CanZoomIn()); }

namespace {
const int32_t kZoomSteps[] = {25, 50, 75, 90, 100, 150, 200, 300, 400};
}

void CQuorlenView::OnZoomPercent(UINT id)
{
    AfterZoomChange(SetZoomPercent(kZoomSteps[id - cmd::ZoomPercentFirst]));
}

void CQuorlenView::OnUpdateZoomPercent(CmdUI* ui)
{
    ui->SetCheck(kZoomSteps[ui->Id() - cmd::ZoomPercentFirst] == ZoomPercent() ? 1 : 0);
}
