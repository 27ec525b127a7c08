// The skins of the two screenshot dialogs: the coordinate dialog's background with the captions
// of its four fields, and the settings dialog's background and radio button labels. Included by
// the skin generator after its drawing helpers.
#pragma once

bool DrawScreenshotSkins(const std::string& out)
{
    bool ok = true;
    const ARGB ink = 0xFF1E3A5F;
    {   // 坐标截图: 320 × 280 client pixels shown from (2, 2).
        const float o = 2;
        Bitmap bmp(320 + 4, 280 + 4);
        Graphics g(&bmp);
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        Gradient(g, 324, 284, 0xFFF7FAFD, 0xFFDDE7F3);
        const char16_t* captions[4] = {u"第一点 X:", u"第一点 Y:", u"第二点 X:", u"第二点 Y:"};
        SolidBrush field(0xFFFFFFFF);
        Pen frame(0xFF8FA6C4, 1);
        for (int i = 0; i < 4; ++i) {
            const float top = 22 + 50.0f * float(i);
            Label(g, captions[i], o + 60, o + top + 4, 16, ink);
            g.FillRectangle(&field, RectF(o + 180, o + top, 100, 25));
            g.DrawRectangle(&frame, RectF(o + 179.5f, o + top - 0.5f, 101, 26));
        }
        Pen rule(0xFFB9C9DE, 1);
        g.DrawLine(&rule, o + 20, o + 215.5f, o + 300, o + 215.5f);
        ok &= Save(bmp, out, "DlgJieTuBk.bmp", u"image/bmp");
    }
    const std::string folder = out + "/DlgJieTuSet";
    CreateOneFolder(PathFromNative(folder));
    {   // 截图设置: 400 × 260 client pixels shown from (2, 2).
        const float o = 2;
        Bitmap bmp(400 + 4, 260 + 4);
        Graphics g(&bmp);
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        Gradient(g, 404, 264, 0xFFF7FAFD, 0xFFDDE7F3);
        Label(g, u"文字放入截图的方式", o + 40, o + 35, 18, ink);
        Pen rule(0xFFB9C9DE, 1);
        g.DrawLine(&rule, o + 20, o + 185.5f, o + 380, o + 185.5f);
        ok &= Save(bmp, folder, "DlgJieTuSetBk.bmp", u"image/bmp");
    }
    const char* states[3] = {"Norm", "Down", "Hover"};
    const struct {
        const char* name;
        const char16_t* text;
        int w;
    } radios[] = {{"BtnRewriteWord", u"重绘文字", 118}, {"BtnCurViewPic", u"当前画面（位图）", 168}};
    for (const auto& r : radios)
        for (int st = 0; st < 3; ++st) {
            const std::string name = std::string(r.name) + states[st] + ".png";
            ok &= Save(*ChoiceLabel(r.text, st, r.w - 23), folder, name.c_str(), u"image/png");
        }
    return ok;
}
