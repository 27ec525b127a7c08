/*
 * Draws the program's button pictures with vector calls instead of loading image files.
 * CommandIcon looks a picture up by command and pixel size; on a miss it makes a bitmap, lets Draw
 * paint it through a Painter, adds a light rim and keeps the result for later calls. Shapes are
 * given on a 16-unit grid that Painter scales to the requested size, so one description serves
 * every size. ApplicationButtonImage paints a fixed 45-pixel badge, and ProgramIcon scales it to
 * 32. Returned pointers stay owned here; callers must not delete them.
 */
#include "app/Icons.h"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "common/Resources.h"
#include "common/Utilities.h"

using namespace gdip;

namespace {

constexpr ARGB kInk = 0xFF2B4A78;
constexpr ARGB kPaper = 0xFFFFFFFF;
constexpr ARGB kAccent = 0xFFE8A33A;
constexpr ARGB kGreen = 0xFF3C9A4A;
constexpr ARGB kRed = 0xFFC8453A;

// Draws in units of a 16 by 16 grid, multiplying coordinates and pen widths by s. At size 32, s is
// 2, so the page rectangle 3, 1, 10, 14 lands at 6, 2, 20, 28. The bitmap must outlive the
// painter, whose Graphics draws into it.
struct Painter {
    explicit Painter(Bitmap& b, int size) : g(&b), s(float(size) / 16.0f)
    {
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        // Half-pixel offset puts whole coordinates on pixel edges, so a Fill on the grid covers
        // full pixels without blurred sides.
        g.SetPixelOffsetMode(PixelOffsetModeHalf);
        // Alpha 0 leaves the ground transparent; AddLightRim later finds the free pixels by that
        // low alpha.
        g.Clear(0x00FFFFFF);
    }
    RectF R(float x, float y, float w, float h) const { return RectF(x * s, y * s, w * s, h * s); }
    void Fill(ARGB c, float x, float y, float w, float h)
    {
        SolidBrush b(c);
        g.FillRectangle(&b, R(x, y, w, h));
    }
    void Frame(ARGB c, float x, float y, float w, float h, float width = 1)
    {
        Pen p(c, width * s);
        g.DrawRectangle(&p, R(x, y, w, h));
    }
    void Line(ARGB c, float x1, float y1, float x2, float y2, float width = 1)
    {
        Pen p(c, width * s);
        // Round caps close the corner where strokes share an end point, as the three strokes of
        // the exit arrow do at 15, 8.
        p.SetStartCap(LineCapRound);
        p.SetEndCap(LineCapRound);
        g.DrawLine(&p, x1 * s, y1 * s, x2 * s, y2 * s);
    }
    void Ellipse(ARGB c, float x, float y, float w, float h, bool fill)
    {
        if (fill) {
            SolidBrush b(c);
            g.FillEllipse(&b, R(x, y, w, h));
        } else {
            Pen p(c, 1.2f * s);
            g.DrawEllipse(&p, R(x, y, w, h));
        }
    }
    void Text(const char16_t* t, ARGB c, float x, float y, float h, bool bold = true)
    {
        LOGFONTW lf;
        lf.lfHeight = int32_t(h * s);
        lf.lfWeight = bold ? 700 : 400;
        SetFaceName(lf, u"Times New Roman");
        Font f(lf);
        SolidBrush b(c);
        g.SetTextRenderingHint(TextRenderingHintAntiAlias);
        g.DrawString(t, -1, &f, PointF{x * s, y * s}, &b);
    }
    void Page()
    {
        Fill(kPaper, 3, 1, 10, 14);
        Frame(kInk, 3, 1, 10, 14);
    }
    Graphics g;
    float s;
};

// Later calls paint over earlier ones, so the order inside a case matters. An id without a case
// paints nothing and leaves the bitmap transparent.
void Draw(UINT id, Painter& p)
{
    switch (id) {
    case ID_FILE_NEW:
        p.Page();
        p.Fill(kAccent, 9, 1, 4, 4);
        break;
    case ID_FILE_OPEN:
        p.Fill(0xFFF2D27A, 1, 5, 14, 9);
        p.Frame(0xFF9A7A2A, 1, 5, 14, 9);
        p.Fill(0xFFE9C25E, 1, 3, 6, 3);
        break;
    case ID_FILE_SAVE:
    case ID_FILE_SAVE_AS:
        p.Fill(kInk, 2, 2, 12, 12);
        p.Fill(kPaper, 4, 2, 8, 5);
        p.Fill(0xFF9FB4D0, 5, 10, 6, 4);
        // Save-as is the save picture plus one accent stroke.
        if (id == ID_FILE_SAVE_AS) p.Line(kAccent, 10, 13, 15, 8, 1.6f);
        break;
    case ID_EDIT_CUT:
        p.Ellipse(kInk, 2, 10, 4, 4, false);
        p.Ellipse(kInk, 10, 10, 4, 4, false);
        p.Line(kInk, 5, 10, 11, 2);
        p.Line(kInk, 11, 10, 5, 2);
        break;
    case ID_EDIT_COPY:
        p.Fill(kPaper, 2, 2, 8, 10);
        p.Frame(kInk, 2, 2, 8, 10);
        p.Fill(kPaper, 6, 5, 8, 10);
        p.Frame(kInk, 6, 5, 8, 10);
        break;
    case ID_EDIT_PASTE:
        p.Fill(0xFFB98A4A, 2, 3, 12, 12);
        p.Fill(kPaper, 5, 6, 8, 9);
        p.Frame(kInk, 5, 6, 8, 9);
        p.Fill(0xFF666666, 6, 1, 4, 3);
        break;
    case ID_FILE_PRINT:
        p.Fill(0xFF8A8A8A, 1, 6, 14, 6);
        p.Fill(kPaper, 4, 2, 8, 4);
        p.Fill(kPaper, 4, 10, 8, 5);
        p.Frame(kInk, 4, 10, 8, 5);
        break;
    case ID_APP_ABOUT:
        p.Ellipse(kInk, 1, 1, 14, 14, true);
        p.Text(u"?", kPaper, 4.5f, 1, 13);
        break;
    case ID_APP_EXIT:
        p.Frame(kInk, 2, 2, 8, 12);
        p.Line(kRed, 7, 8, 15, 8, 1.6f);
        p.Line(kRed, 12, 5, 15, 8, 1.6f);
        p.Line(kRed, 12, 11, 15, 8, 1.6f);
        break;
    case cmd::ToolText:
        p.Text(u"A", kInk, 1, 0, 15);
        p.Line(kAccent, 11, 3, 11, 14, 1.4f);
        break;
    case cmd::ToolDraw:
        p.Ellipse(kGreen, 1, 6, 9, 9, false);
        p.Frame(kInk, 6, 1, 9, 8);
        break;
    case cmd::ToolPicture:
        p.Fill(0xFFBFE0F5, 1, 2, 14, 12);
        p.Frame(kInk, 1, 2, 14, 12);
        p.Ellipse(kAccent, 9, 4, 4, 4, true);
        p.Line(kGreen, 2, 13, 7, 7, 1.6f);
        p.Line(kGreen, 7, 7, 11, 13, 1.6f);
        break;
    case cmd::ToolScreenshot:
        p.Line(kInk, 4, 1, 4, 12, 1.4f);
        p.Line(kInk, 1, 4, 12, 4, 1.4f);
        p.Line(kInk, 12, 4, 12, 15, 1.4f);
        p.Line(kInk, 4, 12, 15, 12, 1.4f);
        break;
    case cmd::EditGlyphs:
    case cmd::GlyphMenuButton:
        // Grid lines at x = 2, 6, 10 and 14, drawn before the character so that it lies over them.
        for (int i = 0; i < 4; ++i) p.Line(0xFFAAAAAA, 2 + i * 4.0f, 1, 2 + i * 4.0f, 15, 0.6f);
        p.Text(u"字", kInk, 0, 0, 15, false);
        break;
    case cmd::ImportGlyphFiles:
        p.Text(u"字", kInk, 0, 0, 13, false);
        p.Line(kGreen, 12, 8, 12, 15, 1.6f);
        p.Line(kGreen, 9, 12, 12, 15, 1.6f);
        p.Line(kGreen, 15, 12, 12, 15, 1.6f);
        break;
    case cmd::ManageGlyphs:
        p.Text(u"字", kInk, 0, 0, 13, false);
        p.Frame(kAccent, 10, 9, 5, 5);
        break;
    case cmd::ZoomOut:
    case cmd::ZoomIn:
    case cmd::ZoomMenuButton:
        p.Ellipse(kInk, 1, 1, 10, 10, false);
        p.Line(kInk, 10, 10, 15, 15, 2);
        p.Line(kInk, 3.5f, 6, 8.5f, 6, 1.4f);
        if (id == cmd::ZoomIn) p.Line(kInk, 6, 3.5f, 6, 8.5f, 1.4f);
        if (id == cmd::ZoomMenuButton) p.Text(u"%", kAccent, 3, 2, 8);
        break;
    case cmd::ShowTextFormatPane:
        p.Page();
        p.Text(u"A", kAccent, 4, 2, 11);
        break;
    case cmd::ShowShapeSettingsPane:
        p.Page();
        p.Ellipse(kGreen, 5, 4, 6, 6, true);
        p.Fill(kAccent, 5, 10, 6, 3);
        break;
    case cmd::ShowOutputPane:
        p.Fill(kPaper, 1, 2, 14, 12);
        p.Frame(kInk, 1, 2, 14, 12);
        for (int i = 0; i < 3; ++i) p.Line(kInk, 3, 5 + i * 3.0f, 12, 5 + i * 3.0f, 0.8f);
        break;
    default:
        break;
    }
}

// A light rim around dark strokes, so that line icons stay legible on the dark look's bars and
// barely change on the light ones.
void AddLightRim(Bitmap& bmp, int size)
{
    // Dark ink is at least half opaque with its brightest channel under 0x90. kInk passes with
    // 0x78; kGreen, at 0x9A, does not and gets no rim.
    auto isDarkInk = [](ARGB c) {
        return ArgbAlpha(c) >= 0x80 && std::max({ArgbRed(c), ArgbGreen(c), ArgbBlue(c)}) < 0x90;
    };
    // The picture is copied first, row by row, so pixel 3, 2 at size 16 sits at index 2 * 16 + 3 =
    // 35. Neighbours are then judged on the picture as drawn, not on rim pixels already set.
    std::vector<ARGB> px(size_t(size) * size_t(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) bmp.GetPixel(x, y, &px[size_t(y) * size_t(size) + size_t(x)]);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            if (ArgbAlpha(px[size_t(y) * size_t(size) + size_t(x)]) >= 0x40) continue;
            bool nearInk = false;
            for (int dy = -1; dy <= 1 && !nearInk; ++dy)
                for (int dx = -1; dx <= 1 && !nearInk; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    // The bounds checks come first in the chain, so px is not indexed outside the
                    // square for pixels on the border.
                    nearInk = nx >= 0 && ny >= 0 && nx < size && ny < size &&
                              isDarkInk(px[size_t(ny) * size_t(size) + size_t(nx)]);
                }
            if (nearInk) bmp.SetPixel(x, y, 0xA0FFFFFF);
        }
}

}   // namespace

// Icons are cached per id and size, so the 16 and 32 pixel versions are separate drawings, not
// scaled copies. The map holds the bitmaps through unique_ptr, so a pointer handed out stays valid
// while further icons are added.
const Image* CommandIcon(UINT id, int size)
{
    static std::map<std::pair<UINT, int>, std::unique_ptr<Bitmap>> cache;
    auto key = std::make_pair(id, size);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second.get();
    auto bmp = std::make_unique<Bitmap>(size, size);
    {
        // The block ends the painter, and with it the Graphics on the bitmap, before AddLightRim
        // reads and writes the pixels directly.
        Painter p(*bmp, size);
        Draw(id, p);
    }
    AddLightRim(*bmp, size);
    return cache.emplace(key, std::move(bmp)).first->second.get();
}

const Image* ApplicationButtonImage()
{
    // Built once, on the first call. The ring spans 2 to 43 and the face 6 to 39, which leaves a
    // band 4 pixels wide.
    static std::unique_ptr<Bitmap> image = [] {
        auto bmp = std::make_unique<Bitmap>(45, 45);
        Graphics g(bmp.get());
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        g.Clear(0x00FFFFFF);
        SolidBrush ring(0xFF2B4A78);
        g.FillEllipse(&ring, RectF(2, 2, 41, 41));
        SolidBrush face(0xFFE8A33A);
        g.FillEllipse(&face, RectF(6, 6, 33, 33));
        LOGFONTW lf;
        lf.lfHeight = 26;
        lf.lfWeight = 700;
        SetFaceName(lf, u"Times New Roman");
        Font f(lf);
        SolidBrush ink(0xFF2B4A78);
        g.SetTextRenderingHint(TextRenderingHintAntiAlias);
        g.DrawString(u"Q", 1, &f, PointF{10, 9}, &ink);
        return bmp;
    }();
    return image.get();
}

const Image* ProgramIcon()
{
    static std::unique_ptr<Image> icon = [] {
        auto bmp = std::make_unique<Bitmap>(32, 32);
        Graphics g(bmp.get());
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        g.Clear(0x00FFFFFF);
        // Drawing from the button image keeps the two alike; a change to the badge shows in both.
        g.DrawImage(ApplicationButtonImage(), RectF(0, 0, 32, 32));
        return std::unique_ptr<Image>(std::move(bmp));
    }();
    return icon.get();
}
