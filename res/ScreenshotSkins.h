// The skins of the two screenshot dialogs: the coordinate dialog's background with the captions
// of its four fields, and the settings dialog's background and radio button labels. Included by
// the skin generator after its drawing helpers.
#pragma once

bool DrawScreenshotSkins(const std::string& out)
{
    bool ok = true;
    const SkinKit kit{Save, Gradient, Label, Button};
    // 坐标截图: 320 × 280 client pixels.
    ok &= DrawDialogBackground(out, "DlgJieTuBk.bmp", 320, 280, kit,
                               {{u"第一点 X:", 60, 26}, {u"第一点 Y:", 60, 76}, {u"第二点 X:", 60, 126},
                                {u"第二点 Y:", 60, 176}},
                               {RectF(180, 22, 100, 25), RectF(180, 72, 100, 25), RectF(180, 122, 100, 25),
                                RectF(180, 172, 100, 25)},
                               {{20, 300, 215.5f}});
    const std::string folder = out + "/DlgJieTuSet";
    CreateOneFolder(PathFromNative(folder));
    // 截图设置: 400 × 260 client pixels.
    ok &= DrawDialogBackground(folder, "DlgJieTuSetBk.bmp", 400, 260, kit, {{u"文字放入截图的方式", 40, 35, 18}}, {},
                               {{20, 380, 185.5f}});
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
