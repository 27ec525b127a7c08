// bench-links: quorlen_glyphs_ui
// Word management: the press on "管理" that lists a character's versions, with 8 to 2,000
// stored versions (one-bit 128 x 128 glyphs, as the glyph editor saves them), in the dialog with
// its skin images. The floor, timed in the same loop, is the same press for a character with 8
// versions: the work of the one page a user sees. Counters: floor_ms and ratio = path / floor.
// The goal: under 30 ms whatever the number of versions.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "glyphs/GlyphDatabase.h"
#include "glyphs/GlyphPayload.h"
#include "glyphs/WordCache.h"
#include "glyphs/ui/DlgWordManage.h"
#include "glyphs/ui/WordNoteList.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char16_t kFloorCode = u'水';

void AddVersions(char16_t code, int n)
{
    std::vector<uint8_t> bits(MonoBitsLength(128, 128));
    for (int i = 0; i < n; ++i) {
        for (size_t k = 0; k < bits.size(); ++k) bits[k] = uint8_t(k * 13 + size_t(i));
        TheGlyphDatabase().InsertVersion(code, MakeGlyphHeader(0, 128, 128, 1, int32_t(bits.size()) + 9), bits.data(),
                                         bits.size());
    }
}

void Click(Window& w, int32_t x, int32_t y)
{
    w.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    Window* target = Window::GetCapture() ? Window::GetCapture() : &w;
    target->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

// Puts one character into the dialog's edit field and presses "管理"; the time of the press.
double Manage(CDlgWordManage& d, char16_t code)
{
    Click(d, 190, 325);
    d.Edit().ClearAll();
    Window::PumpMessage(MSG{&d.Input(), WM_CHAR, WPARAM(code), 1});
    const auto t0 = Clock::now();
    Click(d, 300, 325);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_ManageWord(benchmark::State& state)
{
    const int versions = int(state.range(0));
    const char16_t code = char16_t(0x4E00 + versions);
    AddVersions(code, versions);
    double path = 0, floor = 0;
    ui_script::SetModalHandler([&](Dialog& dialog) {
        auto& d = static_cast<CDlgWordManage&>(dialog);
        for (auto _ : state) {
            const double p = Manage(d, code);
            floor += Manage(d, kFloorCode);
            path += p;
            state.SetIterationTime(p);
        }
        if (d.Strip().CellCount() != 8) state.SkipWithError("the floor's character does not list 8 versions");
        return IDCANCEL;
    });
    {
        CDlgWordManage dialog;
        dialog.DoModal(nullptr);
    }
    ui_script::SetModalHandler(nullptr);
    state.counters["floor_ms"] = floor * 1000.0 / double(state.iterations());
    state.counters["ratio"] = floor > 0 ? path / floor : 0.0;
}
BENCHMARK(BM_ManageWord)->Arg(8)->Arg(100)->Arg(500)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);

}   // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    ui_script::SetHeadless(true);
    std::string tmp = "/tmp/quorlen-bench-XXXXXX";
    if (!mkdtemp(tmp.data())) return 1;
    // The skin images the program draws at build time, beside it.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "app";
    SetExecutableFolderForTest(PathFromNative(std::filesystem::exists(program / "res") ? program.string() : tmp));
    TheGlyphDatabase().Path = PathFromNative(tmp + "/glyphs.db");
    if (TheGlyphDatabase().EnsureCreated() != 0) return 1;
    AddVersions(kFloorCode, 8);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(tmp);
    return 0;
}
