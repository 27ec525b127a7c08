/*
 * Paints the drawing palettes' pictures and plain dialog backgrounds in memory, then hands each to
 * the caller's kit to be written to disk. The gradient covers the whole bitmap, so it comes first,
 * and captions, tiles and shapes go on top. The kit's function pointers are called without a
 * check, so all four must be set. Success travels back as a bool from each save, and the last
 * function combines these for the whole set.
 */
#include "res/DrawingSkins.h"

#include "platform/Files.h"
#include "platform/Text.h"

using namespace gdip;

namespace {

constexpr ARGB kInk = 0xFF1E3A5F;

// A framed white tile for an item or a button of a palette.
void Tile(Graphics& g, float l, float t, float r, float b)
{
    SolidBrush white(0xFFFFFFFF);
    Pen frame(0xFF8FA6C4, 1);
    g.FillRectangle(&white, RectF(l, t, r - l, b - t));
    // The half pixel puts the one-pixel pen on the tile's own outermost pixels: for l = 18 and r =
    // 64 the frame runs from 18.5 to 63.5 and covers columns 18 and 63.
    g.DrawRectangle(&frame, RectF(l + 0.5f, t + 0.5f, r - l - 1, b - t - 1));
}

// The shape palette: six items (select, line, rectangle, rounded rectangle, ellipse, polygon),
// each a tile with the shape drawn in it, on 200 × 150.
bool DrawShapePalette(const std::string& out, const SkinKit& kit)
{
    Bitmap bmp(200, 150);
    Graphics g(&bmp);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    kit.gradient(g, 200, 150, 0xFFF7FAFD, 0xFFDDE7F3);
    kit.label(g, u"选择图形", 18, 124, 14, kInk);
    // Left, top, right, bottom of each tile; the shapes below use absolute coordinates, so moving
    // a tile means moving its shape too.
    const float items[6][4] = {{18, 19, 64, 44}, {82, 19, 128, 44}, {18, 49, 64, 74},
                               {82, 49, 172, 74}, {18, 79, 64, 104}, {82, 79, 149, 104}};
    for (const auto& r : items) Tile(g, r[0], r[1], r[2], r[3]);
    Pen ink(kInk, 1.6f);
    SolidBrush fill(kInk);
    {   // The pointer.
        PointF arrow[7] = {{36, 23}, {36, 40}, {40, 36}, {43, 42}, {46, 41}, {43, 35}, {48, 35}};
        g.FillPolygon(&fill, arrow, 7);
    }
    g.DrawLine(&ink, 90.0f, 39.0f, 120.0f, 24.0f);
    g.DrawRectangle(&ink, RectF(28, 54, 26, 15));
    {
        GraphicsPath path;
        const float l = 100, t = 54, w = 54, h = 15, d = 8;
        // Angles run clockwise from the right, so 180 to 270 is the top left corner. Each further
        // arc is joined to the last by a straight side, and closing the figure adds the left one.
        path.AddArc(RectF(l, t, d, d), 180, 90);
        path.AddArc(RectF(l + w - d, t, d, d), 270, 90);
        path.AddArc(RectF(l + w - d, t + h - d, d, d), 0, 90);
        path.AddArc(RectF(l, t + h - d, d, d), 90, 90);
        path.CloseFigure();
        g.DrawPath(&ink, &path);
    }
    g.DrawEllipse(&ink, RectF(27, 84, 28, 15));
    {
        PointF poly[5] = {{95, 99}, {92, 88}, {108, 83}, {134, 87}, {124, 99}};
        g.DrawPolygon(&ink, poly, 5);
    }
    return kit.save(bmp, out, "DrawSel.bmp", u"image/bmp");
}

// The style palette's header strip: add a line style, add a fill style, save.
bool DrawStyleHeader(const std::string& out, const SkinKit& kit)
{
    Bitmap bmp(200, 55);
    Graphics g(&bmp);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    kit.gradient(g, 200, 55, 0xFFF7FAFD, 0xFFDDE7F3);
    kit.label(g, u"样式", 14, 7, 14, kInk);
    const struct {
        float l, t, r, b;
        const char16_t* text;
    } buttons[3] = {{72, 3, 123, 28, u"+线条"}, {127, 3, 195, 28, u"+填充色"}, {10, 28, 58, 53, u"保存"}};
    for (const auto& b : buttons) {
        // The tile is drawn one pixel inside the button's rectangle: 72 to 123 becomes 73 to 122.
        Tile(g, b.l + 1, b.t + 1, b.r - 1, b.b - 1);
        kit.label(g, b.text, b.l + 5, b.t + 5, 14, kInk);
    }
    return kit.save(bmp, out, "LineColorBtn.bmp", u"image/bmp");
}

}   // namespace

bool DrawDialogBackground(const std::string& folder, const char* name, int w, int h, const SkinKit& kit,
                          std::initializer_list<SkinCaption> captions, std::initializer_list<RectF> fields,
                          std::initializer_list<SkinRule> rules, int offset)
{
    const float o = float(offset);
    // The margin is added on both sides: a 275 wide dialog with offset 2 gives a 279 wide bitmap,
    // and client x 140 lands on pixel 142.
    Bitmap bmp(w + 2 * offset, h + 2 * offset);
    Graphics g(&bmp);
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    kit.gradient(g, w + 2 * offset, h + 2 * offset, 0xFFF7FAFD, 0xFFDDE7F3);
    Pen rule(0xFFB9C9DE, 1);
    for (const SkinRule& r : rules) g.DrawLine(&rule, o + r.x1, o + r.y, o + r.x2, o + r.y);
    for (const SkinCaption& c : captions) kit.label(g, c.text, o + c.x, o + c.y, c.height, kInk);
    SolidBrush white(0xFFFFFFFF);
    Pen frame(0xFF8FA6C4, 1);
    for (const RectF& r : fields) {
        g.FillRectangle(&white, RectF(o + r.X, o + r.Y, r.Width, r.Height));
        // Unlike a tile's frame, this one lies just outside the field: client 140 to 240 with
        // offset 2 fills columns 142 to 241, and the frame takes 141 and 242.
        g.DrawRectangle(&frame, RectF(o + r.X - 0.5f, o + r.Y - 0.5f, r.Width + 1, r.Height + 1));
    }
    return kit.save(bmp, folder, name, u"image/bmp");
}

bool DrawDrawingSkins(const std::string& out, const SkinKit& kit)
{
    // A failed palette skips the header, but the steps below still run, since &= evaluates its
    // right side even when ok is already false.
    bool ok = DrawShapePalette(out, kit) && DrawStyleHeader(out, kit);
    // The order must match the kit's button states, because s picks both the name and the look.
    const char* states[3] = {"Norm", "Down", "Hover"};

    const std::string line = out + "/DlgDrawLineSet";
    CreateOneFolder(PathFromNative(line));
    ok &= DrawDialogBackground(line, "DlgCreateLineBk.bmp", 275, 424, kit,
                               {{u"线型", 25, 23}, {u"起点", 25, 73}, {u"终点", 25, 123}, {u"线宽 (1-18)", 25, 173},
                                {u"不透明度 (0-255)", 10, 221}, {u"颜色", 25, 300}},
                               {RectF(140, 170, 100, 25), RectF(140, 218, 100, 25)});
    const std::string fill = out + "/DlgFillColorSet";
    CreateOneFolder(PathFromNative(fill));
    ok &= DrawDialogBackground(fill, "FillColorSetDlgBk.bmp", 269, 232, kit,
                               {{u"不透明度 (0-255)", 10, 40}, {u"0 为不填充", 150, 70}, {u"颜色", 24, 105}},
                               {RectF(150, 37, 100, 25)});
    for (int s = 0; s < 3; ++s) {
        const std::string lineName = std::string("BtnLineColorSet") + states[s] + ".png";
        const std::string fillName = std::string("FillColorSetBtn") + states[s] + ".png";
        ok &= kit.save(*kit.button(u"线条颜色", s, 100, 25), line, lineName.c_str(), u"image/png");
        ok &= kit.save(*kit.button(u"填充颜色", s, 100, 25), fill, fillName.c_str(), u"image/png");
    }
    return ok;
}
