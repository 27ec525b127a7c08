/*
 * Walks from the application to its active view, a null at one step passing through all the later
 * ones.
 */
#include "common/SheetView.h"

#include "platform/Framework.h"

CSheetView* ActiveSheetView()
{
    WinApp* app = WinApp::Instance();
    MDIFrameWnd* frame = app ? app->GetMainWnd() : nullptr;
    MDIChildWnd* child = frame ? frame->MDIGetActive() : nullptr;
    auto* view = child ? dynamic_cast<CSheetView*>(child->GetActiveView()) : nullptr;
    return view && view->ViewWindow() ? view : nullptr;
}
