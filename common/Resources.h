// The program's resource tables: strings and menus by id, and the context-menu manager with
// which named popup menus are registered and shown.
#pragma once

#include <map>

#include "platform/Dialogs.h"
#include "platform/Text.h"

// A string of the string table; empty for an unknown id.
const WString& LoadResString(UINT id);
// A menu of the menu table (its popup items); an empty menu for an unknown id.
const MenuItem& LoadMenuResource(UINT id);

// Command ids of the program.
namespace cmd {
constexpr UINT ToolText = 32771;
constexpr UINT ToolPicture = 32785;
constexpr UINT InsertPicture = 32787;
constexpr UINT DeleteStyle = 32790;
constexpr UINT ToolDraw = 32791;
constexpr UINT RotatePicture = 32793;
constexpr UINT CaptureByCoordinates = 32798;
constexpr UINT SaveScreenshot = 32799;
constexpr UINT ToolScreenshot = 32800;
constexpr UINT GlyphMenuButton = 32801;
constexpr UINT ToggleStandardBar = 32805;
constexpr UINT ToggleFunctionBar = 32806;
constexpr UINT ToggleZoomBar = 32807;
constexpr UINT EditGlyphs = 32808;
constexpr UINT ImportGlyphFiles = 32809;
constexpr UINT ManageGlyphs = 32810;
constexpr UINT ZoomOut = 32817;
constexpr UINT ZoomIn = 32818;
constexpr UINT ZoomMenuButton = 32819;
constexpr UINT ZoomPercentFirst = 32833;   // 25, 50, 75, 90, 100, 150, 200, 300, 400
constexpr UINT ZoomPercentLast = 32841;
constexpr UINT ScreenshotSettings = 32851;
constexpr UINT ShowTextFormatPane = 291;
constexpr UINT ShowShapeSettingsPane = 292;
constexpr UINT ShowOutputPane = 293;
constexpr UINT LookFirst = 210;
constexpr UINT LookLast = 218;
constexpr UINT HideOutput = 149;
constexpr UINT StatusCaps = 59137;
constexpr UINT StatusNum = 59138;
constexpr UINT StatusScroll = 59139;
constexpr UINT StatusCoordinates = 59142;
}   // namespace cmd

// Named popup menus: registered once at start-up, shown by id with an owner window that
// receives the chosen command.
class CContextMenuManager {
public:
    void AddMenu(const WString& name, UINT menuId);
    bool IsRegistered(UINT menuId) const;
    WString NameOf(UINT menuId) const;
    // Shows a registered menu at a screen point; returns the chosen command (0: none).
    UINT ShowPopupMenu(UINT menuId, int32_t x, int32_t y, Window* owner);

private:
    std::map<UINT, WString> menus_;
};

CContextMenuManager& TheContextMenuManager();
