// The main window: the MDI frame with its ribbon bar, status bar, three toolbars and the three
// panes, the close prompt, dropped sheet files and the glyph commands; and the child frame of
// one sheet.
#pragma once

#include <memory>

#include "common/TextRecords.h"
#include "drawing/ui/DrawObjView.h"
#include "platform/Controls.h"
#include "platform/Framework.h"
#include "text/ui/PropertiesFontSet.h"

class CQuorlenView;

// The output pane's lists: a right click opens menu 182.
class COutputList : public ListBox {
public:
    DECLARE_MESSAGE_TABLE()

protected:
    LRESULT OnContextMenu(WPARAM w, LPARAM l);
    void OnEditCopy();
    void OnEditClear();
    void OnViewOutput();
};

class COutputWnd : public DockablePane {
public:
    COutputWnd();
    ~COutputWnd() override;
    COutputList& BuildList() { return lists_[0]; }
    TabControl& Tabs() { return tabs_; }

    DECLARE_MESSAGE_TABLE()

protected:
    LRESULT OnCreate(WPARAM w, LPARAM l);
    LRESULT OnSize(WPARAM w, LPARAM l);

private:
    TabControl tabs_;
    COutputList lists_[3];
};

class CChildFrame : public MDIChildWnd {
public:
    DECLARE_MESSAGE_TABLE()

protected:
    // Closing a sheet's own window asks about unsaved changes, as closing the program does.
    LRESULT OnClose(WPARAM w, LPARAM l);
};

// What the coordinate pane shows while no sheet has reported a point.
inline constexpr const char16_t* kNoCoordinates = u"坐标:00000000:00000000";

class CMainFrame : public MDIFrameWnd {
public:
    CMainFrame();
    ~CMainFrame() override;

    void OnShowTextFormatPane();
    void OnShowShapeSettingsPane();
    void OnShowOutputPane();
    CPropertiesFontSet* TextFormatPane() const { return textPane_; }
    CDrawObjView* ShapeSettingsPane() const { return shapePane_; }
    COutputWnd* OutputPane() const { return outputPane_; }
    const WordsFormat& DefaultTextFormat() const { return defaultFormat_; }
    int32_t Look() const { return look_; }
    ToolBar* StandardBar() const { return standardBar_; }
    ToolBar* FunctionBar() const { return functionBar_; }
    ToolBar* ZoomBar() const { return zoomBar_; }
    const WString& ImportFolder() const { return importFolder_; }

    // Asks whether the view's sheet is to be saved, when it has unsaved changes. False when the
    // closing must stop (Cancel, or a save that did not succeed).
    static bool ConfirmCloseSheet(Window* owner, CQuorlenView* view);

    int OnImportGlyphFiles();

    DECLARE_MESSAGE_TABLE()

protected:
    LRESULT OnCreate(WPARAM w, LPARAM l);
    LRESULT OnClose(WPARAM w, LPARAM l);
    LRESULT OnDropFiles(WPARAM w, LPARAM l);
    void OnImportGlyphFilesCommand();
    // The glyph editor, modal, discarded when it closes.
    void OnEditGlyphs();
    // Word management, modal.
    void OnManageGlyphs();
    void OnApplicationLook(UINT id);
    void OnUpdateApplicationLook(CmdUI* ui);
    void OnToggleToolbar(UINT id);
    void OnUpdateToggleToolbar(CmdUI* ui);
    void OnUpdateLockKey(CmdUI* ui);
    void OnCoordinatePane() {}
    void OnUpdateCoordinatePane(CmdUI* ui) { ui->Enable(true); }
    // The shape pane holds nothing until drawing is built.

    void InitializeRibbon();
    bool CreateStatusBarPanes();
    void CreateToolbars();
    void InitDefaultTextFormat();
    void DestroyPanes();
    // Panes, sheets and the window, in that order.
    void TearDown();

private:
    CPropertiesFontSet* textPane_ = nullptr;
    CDrawObjView* shapePane_ = nullptr;
    COutputWnd* outputPane_ = nullptr;
    WordsFormat defaultFormat_;
    WString importFolder_;
    int32_t look_ = 215;
    ToolBar* standardBar_ = nullptr;
    ToolBar* functionBar_ = nullptr;
    ToolBar* zoomBar_ = nullptr;
};
