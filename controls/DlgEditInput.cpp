/*
 * Takes keyboard and mouse input on behalf of a drawn edit field and paints that field's face in
 * its own window. StandOver chooses the field and shows the window over it, and Hide puts the
 * window away. Keys pass through PreTranslateMessage first, which handles some itself and leaves
 * the rest to the dialog base class. NewHiddenInput and DeleteInput create and destroy the object
 * together with its window.
 */
#include "controls/DlgEditInput.h"

#include "controls/GlyphEdit.h"

const MessageTable* CDlgEditInput::StaticMessageTable()
{
    using M = MessageMap<CDlgEditInput>;
    static const M table(nullptr, {
        M::Message(WM_CHAR, &CDlgEditInput::OnChar),
        M::Message(WM_KEYDOWN, &CDlgEditInput::OnKeyDown),
        M::Message(WM_LBUTTONDOWN, &CDlgEditInput::OnLButtonDown),
        M::Message(WM_LBUTTONDBLCLK, &CDlgEditInput::OnLButtonDown),
        M::Message(WM_LBUTTONUP, &CDlgEditInput::OnLButtonUp),
        M::Message(WM_MOUSEMOVE, &CDlgEditInput::OnMouseMove),
        M::Message(WM_PAINT, &CDlgEditInput::OnPaint),
        M::Message(WM_ERASEBKGND, &CDlgEditInput::OnEraseBkgnd),
    });
    return &table;
}

bool CDlgEditInput::CreateHidden(Window* dialog)
{
    // The size is a placeholder; StandOver gives the window the field's rectangle.
    SetTemplate(WString(), SIZE{10, 10});
    if (!CreateModeless(dialog, RECT{0, 0, 10, 10}, false)) return false;
    ShowWindow(SW_HIDE);
    shown_ = false;
    return true;
}

void CDlgEditInput::StandOver(CGlyphEdit* field, const RECT& fieldRect)
{
    field_ = field;
    fieldRect_ = fieldRect;
    MoveWindow(fieldRect, false);
    ShowWindow(SW_SHOW);
    BringToTop();
    shown_ = true;
}

void CDlgEditInput::Hide()
{
    // The field pointer stays set, so the field must outlive this window's use of it or be
    // replaced through StandOver.
    ShowWindow(SW_HIDE);
    shown_ = false;
}

bool CDlgEditInput::PreTranslateMessage(MSG* msg)
{
    if (msg->window != this) return Dialog::PreTranslateMessage(msg);
    if (msg->message == WM_KEYDOWN) {
        switch (msg->wParam) {
        // Return and the arrows are consumed even without a field, as the dialog would otherwise
        // use them for its default button and for moving the focus.
        case VK_RETURN: return true;
        case VK_LEFT:
            if (field_) field_->CaretLeft();
            return true;
        case VK_RIGHT:
            if (field_) field_->CaretRight();
            return true;
        default: break;
        }
    } else if (msg->message == WM_CHAR) {
        OnChar(msg->wParam, msg->lParam);
        return true;
    }
    return Dialog::PreTranslateMessage(msg);
}

LRESULT CDlgEditInput::OnChar(WPARAM w, LPARAM)
{
    if (!field_) return 0;
    const char16_t code = char16_t(w);
    // Control codes as the keyboard sends them: 8 is Backspace, 3 Ctrl+C, 22 Ctrl+V and 24 Ctrl+X.
    switch (code) {
    case 8: field_->Backspace(); break;
    case 3: field_->Copy(); break;
    case 22: field_->Paste(); break;
    case 24:
        // Only what reached the clipboard is deleted.
        if (field_->Copy() == 0) field_->DeleteSelection();
        break;
    default:
        // Other control codes, such as Tab (9), insert nothing.
        if (code >= 32) field_->InsertChar(code);
        break;
    }
    return 0;
}

LRESULT CDlgEditInput::OnKeyDown(WPARAM w, LPARAM)
{
    if (!field_) return 0;
    if (w == VK_LEFT) field_->CaretLeft();
    else if (w == VK_RIGHT) field_->CaretRight();
    else if (w == VK_DELETE) field_->DeleteForward();
    return 0;
}

LRESULT CDlgEditInput::OnLButtonDown(WPARAM, LPARAM l)
{
    SetFocus();
    // The capture keeps moves coming when the pointer leaves the window, and OnMouseMove reads it
    // as the sign that a drag is under way.
    SetCapture();
    const POINT p = PointFromLParam(l);
    if (field_) field_->OnInputLButtonDown(p.x, p.y);
    return 0;
}

LRESULT CDlgEditInput::OnLButtonUp(WPARAM, LPARAM)
{
    if (GetCapture() == this) ReleaseCapture();
    return 0;
}

LRESULT CDlgEditInput::OnMouseMove(WPARAM, LPARAM l)
{
    const POINT p = PointFromLParam(l);
    if (field_) field_->OnInputMouseMove(GetCapture() == this, p.x, p.y);
    return 0;
}

LRESULT CDlgEditInput::OnPaint(WPARAM, LPARAM)
{
    PaintDC dc(this);
    if (field_) field_->Face().BlitTo(dc, 0, 0);
    return 0;
}

LRESULT CDlgEditInput::OnEraseBkgnd(WPARAM, LPARAM) { return 1; }

CDlgEditInput* NewHiddenInput(Window* dialog)
{
    auto* input = new CDlgEditInput;
    if (!input->CreateHidden(dialog)) {
        delete input;
        return nullptr;
    }
    return input;
}

void DeleteInput(CDlgEditInput*& input)
{
    if (!input) return;
    // The window goes first, while the object that handles its last messages still exists.
    // Clearing the caller's pointer makes a second call do nothing.
    if (input->IsCreated()) input->DestroyWindow();
    delete input;
    input = nullptr;
}
