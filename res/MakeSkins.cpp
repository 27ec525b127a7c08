// Draws the program's skin images: the text box move handle, the format preset row, the palette
// background, the OK and Cancel buttons in their three states, and the text format dialog with
// the control parts it shares with the other skinned dialogs.
#include <QGuiApplication>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/Text.h"
#include "res/DrawingSkins.h"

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

float TextWidth(const char16_t* text, int height)
{
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfWeight = 700;
    SetFaceName(lf, u"WenQuanYi Micro Hei");
    GdiFont f(lf);
    // The string drawing starts a sixth of an em right of its point.
    return float(f.Extent(text, WStrLen(text)).cx) + f.EmPixels() / 3.0f;
}

// A push button face of any size with its text centred; state 0 normal, 1 pressed, 2 hover.
std::unique_ptr<Bitmap> Button(const char16_t* text, int state, int w = 50, int h = 25)
{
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
    const int textHeight = h >= 25 ? 17 : h - 6;
    const float shift = state == 1 ? 1.0f : 0.0f;
    Label(g, text, (float(w) - TextWidth(text, textHeight)) / 2 + shift, (float(h) - float(textHeight)) / 2 + shift,
          textHeight, 0xFF1E3A5F);
    return bmp;
}

// The label of a radio button or check box (right of its box): the text on a clear ground, with
// a soft highlight under the pointer and a stronger one while pressed.
std::unique_ptr<Bitmap> ChoiceLabel(const char16_t* text, int state, int w, int h = 25)
{
    auto bmp = std::make_unique<Bitmap>(w, h);
    Graphics g(bmp.get());
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.Clear(0x00FFFFFF);
    if (state != 0) {
        SolidBrush glow(state == 1 ? 0x5A6F8BB2 : 0x40FFD97A);
        g.FillRectangle(&glow, RectF(0, 2, float(w), float(h - 4)));
    }
    Label(g, text, 0, (float(h) - 17) / 2, 17, state == 1 ? 0xFF0E2A4F : 0xFF1E3A5F);
    return bmp;
}

// The box of a radio button (round) or check box (square), on or off.
std::unique_ptr<Bitmap> ChoiceBox(bool radio, bool on)
{
    const int size = radio ? 15 : 14;
    auto bmp = std::make_unique<Bitmap>(size, size);
    Graphics g(bmp.get());
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.Clear(0x00FFFFFF);
    SolidBrush white(0xFFFFFFFF);
    Pen edge(0xFF4A6A94, 1.2f);
    const RectF box(0.6f, 0.6f, float(size) - 1.2f, float(size) - 1.2f);
    if (radio) {
        g.FillEllipse(&white, box);
        g.DrawEllipse(&edge, box);
        if (on) {
            SolidBrush dot(0xFF1E3A5F);
            g.FillEllipse(&dot, RectF(4, 4, float(size) - 8, float(size) - 8));
        }
    } else {
        g.FillRectangle(&white, box);
        g.DrawRectangle(&edge, box);
        if (on) {
            Pen tick(0xFF1E3A5F, 2.0f);
            g.DrawLine(&tick, 3, 7, 6, 10.5f);
            g.DrawLine(&tick, 6, 10.5f, 11, 3.5f);
        }
    }
    return bmp;
}

// The clear button of the edit fields: a round cross.
std::unique_ptr<Bitmap> ClearButton(int state)
{
    auto bmp = std::make_unique<Bitmap>(21, 21);
    Graphics g(bmp.get());
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.Clear(0x00FFFFFF);
    SolidBrush disc(state == 1 ? 0xFF6F8BB2 : state == 2 ? 0xFFC8962A : 0xFFB8C8DE);
    g.FillEllipse(&disc, RectF(2, 2, 17, 17));
    Pen cross(0xFFFFFFFF, 2.0f);
    g.DrawLine(&cross, 7, 7, 14, 14);
    g.DrawLine(&cross, 14, 7, 7, 14);
    return bmp;
}

// A label image of the skinned dialogs in three looks: normal, pressed, hover.
std::unique_ptr<Bitmap> LabelImage(const char16_t* text, int w, int h, int state, bool framed)
{
    auto bmp = std::make_unique<Bitmap>(w, h);
    Graphics g(bmp.get());
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    g.Clear(0x00FFFFFF);
    if (framed || state != 0) {
        ARGB top = state == 1 ? 0xFFFFF0C8 : state == 2 ? 0xFFDCE8F7 : 0xFFF4F7FB;
        ARGB bottom = state == 1 ? 0xFFFFD97A : state == 2 ? 0xFFBCD0EA : 0xFFD5E1F0;
        Bitmap face(w - 2, h - 2);
        Graphics fg(&face);
        Gradient(fg, w - 2, h - 2, top, bottom);
        g.DrawImage(&face, RectF(1, 1, float(w - 2), float(h - 2)));
        Pen border(state == 1 ? 0xFFC8962A : 0xFF6F8BB2, 1);
        g.DrawRectangle(&border, RectF(0.5f, 0.5f, float(w - 1), float(h - 1)));
    }
    Label(g, text, framed ? 8.0f : 2.0f, float(h - 18) / 2 - 1, 16, 0xFF1E3A5F);
    return bmp;
}

// The combo box arrow: pointing up while the list is open, down while it is closed.
std::unique_ptr<Bitmap> ArrowImage(bool up)
{
    auto bmp = std::make_unique<Bitmap>(20, 20);
    Graphics g(bmp.get());
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    Gradient(g, 20, 20, 0xFFF4F7FB, 0xFFC7D7EC);
    Pen edge(0xFF6F8BB2, 1);
    g.DrawRectangle(&edge, RectF(0.5f, 0.5f, 19, 19));
    SolidBrush ink(0xFF1E3A5F);
    PointF down[3] = {{5, 8}, {15, 8}, {10, 13}};
    PointF upward[3] = {{5, 12}, {15, 12}, {10, 7}};
    g.FillPolygon(&ink, up ? upward : down, 3);
    return bmp;
}

// Everything the text format dialog shows: its background with the field captions, the labels
// of its check box and radio buttons, its two buttons, and the combo box arrows.
bool DrawFormatDialogSkins(const std::string& out)
{
    bool ok = true;
    const std::string dlg = out + "/DlgFontSet";
    CreateOneFolder(PathFromNative(dlg));
    // 459 × 293 client pixels shown from (12, 12).
    ok &= DrawDialogBackground(dlg, "DlgFontSetBk.bmp", 459, 293, SkinKit{Save, Gradient, Label, Button},
                               {{u"文字样式", 20, 18, 18}, {u"字符间距", 270, 53}, {u"行间距", 270, 83},
                                {u"不透明度 (50-255)", 95, 168}},
                               {RectF(360, 50, 75, 25), RectF(360, 80, 75, 25), RectF(250, 165, 75, 25)},
                               {{15, 444, 205.5f}}, 12);
    const char* states[3] = {"Norm", "Down", "Hover"};
    // Label images: the states the controls use are 0 normal, 1 hover, 2 pressed; the files are
    // named Norm, Down and Hover.
    const int looks[3] = {0, 2, 1};
    for (int s = 0; s < 3; ++s) {
        const int look = looks[s];
        const std::string st = states[s];
        ok &= Save(*LabelImage(u"使用我的字", 145, 25, look, false), dlg, ("BtnCheckUseMyWord" + st + ".png").c_str(), u"image/png");
        ok &= Save(*LabelImage(u"从左到右", 145, 25, look, false), dlg, ("BtnRatioLeftToRight" + st + ".png").c_str(), u"image/png");
        ok &= Save(*LabelImage(u"从上到下", 145, 25, look, false), dlg, ("BtnRatioTopToBottom" + st + ".png").c_str(), u"image/png");
        ok &= Save(*LabelImage(u"字体…", 100, 25, look, true), dlg, ("BtnFontSet" + st + ".png").c_str(), u"image/png");
        ok &= Save(*LabelImage(u"更多颜色", 100, 25, look, true), dlg, ("BtnMoreColor" + st + ".png").c_str(), u"image/png");
    }
    ok &= Save(*ArrowImage(true), out, "ComboBtnUp.png", u"image/png");
    ok &= Save(*ArrowImage(false), out, "ComboBtnDown.png", u"image/png");
    return ok;
}

#include "res/ScreenshotSkins.h"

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
    {   // The face of a format preset row (its left 100 pixels: apply, delete and edit).
        Bitmap bmp(100, 62);
        Graphics g(&bmp);
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        Gradient(g, 100, 62, 0xFFEAF1FA, 0xFFCADAF0);
        Pen line(0xFF9AB0CF, 1);
        g.DrawLine(&line, 99.5f, 0, 99.5f, 62);
        SolidBrush button(0xFFFFFFFF);
        Pen frame(0xFF6F8BB2, 1);
        const struct {
            float x;
            const char16_t* text;
            ARGB colour;
        } buttons[3] = {{3, u"用", 0xFF1E3A5F}, {35, u"删", 0xFF8A2A2A}, {67, u"改", 0xFF2A6A3A}};
        for (const auto& b : buttons) {
            g.FillRectangle(&button, RectF(b.x + 2, 17, 28, 28));
            g.DrawRectangle(&frame, RectF(b.x + 2.5f, 17.5f, 27, 27));
            Label(g, b.text, b.x + 4, 20, 20, b.colour);
        }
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

    {   // The glyph editor: its background, the labels of its rows and its buttons.
        const std::string folder = out + "/DlgEditWord";
        CreateOneFolder(PathFromNative(folder));
        // Client point (x, y) shows background pixel (x + 2, y + 7).
        const float ox = 2, oy = 7;
        Bitmap bk(668, 412);
        {
            Graphics g(&bk);
            g.SetSmoothingMode(SmoothingModeAntiAlias);
            Gradient(g, 668, 412, 0xFFF4F7FB, 0xFFDCE6F3);
            SolidBrush panel(0xFFFFFFFF);
            Pen edge(0xFFB8C8DE, 1);
            g.FillRectangle(&panel, RectF(ox + 352, oy + 6, 305, 338));
            g.DrawRectangle(&edge, RectF(ox + 352.5f, oy + 6.5f, 304, 337));
            Pen rule(0xFFD0DCEB, 1);
            for (float y : {55.0f, 140.0f, 265.0f}) g.DrawLine(&rule, ox + 362, oy + y, ox + 647, oy + y);
            const struct { const char16_t* text; float x, y; int size; } labels[] = {
                {u"文字:", 380, 16, 16}, {u"大小:", 355, 75, 13}, {u"颜色:", 355, 165, 13}, {u"笔形:", 355, 195, 13},
                {u"画法:", 355, 225, 13}, {u"笔的大小:", 380, 289, 16}};
            for (const auto& l : labels) Label(g, l.text, ox + l.x, oy + l.y, l.size, 0xFF1E3A5F);
            // The slider's groove sits at client (372, 319).
            Label(g, u"细", ox + 366 - 20, oy + 322, 14, 0xFF4A6A94);
            Label(g, u"粗", ox + 614, oy + 322, 14, 0xFF4A6A94);
        }
        ok &= Save(bk, folder, "DlgWordEditBk.bmp", u"image/bmp");
        const struct { const char* name; const char16_t* text; int w; bool radio; } faces[] = {
            {"BtnRatio128Pixel", u"128像素", 110, true}, {"BtnRatio256Pixel", u"256像素", 110, true},
            {"BtnEditWord", u"编辑文字", 100, false},    {"BtnRatioColorBlack", u"黑色", 73, true},
            {"BtnRatioColorWhite", u"白色", 73, true},   {"BtnRatioPenRound", u"圆形笔", 123, true},
            {"BtnRatioPenSquare", u"方形笔", 123, true}, {"BtnRatioDrawHand", u"手绘", 98, true},
            {"BtnRatioDrawLine", u"直线", 73, true},     {"BtnLoadPic", u"载入图片", 95, false},
            {"BtnSaveUse", u"保存并使用", 125, false}};
        for (const auto& f : faces)
            for (int st = 0; st < 3; ++st) {
                const std::string name = std::string(f.name) + states[st] + ".png";
                ok &= Save(f.radio ? *ChoiceLabel(f.text, st, f.w - 23) : *Button(f.text, st, f.w), folder, name.c_str(),
                           u"image/png");
            }
    }
    {   // Word management: the background with the eight slots of the strip, and its buttons.
        const std::string folder = out + "/DlgWordManage";
        CreateOneFolder(PathFromNative(folder));
        const float ox = 2, oy = 42;   // client point (x, y) shows background pixel (x + 2, y + 42)
        Bitmap bk(616, 401);
        {
            Graphics g(&bk);
            g.SetSmoothingMode(SmoothingModeAntiAlias);
            Gradient(g, 616, 401, 0xFFF4F7FB, 0xFFDCE6F3);
            SolidBrush slot(0xFFFFFFFF);
            Pen edge(0xFFB8C8DE, 1);
            for (int i = 0; i < 8; ++i) {
                const float x = ox + 25 + 72.0f * float(i), y = oy + 10;
                g.FillRectangle(&slot, RectF(x, y, 64, 150));
                g.DrawRectangle(&edge, RectF(x + 0.5f, y + 0.5f, 63, 149));
            }
            Pen rule(0xFFD0DCEB, 1);
            g.DrawLine(&rule, ox + 20, oy + 290, ox + 594, oy + 290);
            Label(g, u"文字:", ox + 130, oy + 319, 16, 0xFF1E3A5F);
        }
        ok &= Save(bk, folder, "DlgWordNoteManageBk.bmp", u"image/bmp");
        const struct { const char* name; const char16_t* text; int w; } buttons[] = {
            {"BtnPreGroup", u"上一页", 75}, {"BtnNextGroup", u"下一页", 75}, {"BtnWordNoteManage", u"管理", 50},
            {"BtnWordNoteUse", u"使用", 50}, {"BtnWordNoteDelete", u"删除", 50}};
        for (const auto& b : buttons)
            for (int st = 0; st < 3; ++st) {
                const std::string name = std::string(b.name) + states[st] + ".png";
                ok &= Save(*Button(b.text, st, b.w), folder, name.c_str(), u"image/png");
            }
    }
    {   // Radio and check boxes, the edit fields' clear button.
        ok &= Save(*ChoiceBox(true, true), out, "RatioSelLeft.png", u"image/png");
        ok &= Save(*ChoiceBox(true, false), out, "RatioUnSelLeft.png", u"image/png");
        ok &= Save(*ChoiceBox(false, true), out, "CheckSelLeft.png", u"image/png");
        ok &= Save(*ChoiceBox(false, false), out, "CheckUnSelLeft.png", u"image/png");
        ok &= Save(*ClearButton(0), out, "EditClearBtnNorm.png", u"image/png");
        ok &= Save(*ClearButton(1), out, "EditClearBtnDown.png", u"image/png");
        ok &= Save(*ClearButton(2), out, "EditClearBtnHover.png", u"image/png");
    }
    {   // The pen slider: a groove widening to the right, and a thumb on a light ground that the
        // slider keys out.
        Bitmap track(245, 24);
        {
            Graphics g(&track);
            g.SetSmoothingMode(SmoothingModeAntiAlias);
            Gradient(g, 245, 24, 0xFFF4F7FB, 0xFFDCE6F3);
            SolidBrush groove(0xFF9DB6D8);
            PointF wedge[4] = {{22, 12}, {223, 7}, {223, 17}, {22, 13}};
            g.FillPolygon(&groove, wedge, 4);
        }
        ok &= Save(track, out, "BitFontSlideBk.bmp", u"image/bmp");
        Bitmap thumb(45, 24);
        {
            Graphics g(&thumb);
            g.SetSmoothingMode(SmoothingModeAntiAlias);
            g.Clear(0xFFFFFFFF);
            SolidBrush body(0xFF4A6A94);
            g.FillEllipse(&body, RectF(13, 2, 19, 19));
            SolidBrush shine(0xFF9DB6D8);
            g.FillEllipse(&shine, RectF(17, 5, 8, 7));
        }
        ok &= Save(thumb, out, "BitFontSlideThumb.bmp", u"image/bmp");
    }
    ok &= DrawFormatDialogSkins(out);
    ok &= DrawScreenshotSkins(out);
    ok &= DrawDrawingSkins(out, SkinKit{Save, Gradient, Label, Button});
    { bool DrawPictureSkins(const std::string&); ok &= DrawPictureSkins(out); }
    return ok ? 0 : 1;
}
