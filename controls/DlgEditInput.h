// The hidden child window of a skinned dialog that stands over the edit field being edited. It
// holds the keyboard focus and the caret, takes the mouse over the field, shows the field's face
// and turns keys and characters into the field's editing operations. One serves every field of
// its dialog; the field that was activated last owns it.
#pragma once

#include "platform/Dialogs.h"

class CGlyphEdit;

class CDlgEditInput final : public Dialog {
public:
    // Creates the window hidden, as a child of the dialog.
    bool CreateHidden(Window* dialog);
    // Puts the window over a field (dialog coordinates) and shows it.
    void StandOver(CGlyphEdit* field, const RECT& fieldRect);
    void Hide();
    CGlyphEdit* ActiveField() const { return field_; }
    bool IsShown() const { return shown_; }

    bool PreTranslateMessage(MSG* msg) override;

    DECLARE_MESSAGE_TABLE()

protected:
    LRESULT OnChar(WPARAM w, LPARAM l);
    LRESULT OnKeyDown(WPARAM w, LPARAM l);
    LRESULT OnLButtonDown(WPARAM w, LPARAM l);
    LRESULT OnLButtonUp(WPARAM w, LPARAM l);
    LRESULT OnMouseMove(WPARAM w, LPARAM l);
    LRESULT OnPaint(WPARAM w, LPARAM l);
    LRESULT OnEraseBkgnd(WPARAM w, LPARAM l);

private:
    CGlyphEdit* field_ = nullptr;
    RECT fieldRect_{};
    bool shown_ = false;
};

// A new input window for the dialog, made hidden; null when it could not be made.
CDlgEditInput* NewHiddenInput(Window* dialog);
// Destroys the input window, deletes it and clears the pointer; a null pointer is left alone.
void DeleteInput(CDlgEditInput*& input);
