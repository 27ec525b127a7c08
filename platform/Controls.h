// Plain list boxes and tab controls of the platform, for panes that show lines of text.
#pragma once

#include "platform/Text.h"
#include "platform/Window.h"

// A list of text lines. A right click sends the list WM_CONTEXTMENU with the screen point in
// lParam.
class ListBox : public Window {
public:
    bool Create(Window* parent, const RECT& rect, UINT id);
    int AddString(const WString& text);
    int GetCount() const;
    WString GetText(int index) const;
    void ResetContent();
};

// Tabs over pages: each page is a child window made with the tab control as its parent.
class TabControl : public Window {
public:
    bool Create(Window* parent, const RECT& rect, UINT id);
    void AddTab(Window* page, const WString& label);
    int TabCount() const;
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override;
};
