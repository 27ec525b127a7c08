/*
 * Routes the popup's mouse and paint messages to the combo box that currently owns it, and drops
 * them while there is none.
 */
#include "controls/DlgComboDrop.h"

#include "controls/PngComboBox.h"

const MessageTable* CDlgComboDrop::StaticMessageTable()
{
    using M = MessageMap<CDlgComboDrop>;
    // A double click counts as a press, so the second of two quick clicks is not lost.
    static const M table(nullptr, {
        M::Message(WM_LBUTTONDOWN, &CDlgComboDrop::OnLButtonDown),
        M::Message(WM_LBUTTONDBLCLK, &CDlgComboDrop::OnLButtonDown),
        M::Message(WM_MOUSEMOVE, &CDlgComboDrop::OnMouseMove),
        M::Message(WM_PAINT, &CDlgComboDrop::OnPaint),
        M::Message(WM_ERASEBKGND, &CDlgComboDrop::OnEraseBkgnd),
    });
    return &table;
}

bool CDlgComboDrop::CreateHidden(Window* dialog) { return Create(dialog, RECT{0, 0, 10, 10}, WS_POPUP); }

LRESULT CDlgComboDrop::OnLButtonDown(WPARAM, LPARAM l)
{
    const POINT p = PointFromLParam(l);
    if (owner_) owner_->OnListLButtonDown(p.x, p.y);
    return 0;
}

LRESULT CDlgComboDrop::OnMouseMove(WPARAM, LPARAM l)
{
    const POINT p = PointFromLParam(l);
    if (owner_) owner_->OnListMouseMove(p.x, p.y);
    return 0;
}

LRESULT CDlgComboDrop::OnPaint(WPARAM, LPARAM)
{
    // Built even without an owner, since this validates the window and stops further paint
    // messages.
    PaintDC dc(this);
    if (owner_) owner_->PaintList(dc);
    return 0;
}

// Reports the background as erased, which avoids flicker before OnPaint.
LRESULT CDlgComboDrop::OnEraseBkgnd(WPARAM, LPARAM) { return 1; }
