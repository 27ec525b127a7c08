// The running program with its one new sheet view at a known client size (800 × 600 unless a
// test says otherwise), and short ways to set the zoom, the sheet's rectangles and the scroll
// position, and to send the view its scroll messages.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <ostream>

#include "tests/app/AppFixture.h"

inline std::ostream& operator<<(std::ostream& os, const RECT& r)
{
    return os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
inline std::ostream& operator<<(std::ostream& os, const POINT& p) { return os << "(" << p.x << ", " << p.y << ")"; }

class SheetViewFixture : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        if (HasFatalFailure()) return;
        view = ActiveView();
        ASSERT_NE(view, nullptr);
        SetClientSize(800, 600);
        ASSERT_EQ(view->GetClientRect(), (RECT{0, 0, 800, 600}));
    }

    // Sizes the view's window so that its client area (inside the scroll bars it shows) is w × h.
    void SetClientSize(int32_t w, int32_t h)
    {
        for (int i = 0; i < 4; ++i) {
            view->UpdateBars();
            const RECT c = view->GetClientRect();
            if (c.right == w && c.bottom == h) return;
            const RECT outer = view->GetWindowRect();
            view->MoveWindow(RECT{0, 0, outer.Width() + w - c.right, outer.Height() + h - c.bottom}, false);
        }
    }

    // Puts the sheet's extent and content in place (and resizes the surface) at the given zoom.
    void SetSheet(int32_t zoom, RECT extent, RECT content)
    {
        if (view->ZoomPercent() != zoom) view->SetZoomPercent(zoom);
        view->SheetExtent = extent;
        view->ContentArea = content;
        view->SetSheetSize(extent.Width(), extent.Height());
    }
    void SetSheet(int32_t zoom, RECT extent) { SetSheet(zoom, extent, extent); }

    void SetPos(int32_t x, int32_t y)
    {
        view->SetScrollPos(SB_HORZ, x, false);
        view->SetScrollPos(SB_VERT, y, false);
        ASSERT_EQ(Pos(), (POINT{x, y})) << "position out of the scroll range";
    }
    POINT Pos() const { return view->GetDeviceScrollPosition(); }

    // The sheet point under a client point.
    POINT SheetAt(int32_t x, int32_t y)
    {
        POINT p{x, y};
        view->DeviceToSheet(p);
        return p;
    }

    LRESULT VScroll(UINT code, int32_t thumb = 0)
    {
        return view->SendMessage(WM_VSCROLL, WPARAM((uint32_t(uint16_t(thumb)) << 16) | code), 0);
    }
    LRESULT HScroll(UINT code, int32_t thumb = 0)
    {
        return view->SendMessage(WM_HSCROLL, WPARAM((uint32_t(uint16_t(thumb)) << 16) | code), 0);
    }
    LRESULT Wheel(int32_t delta)
    {
        return view->SendMessage(WM_MOUSEWHEEL, WPARAM(uint32_t(uint16_t(int16_t(delta))) << 16), 0);
    }

    // Saves the view's sheet (File > Save) in a child process that ends as if it had crashed at
    // file step `step`; code is the child's exit status (kCrashExitCode when it ended there).
    // Call it under ASSERT_NO_FATAL_FAILURE.
    void SaveKilledAtStep(int step, int& code)
    {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            SetCrashAtFileStepForTest(step);
            ::_exit(view->OnFileSave() == 0 ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        code = WEXITSTATUS(status);
    }

    CQuorlenView* view = nullptr;
};
