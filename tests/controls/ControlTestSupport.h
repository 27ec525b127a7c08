// A parent window and a dialog background for the control tests, skin images of one colour each
// written into a private executable folder, and a measurer that makes every character 10 pixels
// wide (or as told) and as high as its font.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Gdi.h"
#include "platform/Graphics.h"
#include "platform/Window.h"
#include "tests/support/TestSupport.h"
#include "text/TextMeasurer.h"

namespace control_test {

class FixedMeasurer : public TextMeasurer {
public:
    SIZE MeasureChar(const LOGFONTW& font, char16_t code) override
    {
        auto it = widths.find(code);
        return SIZE{it == widths.end() ? 10 : it->second, font.lfHeight};
    }
    std::map<char16_t, int32_t> widths;
};

// A PNG of one opaque colour at folder + relative path (folders made as needed).
inline void WriteSkin(const quorlen_test::TempDir& dir, const std::string& relative, int32_t w, int32_t h, ARGB colour)
{
    gdip::Bitmap bmp(w, h);
    {
        gdip::Graphics g(&bmp);
        g.Clear(colour);
    }
    std::string native = dir.Native() + "/" + relative;
    std::string folder = native.substr(0, native.rfind('/'));
    for (size_t i = dir.Native().size() + 1; i <= folder.size(); ++i)
        if (i == folder.size() || folder[i] == '/') CreateOneFolder(PathFromNative(folder.substr(0, i)));
    gdip::CLSID png;
    for (const gdip::ImageCodecInfo& e : gdip::GetImageEncoders())
        if (e.MimeType == u"image/png") png = e.Clsid;
    ASSERT_EQ(bmp.SaveToFile(PathFromNative(native), png), gdip::Ok);
}

// The dialog background every test uses: each pixel's colour encodes its position, so a copy
// from the wrong place shows.
inline COLORREF BackgroundAt(int32_t x, int32_t y) { return RGB(uint8_t(x), uint8_t(y), 200); }

struct Host {
    Host()
    {
        EXPECT_TRUE(window.Create(nullptr, RECT{0, 0, 700, 420}, 0));
        bitmap.Create(720, 440);
        dc.SelectBitmap(bitmap);
        for (int32_t y = 0; y < 440; ++y)
            for (int32_t x = 0; x < 720; ++x) bitmap.SetPixel(x, y, BackgroundAt(x, y));
    }
    ~Host()
    {
        if (Window::GetCapture()) Window::ReleaseCapture();
        window.DestroyWindow();
    }
    Window window;
    GdiBitmap bitmap;
    MemoryDC dc;
};

}   // namespace control_test
