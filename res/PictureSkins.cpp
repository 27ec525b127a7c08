// The skin of the picture rotation dialog: its background with the captions of the current
// angle and of the field for the new one.
#include <string>

#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/Text.h"

using namespace gdip;

// Returns true only when an encoder for image/bmp exists and the file has been written with it; a
// missing encoder and a failed save both give false.
bool DrawPictureSkins(const std::string& out)
{
    // 255 × 203 client pixels shown from (2, 2).
    const int w = 255 + 4, h = 203 + 4;
    const float ox = 2, oy = 2;
    Bitmap bmp(w, h);
    {
        Graphics g(&bmp);
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        for (int y = 0; y < h; ++y) {
            // Dividing by h - 1 lets t reach exactly 1 on the last row, so both end colours appear
            // in full. Halfway down, at y = 103 of 207, t is 0.5 and red is 247 - 26 * 0.5 = 234.
            const float t = float(y) / float(h - 1);
            auto mix = [t](int a, int b) { return uint8_t(float(a) + float(b - a) * t); };
            SolidBrush row(MakeARGB(255, mix(0xF7, 0xDD), mix(0xFA, 0xE7), mix(0xFD, 0xF3)));
            g.FillRectangle(&row, 0, y, w, 1);
        }
        LOGFONTW lf;
        lf.lfHeight = 16;
        lf.lfWeight = 700;
        SetFaceName(lf, u"WenQuanYi Micro Hei");
        Font font(lf);
        SolidBrush ink(0xFF1E3A5F);
        g.SetTextRenderingHint(TextRenderingHintAntiAlias);
        g.DrawString(u"当前角度 (0.1°):", -1, &font, PointF{ox + 18, oy + 28}, &ink);
        g.DrawString(u"新角度 (0.1°):", -1, &font, PointF{ox + 18, oy + 78}, &ink);
        SolidBrush field(0xFFFFFFFF);
        Pen frame(0xFF8FA6C4, 1);
        g.FillRectangle(&field, RectF(ox + 155, oy + 75, 75, 25));
        g.DrawRectangle(&frame, RectF(ox + 154.5f, oy + 74.5f, 76, 26));
        Pen line(0xFFB9C9DE, 1);
        g.DrawLine(&line, ox + 15, oy + 130.5f, ox + 240, oy + 130.5f);
    }
    for (const ImageCodecInfo& e : GetImageEncoders())
        if (e.MimeType == u"image/bmp")
            return bmp.SaveToFile(PathFromNative(out + "/DlgPicRotateBk.bmp"), e.Clsid) == Ok;
    return false;
}
