/*
 * Looks up strings and menus by id in two tables that are built on first use and never changed
 * afterwards, so the references handed out stay valid. An unknown id yields a shared empty object
 * instead of an error. The context-menu manager stores only which menu ids are registered and
 * under what name; what a popup contains is fetched from the menu table at the moment it is shown.
 */
#include "common/Resources.h"

namespace {

// A leaf entry: it carries a command id and no children. In the texts, & marks the access key and
// a tab sets off the shortcut.
MenuItem Item(UINT id, const char16_t* text) { return MenuItem{id, text, {}, false}; }
// A submenu: its id is 0, so only the leaves below it carry commands.
MenuItem Popup(const char16_t* text, std::vector<MenuItem> items) { return MenuItem{0, text, std::move(items), false}; }

const std::map<UINT, WString>& Strings()
{
    static const std::map<UINT, WString> table = {
        {100, u"OLE 初始化失败。请确保 OLE 库是正确的版本。"},
        {130, u"\nQuorlen\nQuorlen\n\n\nQuorlen.Document\nQuorlen.Document"},
        {260, u"文件"},
        {262, u"&新建"},
        {263, u"&打开"},
        {264, u"&保存"},
        {265, u"&另存为"},
        {272, u"当前文档"},
        {273, u"退出"},
        {274, u"&视图"},
        {286, u"窗口风格"},
        {287, u"修改风格"},
        {288, u"选择窗口风格"},
        {300, u"生成"},
        {301, u"调试"},
        {302, u"查找"},
        {306, u"编辑"},
        {307, u"截图"},
        {308, u"删除"},
        {309, u"图片操作"},
        {6000, u"字体设置"},
        {6001, u"自绘设置"},
        {6002, u"输出"},
        {6003, u"工具栏显示"},
        {6004, u"工具栏显示与隐藏"},
        {6005, u"工具栏显示与隐藏控制"},
    };
    return table;
}

const std::map<UINT, MenuItem>& Menus()
{
    // The lambda runs once, on the first lookup, and lets the table be filled step by step
    // although it is const afterwards.
    static const std::map<UINT, MenuItem> table = [] {
        std::map<UINT, MenuItem> m;
        m[119] = Popup(u"编辑", {Item(ID_EDIT_CUT, u"剪切(&T)\tCtrl+X"), Item(ID_EDIT_COPY, u"复制(&C)\tCtrl+C"),
                                 Item(ID_EDIT_PASTE, u"粘贴(&P)\tCtrl+V")});
        m[182] = Popup(u"输出", {Item(ID_EDIT_COPY, u"复制(&C)"), Item(ID_EDIT_CLEAR, u"清除(&L)"),
                                 MenuItem::Separator(), Item(cmd::HideOutput, u"隐藏(&H)")});
        // The same four ids, 215 to 218, appear again in the Office 2007 submenu below, so both
        // places send the same commands.
        m[200] = Popup(u"窗口风格", {Item(215, u"蓝色样式(&B)"), Item(216, u"黑色样式(&L)"),
                                     Item(217, u"银色样式(&S)"), Item(218, u"水绿色样式(&A)")});
        m[319] = Popup(u"图片操作", {Item(cmd::InsertPicture, u"插入图片"), Item(cmd::RotatePicture, u"旋转图片")});
        m[326] = Popup(u"删除", {Item(cmd::DeleteStyle, u"删除")});
        m[329] = Popup(u"截图", {Item(cmd::CaptureByCoordinates, u"坐标截图"), Item(cmd::SaveScreenshot, u"保存截图"),
                                 Item(cmd::ScreenshotSettings, u"截图设置")});
        m[351] = Popup(u"工具栏显示", {Item(cmd::ToggleStandardBar, u"自带工具栏"),
                                       Item(cmd::ToggleFunctionBar, u"功能工具栏"),
                                       Item(cmd::ToggleZoomBar, u"缩放工具栏")});
        m[401] = Popup(u"文字颗粒", {Item(cmd::EditGlyphs, u"&编辑象数文字"), Item(cmd::ImportGlyphFiles, u"&载入文字颗粒"),
                                     Item(cmd::ManageGlyphs, u"&管理文字")});
        // These literals must stay in step with cmd::ZoomPercentFirst to ZoomPercentLast: they run
        // without gaps in the order of the percentages, so 100% is 32833 + 4 = 32837.
        m[405] = Popup(u"缩放", {Item(32833, u"&25%"), Item(32834, u"&50%"), Item(32835, u"&75%"),
                                 Item(32836, u"&90%"), Item(32837, u"&100%"), Item(32838, u"&150%"),
                                 Item(32839, u"&200%"), Item(32840, u"&300%"), Item(32841, u"&400%")});
        // The looks, as the classic menus list them.
        MenuItem looks = Popup(u"应用程序外观", {Item(210, u"Windows 2000(&2)"), Item(211, u"Office XP(&X)"),
                                                 Item(212, u"Windows XP(&W)"), Item(213, u"Office 2003(&3)"),
                                                 Item(214, u"Visual Studio.NET 2005(&5)"),
                                                 Popup(u"Office 2007(&7)", {Item(215, u"蓝色样式(&B)"), Item(216, u"黑色样式(&L)"),
                                                                             Item(217, u"银色样式(&S)"), Item(218, u"水绿色样式(&A)")})});
        // Both ids get their own copy of the looks menu, wrapped in an untitled popup as its
        // single entry. Its command ids span cmd::LookFirst to cmd::LookLast.
        m[128] = Popup(u"", {looks});
        m[130] = Popup(u"", {looks});
        return m;
    }();
    return table;
}

}   // namespace

const WString& LoadResString(UINT id)
{
    // Static, because the function returns a reference that must outlive the call.
    static const WString empty;
    auto it = Strings().find(id);
    return it == Strings().end() ? empty : it->second;
}

const MenuItem& LoadMenuResource(UINT id)
{
    static const MenuItem empty;
    auto it = Menus().find(id);
    return it == Menus().end() ? empty : it->second;
}

// Registering an id again replaces its name.
void CContextMenuManager::AddMenu(const WString& name, UINT menuId) { menus_[menuId] = name; }

bool CContextMenuManager::IsRegistered(UINT menuId) const { return menus_.count(menuId) != 0; }

WString CContextMenuManager::NameOf(UINT menuId) const
{
    auto it = menus_.find(menuId);
    return it == menus_.end() ? WString() : it->second;
}

UINT CContextMenuManager::ShowPopupMenu(UINT menuId, int32_t x, int32_t y, Window* owner)
{
    // Being in the menu table is not enough: an id that was not added with AddMenu shows nothing
    // and returns 0, the same result as choosing no command.
    if (!IsRegistered(menuId)) return 0;
    return TrackPopupMenu(LoadMenuResource(menuId), POINT{x, y}, owner);
}

CContextMenuManager& TheContextMenuManager()
{
    static CContextMenuManager manager;
    return manager;
}
