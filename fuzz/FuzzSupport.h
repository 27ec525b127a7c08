// What the fuzz targets share: a Qt application for the image decoders and painting, and a
// check that stops the run loudly.
#pragma once

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

namespace fuzz_support {

// Painting and the image plugins want an application object; made once, offscreen.
inline void StartGui()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance()) return;   // a test program that replays inputs has its own
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
}

inline void Check(bool ok, const char* what)
{
    if (ok) return;
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
}

}   // namespace fuzz_support
