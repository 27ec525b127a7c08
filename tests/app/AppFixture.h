// A running program for tests: the application object started as at launch (with its own
// executable folder, glyph database and settings in a temporary folder), its main frame and
// one new sheet, driven through messages.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <memory>

#include "app/MainFrm.h"
#include "app/QuorlenApp.h"
#include "app/QuorlenView.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "tests/support/TestSupport.h"

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui_script::Reset();
        SetExecutableFolderForTest(dir.Path());
        quorlen_test::WriteFileBytes(NativePath(dir.File(u"Quorlen.ini")),
                                     "[path]\ndatabase=" + NativePath(dir.File(u"glyphs/glyph.db")) + "\n");
        app = std::make_unique<CQuorlenApp>();
        ASSERT_TRUE(app->InitInstance());
        frame = dynamic_cast<CMainFrame*>(app->GetMainWnd());
        ASSERT_NE(frame, nullptr);
        Process();
    }

    void TearDown() override
    {
        if (frame && frame->IsCreated()) {
            // Nothing may stop the closing in a test's tear-down.
            for (int i = 0; i < 8; ++i) ui_script::QueueMessageBoxAnswer(IDNO);
            frame->SendMessage(WM_CLOSE, 0, 0);
        }
        app->ExitInstance();
        delete frame;
        frame = nullptr;
        app.reset();
        Process();
        SetExecutableFolderForTest(WString());
        ui_script::Reset();
    }

    static void Process(int ms = 0)
    {
        QElapsedTimer t;
        t.start();
        do {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        } while (t.elapsed() < ms);
    }

    CQuorlenView* ActiveView() const { return CQuorlenView::GetActiveSheetView(); }

    // Sends a mouse message to the view as the message loop would.
    void Mouse(UINT message, int x, int y, UINT flags = 0)
    {
        Window::PumpMessage(MSG{ActiveView(), message, flags, MAKELPARAM(x, y)});
    }
    bool Key(UINT message, UINT vk) { return Window::PumpMessage(MSG{ActiveView(), message, vk, 0}); }
    void Command(UINT id) { frame->SendMessage(WM_COMMAND, id, 0); }

    quorlen_test::TempDir dir;
    std::unique_ptr<CQuorlenApp> app;
    CMainFrame* frame = nullptr;
};
