// What the platform modules share about their Qt objects. Included by platform sources only.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontDialog>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QStaticText>
#include <QString>

#include <memory>

#include "platform/Gdi.h"
#include "platform/Text.h"

namespace platform_detail {

inline QString ToQString(WStringView s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }
inline WString FromQString(const QString& s)
{
    return WString(reinterpret_cast<const char16_t*>(s.utf16()), size_t(s.size()));
}
inline QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
inline RECT FromQRect(const QRect& r) { return RECT{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }
inline QColor FromColorRef(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline QColor FromArgb(ARGB c) { return QColor(ArgbRed(c), ArgbGreen(c), ArgbBlue(c), ArgbAlpha(c)); }

// A stamp no other change of any image has had: taken when an image is made and whenever
// something may write into it.
uint64_t NextChangeStamp();

struct ImageData {
    QImage image;   // Format_RGB32 for device-dependent bitmaps, Format_ARGB32 for DIB sections
    uint64_t stamp = NextChangeStamp();
    // Before anything may write into the image: the pending fill is written first.
    void Touch()
    {
        if (fillPending) WritePendingFill();
        stamp = NextChangeStamp();
    }
    // The image for reading its pixels, the pending fill written first.
    QImage& Pixels()
    {
        if (fillPending) WritePendingFill();
        return image;
    }
    // Set while every pixel reads as fillWord without having been written: the first drawing on
    // the image or reading of its pixels writes them.
    bool fillPending = false;
    uint32_t fillWord = 0;
    void WritePendingFill();
    // Set for a bitmap whose every pixel is written before use (CreateFilled): its mapping may
    // be memory that another such bitmap had, and is kept for the next one when let go.
    bool reusable = false;
    bool written = false;
    // Memory mapped for a growable bitmap, which the image's pixels are.
    void* mapping = nullptr;
    size_t mapped = 0;
    ImageData() = default;
    ImageData(const ImageData&) = delete;
    ImageData& operator=(const ImageData&) = delete;
    ~ImageData();
};

// Gives a mapping back to the system, on a helper thread when it is large (unmapping a back
// buffer of a zoomed-out view takes about 30 ms).
void ReleaseMapping(void* at, size_t length);
// The memory of the last large reusable bitmap let go is kept a few seconds, for the next one of
// about its size: its pages are already the program's, so filling it costs no page faults.
// Keep returns false when the mapping was not kept (the caller gives it back).
bool KeepSpareMapping(void* at, size_t length);
// A kept mapping of at least `least` and at most twice as many bytes, or null.
void* TakeSpareMapping(size_t least, size_t& length);

struct FontData {
    QFont font;
    int ascent = 0;
    int cell = 0;
    float em = 0;
    mutable QHash<char16_t, SIZE> charCache;
    // Laid-out single characters for string drawing (key: code, and 0x10000 when aliased), each
    // with the distance from its layout's top to where it is drawn so that its baseline falls at
    // this font's ascent: a character that a fallback face draws has a layout of that face's
    // height.
    struct DrawnChar {
        QStaticText text;
        double top = 0;
    };
    mutable QHash<uint32_t, DrawnChar> drawCache;
};

// A Qt font for a font description, with the metrics the program reads.
std::shared_ptr<FontData> MakeFontData(const LOGFONTW& lf);

struct RegionData {
    QRegion region;
};

struct DCData {
    // Exactly one target: an external painter (a paint DC), or a device to paint on.
    QPainter* external = nullptr;
    QPaintDevice* device = nullptr;
    GdiBitmap selected;   // memory DC
    QSize surface;        // size of a window surface
    std::unique_ptr<QPainter> own;

    LOGFONTW font = GetDefaultDCFont();
    std::unique_ptr<GdiFont> gdiFont;   // made from font when first needed
    const GdiFont& Font()
    {
        if (!gdiFont) gdiFont = std::make_unique<GdiFont>(font);
        return *gdiFont;
    }
    int penStyle = PS_SOLID;
    int penWidth = 1;
    COLORREF penColor = 0;
    bool nullBrush = false;
    COLORREF brushColor = 0x00FFFFFF;
    int rop2 = R2_COPYPEN;
    COLORREF textColor = 0;
    COLORREF bkColor = 0x00FFFFFF;
    bool bkTransparent = false;
    POINT position{};

    bool mapped = false;
    POINT windowOrg{};
    SIZE windowExt{1, 1};
    POINT viewportOrg{};
    SIZE viewportExt{1, 1};
    bool clipped = false;
    QRect clip;

    // The painter of this DC, begun on demand, in a neutral state with the mapping applied;
    // null when the DC has nothing to draw on.
    QPainter* Painter();
    void End();
    QTransform Mapping() const;
    QImage* TargetImage();   // the image drawn on, when it is one
};

// Makes Qt's font dialog the program's own: the colour beside the effects (held in colour while
// the dialog runs) and the fonts' style names in Chinese.
void PrepareFontDialog(QFontDialog& dialog, QColor& colour);

}   // namespace platform_detail
