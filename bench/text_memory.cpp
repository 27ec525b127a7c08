// bench-links: quorlen_app
// Resident memory a long text adds to the running program: in the sheet view at 1920 x 1080 in
// text mode, a click on empty sheet, then one paste of 100,000 characters (lines of 60), or ten
// boxes side by side each pasted with 10,000, then the view painted at the sheet's start. Beside it in the same program, the peer:
// a QTextEdit given the same text and shown. Counters: added_mb (the program), peer_mb (the
// QTextEdit) and ratio. Each case runs once, the program's first, on a fresh sheet. The last two
// cases also page through the whole box and back before measuring.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextEdit>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/MainFrm.h"
#include "app/QuorlenApp.h"
#include "app/QuorlenView.h"
#include "bench/BenchApp.h"
#include "common/Resources.h"
#include "platform/Clipboard.h"

namespace {

CQuorlenView* g_view = nullptr;
CMainFrame* g_frame = nullptr;

void Process()
{
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

double ResidentMb()
{
    malloc_trim(0);
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::string Text(int characters)
{
    static const char* const words[] = {"The ", "quick ", "brown ", "fox ", "敏捷的", "棕色", "狐狸", "jumps ", "over ",
                                        "lazy ", "dog ", "跳过", "懒狗。"};
    std::u16string text;
    int line = 0;
    for (size_t w = 0; int(text.size()) < characters; ++w) {
        const QString word = QString::fromUtf8(words[w % (sizeof words / sizeof words[0])]);
        for (QChar c : word) {
            if (int(text.size()) >= characters) break;
            if (++line == 60) {
                text.push_back(u'\n');
                line = 0;
            } else {
                text.push_back(c.unicode());
            }
        }
    }
    return QString::fromStdU16String(text).toStdString();
}

void PasteBoxAt(int x, int y, const std::string& text)
{
    g_view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    g_view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    PutClipboardPlainText(text);
    g_view->SendMessage(WM_COMMAND, ID_EDIT_PASTE, 0);
    Process();
}

// Where the ten boxes stand apart: a box of 10,000 characters in lines of 60 is about 800 wide
// and 3,400 high.
constexpr int32_t kBoxPitchX = 1000, kBoxPitchY = 4000;

// Scrolls the view to a sheet point, the sheet first made large enough to hold the ten boxes (a
// paste fits the sheet to what it holds again).
void ScrollTo(int32_t x, int32_t y)
{
    RECT& extent = g_view->SheetExtent;
    extent.right = std::max(extent.right, int32_t(5 * kBoxPitchX + 2000));
    extent.bottom = std::max(extent.bottom, int32_t(2 * kBoxPitchY + 2000));
    g_view->ContentArea = extent;
    g_view->SetSheetSize(extent.Width(), extent.Height());
    g_view->SetScrollPos(SB_HORZ, x, false);
    g_view->SetScrollPos(SB_VERT, y, false);
    g_view->Invalidate(false);
    g_view->UpdateWindow();
    Process();
}

// Pages through the whole sheet along one axis and back to its start, painting at each step.
void ScrollThrough(bool horizontally)
{
    const int bar = horizontally ? SB_HORZ : SB_VERT;
    const UINT message = horizontally ? WM_HSCROLL : WM_VSCROLL;
    for (int step = 0; step < 10000; ++step) {
        const int32_t at = g_view->GetScrollPos(bar);
        g_view->SendMessage(message, SB_PAGEDOWN, 0);
        g_view->UpdateWindow();
        Process();
        if (g_view->GetScrollPos(bar) == at) break;
    }
    g_view->SendMessage(message, SB_TOP, 0);
    g_view->UpdateWindow();
    Process();
}

enum class Kind { Horizontal, Vertical };

void Measure(benchmark::State& state, int boxes, int characters, Kind kind = Kind::Horizontal,
             bool scrollThrough = false)
{
    const std::string text = Text(characters);
    double added = 0, peer = 0;
    CWordsLayer& layer = g_view->TextLayer();
    const WordsFormat horizontal = layer.CurrentFormat();
    if (kind == Kind::Vertical) {
        WordsFormat f = horizontal;
        f.direction = kDirectionVertical;
        f.spacing = int32_t(double(f.font.lfHeight) * 1.2);
        layer.SetFormat(f);
    }
    for (auto _ : state) {
        g_view->TextLayer().DeleteAllBoxes();
        g_view->RequestRedraw(1);
        g_view->UpdateWindow();
        Process();
        const double before = ResidentMb();
        if (boxes == 1) {
            PasteBoxAt(60, 60, text);
        } else {
            // Side by side, five to a row, each pasted at the view's top-left corner with the
            // view scrolled there first (a click on a box would paste into it).
            for (int b = 0; b < boxes; ++b) {
                ScrollTo((b % 5) * kBoxPitchX, (b / 5) * kBoxPitchY);
                PasteBoxAt(60, 60, text);
            }
            ScrollTo(0, 0);
        }
        // An empty spot: every box is drawn into the frame.
        g_view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1900, 1060));
        g_view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(1900, 1060));
        g_view->RequestRedraw(1);
        g_view->UpdateWindow();
        Process();
        if (scrollThrough) ScrollThrough(kind == Kind::Vertical);
        added = ResidentMb() - before;
        size_t cells = 0;
        int64_t bitmapRows = 0;
        for (const auto& box : g_view->TextLayer().Boxes()) {
            for (const WordsRun* run : box->Runs()) cells += run->cells.size();
            bitmapRows += box->BitmapRect().bottom - box->BitmapRect().top;
        }
        state.counters["cells"] = double(cells);
        state.counters["bitmap_rows"] = double(bitmapRows);

        const double peerBefore = ResidentMb();
        {
            QTextEdit edit;
            edit.resize(1920, 1080);
            for (int b = 0; b < boxes; ++b) edit.append(QString::fromStdString(text));
            edit.show();
            Process();
            edit.repaint();
            peer = ResidentMb() - peerBefore;
        }
        Process();
    }
    state.counters["added_mb"] = added;
    state.counters["peer_mb"] = peer;
    state.counters["ratio"] = peer > 0 ? added / peer : 0;
    g_view->TextLayer().DeleteAllBoxes();
    layer.SetFormat(horizontal);
}

void BM_OneBoxOf100000(benchmark::State& state) { Measure(state, 1, 100000); }
BENCHMARK(BM_OneBoxOf100000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TenBoxesOf10000(benchmark::State& state) { Measure(state, 10, 10000); }
BENCHMARK(BM_TenBoxesOf10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Scrolled through from end to end (down the horizontal box, across the vertical one) and back
// to the start: the pixels the view has left behind are given back.
void BM_OneBoxOf100000ScrolledThrough(benchmark::State& state)
{
    Measure(state, 1, 100000, Kind::Horizontal, true);
}
BENCHMARK(BM_OneBoxOf100000ScrolledThrough)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OneVerticalBoxOf100000ScrolledThrough(benchmark::State& state)
{
    Measure(state, 1, 100000, Kind::Vertical, true);
}
BENCHMARK(BM_OneVerticalBoxOf100000ScrolledThrough)->Iterations(1)->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksInApp(argc, argv, [](CQuorlenApp& app, const std::string&) {
        g_frame = dynamic_cast<CMainFrame*>(app.GetMainWnd());
        g_view = CQuorlenView::GetActiveSheetView();
        if (!g_view || !g_frame) return false;
        g_frame->ShowWindow(SW_SHOW);
        Process();
        g_view->ViewActive = 1;
        g_frame->SendMessage(WM_COMMAND, cmd::ToolText, 0);
        g_frame->MoveWindow(RECT{0, 0, 2200, 1400});
        Process();
        return true;
    });
}
