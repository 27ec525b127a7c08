// A private glyph database for the canvas and editor tests, pictures written to files, and the
// strokes the tests draw.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "glyphs/GlyphDatabase.h"
#include "glyphs/WordCache.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/Window.h"
#include "tests/support/TestSupport.h"

namespace glyph_ui_test {

// Points TheGlyphDatabase() at a fresh file for the test's lifetime and empties the cache.
class PrivateGlyphDatabase {
public:
    PrivateGlyphDatabase()
    {
        saved_ = TheGlyphDatabase().Path;
        TheGlyphDatabase().Path = dir.File(u"glyphs.db");
        EXPECT_EQ(TheGlyphDatabase().EnsureCreated(), 0);
        TheWordCache().Clear();
        ui_script::Reset();
    }
    ~PrivateGlyphDatabase()
    {
        TheWordCache().Clear();
        TheGlyphDatabase().Path = saved_;
        ui_script::Reset();
    }
    quorlen_test::TempDir dir;

private:
    WString saved_;
};

inline bool SaveImage(const gdip::Image& image, const WString& path, const char16_t* mime)
{
    for (const gdip::ImageCodecInfo& e : gdip::GetImageEncoders())
        if (e.MimeType == mime) return image.SaveToFile(path, e.Clsid) == gdip::Ok;
    return false;
}

// A picture whose top half is red and bottom half blue.
inline void WriteTwoColourPicture(const WString& path, int32_t w, int32_t h)
{
    gdip::Bitmap bmp(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) bmp.SetPixel(x, y, y < h / 2 ? 0xFFE00000 : 0xFF0000E0);
    ASSERT_TRUE(SaveImage(bmp, path, u"image/png"));
}

// A click of a window at a client point: the press, then the release where the mouse capture
// sends it.
inline void Click(Window& w, int32_t x, int32_t y)
{
    w.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    Window* target = Window::GetCapture() ? Window::GetCapture() : &w;
    POINT p{x, y};
    if (target != &w) {
        w.ClientToScreen(p);
        target->ScreenToClient(p);
    }
    target->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
}

inline bool LastBoxSaid(const char16_t* text)
{
    const auto& boxes = ui_script::MessageBoxes();
    return !boxes.empty() && boxes.back().text == text;
}

inline bool AnyBoxSaid(const char16_t* text)
{
    for (const auto& b : ui_script::MessageBoxes())
        if (b.text == text) return true;
    return false;
}

}   // namespace glyph_ui_test
