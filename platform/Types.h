// Basic data types of the program's vocabulary: fixed-size rectangles, points and sizes, colours,
// the 92-byte font description, message parameters and the numbers of messages, keys and
// commands. Every stored or exchanged record is built from these, so their sizes are pinned.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "stored records are little-endian");

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using LONG = int32_t;
using BOOL = int32_t;
using COLORREF = uint32_t;   // 0x00BBGGRR
using ARGB = uint32_t;       // 0xAARRGGBB
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

struct POINT {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const POINT&, const POINT&) = default;
};
static_assert(sizeof(POINT) == 8);

struct SIZE {
    int32_t cx = 0;
    int32_t cy = 0;
    friend bool operator==(const SIZE&, const SIZE&) = default;
};
static_assert(sizeof(SIZE) == 8);

// Right and bottom are exclusive, as on the platform the program was written for.
struct RECT {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(POINT p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    friend bool operator==(const RECT&, const RECT&) = default;
};
static_assert(sizeof(RECT) == 16);

inline RECT MakeRect(int32_t l, int32_t t, int32_t r, int32_t b) { return RECT{l, t, r, b}; }
inline bool PtInRect(const RECT& r, POINT p) { return r.Contains(p); }
inline void OffsetRect(RECT& r, int32_t dx, int32_t dy)
{
    r.left += dx; r.right += dx; r.top += dy; r.bottom += dy;
}
inline void InflateRect(RECT& r, int32_t dx, int32_t dy)
{
    r.left -= dx; r.right += dx; r.top -= dy; r.bottom += dy;
}
// Intersection; false (and an empty rectangle) when the two do not overlap.
bool IntersectRect(RECT& out, const RECT& a, const RECT& b);
// Union; an empty rectangle does not contribute.
bool UnionRect(RECT& out, const RECT& a, const RECT& b);
// Orders left/right and top/bottom.
void NormalizeRect(RECT& r);

// Colours. COLORREF is 0x00BBGGRR, ARGB is 0xAARRGGBB.
constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b)
{
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr uint8_t GetRValue(COLORREF c) { return uint8_t(c & 0xFF); }
constexpr uint8_t GetGValue(COLORREF c) { return uint8_t((c >> 8) & 0xFF); }
constexpr uint8_t GetBValue(COLORREF c) { return uint8_t((c >> 16) & 0xFF); }

constexpr ARGB MakeARGB(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
{
    return (ARGB(a) << 24) | (ARGB(r) << 16) | (ARGB(g) << 8) | ARGB(b);
}
constexpr uint8_t ArgbAlpha(ARGB c) { return uint8_t(c >> 24); }
constexpr uint8_t ArgbRed(ARGB c) { return uint8_t(c >> 16); }
constexpr uint8_t ArgbGreen(ARGB c) { return uint8_t(c >> 8); }
constexpr uint8_t ArgbBlue(ARGB c) { return uint8_t(c); }
constexpr ARGB ColorRefToArgb(COLORREF c, uint8_t alpha = 255)
{
    return MakeARGB(alpha, GetRValue(c), GetGValue(c), GetBValue(c));
}
constexpr COLORREF ArgbToColorRef(ARGB c) { return RGB(ArgbRed(c), ArgbGreen(c), ArgbBlue(c)); }

// The 92-byte font description. A positive height is the character cell height in pixels,
// a negative one the em height; zero lets the font pick its default.
constexpr int LF_FACESIZE = 32;
struct LOGFONTW {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    char16_t lfFaceName[LF_FACESIZE] = {};
};
static_assert(sizeof(LOGFONTW) == 92);
static_assert(offsetof(LOGFONTW, lfWeight) == 16);
static_assert(offsetof(LOGFONTW, lfItalic) == 20);
static_assert(offsetof(LOGFONTW, lfFaceName) == 28);

constexpr int32_t FW_NORMAL = 400;
constexpr int32_t FW_BOLD = 700;
constexpr uint8_t GB2312_CHARSET = 134;
constexpr uint8_t DEFAULT_CHARSET = 1;

// Sets the face name, cut to 31 units and terminated.
void SetFaceName(LOGFONTW& lf, const char16_t* face);

constexpr uint16_t LOWORD(uintptr_t v) { return uint16_t(v & 0xFFFF); }
constexpr uint16_t HIWORD(uintptr_t v) { return uint16_t((v >> 16) & 0xFFFF); }
// A point or size in an lParam keeps each coordinate whole (32 bits each): a window as tall as
// a long text box is far more than 32,767 pixels.
static_assert(sizeof(LPARAM) >= 8, "an lParam holds two 32-bit coordinates");
constexpr int32_t GET_X_LPARAM(LPARAM l) { return int32_t(uint32_t(uint64_t(l) & 0xFFFFFFFFu)); }
constexpr int32_t GET_Y_LPARAM(LPARAM l) { return int32_t(uint32_t(uint64_t(l) >> 32)); }
constexpr LPARAM MAKELPARAM(int32_t lo, int32_t hi)
{
    return LPARAM(uint64_t(uint32_t(lo)) | (uint64_t(uint32_t(hi)) << 32));
}
