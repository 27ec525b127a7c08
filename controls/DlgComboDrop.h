// The popup window that shows an open combo box's list. A dialog with combo boxes makes one,
// hidden, and hands it to all of them; opening a list makes that box its owner, and the popup
// passes its presses, moves and paints to the owner.
#pragma once

#include "platform/Window.h"

class CPngComboBox;

class CDlgComboDrop : public Window {
public:
    // Creates the popup hidden, owned by the dialog.
    bool CreateHidden(Window* dialog);
    void SetOwner(CPngComboBox* owner) { owner_ = owner; }
    CPngComboBox* Owner() const { return owner_; }

    DECLARE_MESSAGE_TABLE()

protected:
    LRESULT OnLButtonDown(WPARAM w, LPARAM l);
    LRESULT OnMouseMove(WPARAM w, LPARAM l);
    LRESULT OnPaint(WPARAM w, LPARAM l);
    LRESULT OnEraseBkgnd(WPARAM w, LPARAM l);

private:
    CPngComboBox* owner_ = nullptr;
};
