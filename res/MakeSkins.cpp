// Draws the program's skin images: the text box move handle, the format preset row, the palette
// background and the OK and Cancel buttons in their three states.
#include <QGuiApplication>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/Text.h"

using namespace gdip;

namespace {

bool Save(const Image& image, const std::string& folder, const char* name, const char16_t* mime)
{
    for (const ImageCodecInfo& e : GetImageEncoders()) {
        if (e.MimeType == mime) {
            WString path = PathFromNative(folder + "/" + name);
            if (image.SaveToFile(path, e.Clsid) == Ok) return true;
        }
    }
    std::fprintf(stderr, "could not write %s\n", name);
    return false;
}

void Gradient(Graphics& g, int w, int h, ARGB top, ARGB bottom)
{
    for (int y = 0; y < h; ++y) {
        float t = h > 1 ? float(y) / float(h - 1) : 0;
        auto mix = [t](int a, int b) { return uint8_t(a + (b - a) * t); };
        ARGB c = MakeARGB(255, mix(ArgbRed(top), ArgbRed(bottom)), mix(ArgbGreen(top), ArgbGreen(bottom)),
                          mix(ArgbBlue(top), ArgbBlue(bottom)));
        SolidBrush b(c);
        g.FillRectangle(&b, 0, y, w, 1);
    }
}

void Label(Graphics& g, const char16_t* text, float x, float y, int height, ARGB colour)
{
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfWeight = 700;
    SetFaceName(lf, u"WenQuanYi Micro Hei");
    Font f(lf);
    SolidBrush b(colour);
    g.SetTextRenderingHint(TextRenderingHintAntiAlias);
    g.DrawString(text, -1, &f, PointF{x, y}, &b);
}

std::unique_ptr<Bitmap> Button(const char16_t* text, int state)
{
    const int w = 80, h = 28;
    auto bmp = std::make_unique<Bitmap>(w, h);
    Graphics g(bmp.get());
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.Clear(0x00FFFFFF);
    ARGB top = state == 1 ? 0xFF9DB6D8 : state == 2 ? 0xFFFFF0C8 : 0xFFF4F7FB;
    ARGB bottom = state == 1 ? 0xFFC7D7EC : state == 2 ? 0xFFFFD97A : 0xFFD5E1F0;
    {
        Bitmap face(w - 2, h - 2);
        Graphics fg(&face);
        Gradient(fg, w - 2, h - 2, top, bottom);
        g.DrawImage(&face, RectF(1, 1, float(w - 2), float(h - 2)));
    }
    Pen border(state == 2 ? 0xFFC8962A : 0xFF6F8BB2, 1);
    g.DrawRectangle(&border, RectF(0.5f, 0.5f, float(w - 1), float(h - 1)));
    Label(g, text, 24 + (state == 1 ? 1.0f : 0.0f), 4 + (state == 1 ? 1.0f : 0.0f), 18, 0xFF1E3A5F);
    return bmp;
}

}   // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: quorlen_make_skins OUTPUT_FOLDER\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const std::string out = argv[1];
    bool ok = true;

    {   // The move handle of a text box: a four-way arrow on a small tile.
        Bitmap bmp(20, 20);
        Graphics g(&bmp);
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        Gradient(g, 20, 20, 0xFFFDF1C8, 0xFFF0C864);
        Pen edge(0xFFB08A2E, 1);
        g.DrawRectangle(&edge, RectF(0.5f, 0.5f, 19, 19));
        Pen arrow(0xFF5A4010, 1.4f);
        g.DrawLine(&arrow, 10, 3, 10, 17);
        g.DrawLine(&arrow, 3, 10, 17, 10);
        PointF heads[4][3] = {{{10, 2}, {7.5f, 5.5f}, {12.5f, 5.5f}},
                              {{10, 18}, {7.5f, 14.5f}, {12.5f, 14.5f}},
                              {{2, 10}, {5.5f, 7.5f}, {5.5f, 12.5f}},
                              {{18, 10}, {14.5f, 7.5f}, {14.5f, 12.5f}}};
        SolidBrush ink(0xFF5A4010);
        for (auto& h : heads) g.FillPolygon(&ink, h, 3);
        ok &= Save(bmp, out, "WordsFrame.jpg", u"image/jpeg");
    }
    {   // The face of a format preset row (its left 100 pixels: the apply and delete buttons).
        Bitmap bmp(100, 62);
        Graphics g(&bmp);
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        Gradient(g, 100, 62, 0xFFEAF1FA, 0xFFCADAF0);
        Pen line(0xFF9AB0CF, 1);
        g.DrawLine(&line, 99.5f, 0, 99.5f, 62);
        SolidBrush button(0xFFFFFFFF);
        Pen frame(0xFF6F8BB2, 1);
        g.FillRectangle(&button, RectF(8, 16, 38, 30));
        g.DrawRectangle(&frame, RectF(8.5f, 16.5f, 37, 29));
        g.FillRectangle(&button, RectF(54, 16, 38, 30));
        g.DrawRectangle(&frame, RectF(54.5f, 16.5f, 37, 29));
        Label(g, u"用", 16, 20, 20, 0xFF1E3A5F);
        Label(g, u"删", 62, 20, 20, 0xFF8A2A2A);
        ok &= Save(bmp, out, "FontSet.bmp", u"image/bmp");
    }
    {   // The background of a preset row's caption.
        Bitmap bmp(200, 62);
        Graphics g(&bmp);
        Gradient(g, 200, 62, 0xFFFFFFFF, 0xFFE4ECF7);
        Pen line(0xFFC3D2E6, 1);
        g.DrawLine(&line, 0, 61.5f, 200, 61.5f);
        ok &= Save(bmp, out, "FontSetBk.bmp", u"image/bmp");
    }
    {   // The tile of the palette background.
        Bitmap bmp(16, 16);
        Graphics g(&bmp);
        g.Clear(0xFFF3F6FA);
        SolidBrush dot(0xFFE2E9F3);
        g.FillRectangle(&dot, 0, 0, 8, 8);
        g.FillRectangle(&dot, 8, 8, 8, 8);
        ok &= Save(bmp, out, "LineColorBk.bmp", u"image/bmp");
    }
    const char* states[3] = {"Norm", "Down", "Hover"};
    for (int s = 0; s < 3; ++s) {
        ok &= Save(*Button(u"确定", s), out, (std::string("BtnOnOk") + states[s] + ".png").c_str(), u"image/png");
        ok &= Save(*Button(u"取消", s), out, (std::string("BtnOnCancel") + states[s] + ".png").c_str(), u"image/png");
    }
    return ok ? 0 : 1;
}
