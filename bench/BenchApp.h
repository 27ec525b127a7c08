// The running program for a benchmark: the application started as at launch on the offscreen
// platform, with its executable folder and settings in a fresh temporary folder and every dialog
// headless; then the caller's preparation, then the benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>
#include <functional>
#include <string>

#include "app/QuorlenApp.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Settings.h"

// prepare gets the application and the temporary folder; false ends the program with 1. finish
// runs after the benchmarks, while the application and the toolkit still exist: what the
// preparation made with them goes there.
inline int RunBenchmarksInApp(int argc, char** argv, const std::function<bool(CQuorlenApp&, const std::string&)>& prepare,
                              const std::function<void()>& finish = {})
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    ui_script::SetHeadless(true);
    std::string tmp = "/tmp/quorlen-bench-XXXXXX";
    if (!mkdtemp(tmp.data())) return 1;
    SetExecutableFolderForTest(PathFromNative(tmp));
    SetSettingsFileForTest(PathFromNative(tmp + "/settings.ini"));
    CQuorlenApp app;
    if (!app.InitInstance() || !prepare(app, tmp)) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (finish) finish();
    return 0;
}
