// Windows whose creation fails: the view, the sheet's child frame and the panes free what they
// made, and nothing keeps a pointer to them.
#include "tests/app/AppFixture.h"

#include "common/Resources.h"

namespace {

int g_liveViews = 0;
int g_liveFrames = 0;

class RefusingView : public View {
public:
    RefusingView() { ++g_liveViews; }
    ~RefusingView() override { --g_liveViews; }
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        return message == WM_CREATE ? -1 : View::WindowProc(message, w, l);
    }
};

class CountedView : public View {
public:
    CountedView() { ++g_liveViews; }
    ~CountedView() override { --g_liveViews; }
};

class RefusingFrame : public MDIChildWnd {
public:
    RefusingFrame() { ++g_liveFrames; }
    ~RefusingFrame() override { --g_liveFrames; }
    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        return message == WM_CREATE ? -1 : MDIChildWnd::WindowProc(message, w, l);
    }
};

class CountedFrame : public MDIChildWnd {
public:
    CountedFrame() { ++g_liveFrames; }
    ~CountedFrame() override { --g_liveFrames; }
};

using FailedWindowsTest = AppFixture;

TEST_F(FailedWindowsTest, AViewOrFrameThatCannotBeMadeIsFreedWithItsDocument)
{
    const size_t children = frame->MDIChildren().size();
    const struct { bool refuseView, refuseFrame; } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        int liveDocuments = 0;
        struct CountedDoc : Document {
            explicit CountedDoc(int& n) : live(n) { ++live; }
            ~CountedDoc() override { --live; }
            int& live;
        };
        DocTemplate tmpl(
            130, u"Sheet\nSheet\nSheet\n\n\n\n", [&] { return new CountedDoc(liveDocuments); },
            [&]() -> MDIChildWnd* { if (c.refuseFrame) return new RefusingFrame; return new CountedFrame; },
            [&]() -> View* { if (c.refuseView) return new RefusingView; return new CountedView; });
        EXPECT_EQ(tmpl.OpenDocumentFile(nullptr), nullptr);
        Process();
        EXPECT_TRUE(tmpl.Documents().empty());
        EXPECT_EQ(liveDocuments, 0);
        EXPECT_EQ(g_liveViews, 0);
        EXPECT_EQ(g_liveFrames, 0);
        EXPECT_EQ(frame->MDIChildren().size(), children);
    }
}

// A pane whose window went away is made again in its place; under the leak checker the first
// one must not be left behind.
TEST_F(FailedWindowsTest, APaneMadeAgainReplacesTheOneWhoseWindowWent)
{
    Command(cmd::ShowOutputPane);
    COutputWnd* first = frame->OutputPane();
    ASSERT_TRUE(first && first->IsCreated());
    first->DestroyWindow();
    Command(cmd::ShowOutputPane);
    ASSERT_NE(frame->OutputPane(), nullptr);
    EXPECT_TRUE(frame->OutputPane()->IsCreated());
}

}   // namespace
