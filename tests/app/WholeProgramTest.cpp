// The whole program as it runs: started through its message loop, used a little, closed from its
// main window. Under the leak checker, nothing it made may be left when the test program ends.
#include <gtest/gtest.h>

#include <QTimer>

#include "app/MainFrm.h"
#include "app/QuorlenApp.h"
#include "common/Resources.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(WholeProgram, RunsAndEndsWhenItsMainWindowCloses)
{
    ui_script::Reset();
    quorlen_test::TempDir dir;
    SetExecutableFolderForTest(dir.Path());
    quorlen_test::WriteFileBytes(NativePath(dir.File(u"Quorlen.ini")),
                                 "[path]\ndatabase=" + NativePath(dir.File(u"glyph.db")) + "\n");
    int closes = 0;
    {
        CQuorlenApp app;
        QTimer::singleShot(0, [&] {
            MDIFrameWnd* frame = app.GetMainWnd();
            ASSERT_NE(frame, nullptr);
            for (UINT id : {UINT(ID_FILE_NEW), UINT(cmd::ShowOutputPane), UINT(cmd::ShowTextFormatPane),
                            UINT(cmd::ShowShapeSettingsPane), UINT(cmd::ToolText)})
                frame->SendMessage(WM_COMMAND, id, 0);
            ++closes;
            frame->SendMessage(WM_COMMAND, ID_APP_EXIT, 0);
        });
        char name[] = "quorlen";
        char* argv[] = {name, nullptr};
        EXPECT_EQ(app.Run(1, argv), 0);
    }
    EXPECT_EQ(closes, 1);
    SetExecutableFolderForTest(WString());
    ui_script::Reset();
}

}   // namespace
