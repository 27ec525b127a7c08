// The application: start-up and shut-down, the application-level commands, and the resources
// every window shares (skin images, glyph cache, glyph database descriptor).
#pragma once

#include "platform/Framework.h"

class CQuorlenApp : public WinApp {
public:
    CQuorlenApp();
    ~CQuorlenApp() override;

    bool InitInstance() override;
    int ExitInstance() override;
    // Registers the named context menus.
    void PreLoadState();

    void OnFileOpen();
    void OnFileNew();
    void OnAppAbout();
    const WString& LastOpenFolder() const { return lastOpenFolder_; }

    // A glyph reached the glyph database from an import: the cache forgets what it knew of it.
    static void OnGlyphImported(char16_t code);
    // Tells the user in a message box that the glyph database cannot serve ("文字颗粒库无法打开："
    // and its path); after an import, also that nothing was added.
    static void ReportGlyphDatabaseFailure(Window* owner, bool nothingImported);

    DECLARE_MESSAGE_TABLE()

private:
    WString lastOpenFolder_;
};

// The About box.
class CAboutDlg : public Dialog {
public:
    CAboutDlg();
    bool OnInitDialog() override;

private:
    IconView icon_;
    StaticText text_;
    PushButton ok_;
};
