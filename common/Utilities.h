// Free functions every part of the program calls: wide/ANSI conversions, file and folder tests,
// folder chains, special folders, image encoders, file classification by extension, small
// geometry helpers, handle cursors, the rounded-rectangle path and string drawing.
// None keeps state and none shows a message. Integer results: 0 success, -1 failure, unless a
// function says otherwise.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Cursor.h"
#include "platform/Gdi.h"
#include "platform/Graphics.h"
#include "platform/Text.h"
#include "platform/Types.h"

// ---- Strings and the ANSI code page -------------------------------------------------------

// New wide copy of a NUL-terminated ANSI string, or null (null input, nothing to convert). The
// buffer is zeroed and has one spare character after the terminator. Free with delete[].
char16_t* AnsiToWideAlloc(const char* text);
// New ANSI copy of a NUL-terminated wide string, or null. Free with delete[].
char* WideToAnsiAlloc(const char16_t* text);
// Converts exactly the string's length and keeps the result up to its first NUL character.
WString AnsiToWide(const std::string& text);
std::string WideToAnsi(const WString& text);

// An owned, terminated copy of at most n characters of a text (all of it when n < 0).
class CWideCharString {
public:
    CWideCharString(int32_t maxLength, const char16_t* text);
    virtual ~CWideCharString();
    CWideCharString(const CWideCharString&) = delete;
    CWideCharString& operator=(const CWideCharString&) = delete;

    const char16_t* Buffer() const { return buffer_; }
    int32_t Length() const { return length_; }

private:
    char16_t* buffer_ = nullptr;
    int32_t length_ = 0;
};

// ---- Files and folders (the separator is '/') ---------------------------------------------

int PathExists(const WString& path);     // 0 found, -1 not
int FolderExists(const WString& path);   // 0 found, -1 not
// The running executable's folder, without a trailing separator.
WString GetExeFolder();
// Creates every folder of path that ends in a separator, as base + path up to it; 0 always.
// A path that starts with the separator is walked from the file-system root.
int CreateFolderChain(const WString& base, const WString& path);
// The same walk below base + one separator.
int CreateFolderChainBelow(const WString& base, const WString& relativePath);
int GetMyDocumentsPath(WString& out);   // out is kept on failure
WString GetDesktopPath();

// ---- File names by extension (from the last dot of the whole name, case-sensitive) ---------

// 0 other, 1 sheet file (".xml"), 2 picture.
int ClassifyDroppedFile(const WString& name);
// Image format code: 0 JPEG, 1 PNG, 2 ".jif", 3 TIFF, 4 BMP; anything else 0.
int ImageFormatFromExtension(const WString& name);

// ---- Geometry ------------------------------------------------------------------------------

// Squared distance of (px, py) from the infinite line through (x1, y1)-(x2, y2), truncated, in
// 64-bit arithmetic; a line whose two points coincide gives the squared distance to that point.
// Results beyond the 32-bit range are clamped to its maximum.
int32_t PointLineDistanceSq(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py);
RECT BoundsOfThreePoints(POINT a, POINT b, POINT c);

// ---- Images, regions, cursors and drawing ----------------------------------------------------

// 1 when an encoder has exactly this MIME type (its id in *clsid), 0 when not.
int FindEncoderClsid(const WString& mimeType, gdip::CLSID* clsid);
// Encodes an image by format code (0 JPEG, 1 PNG, 3 TIFF, 4 BMP) into a new byte array that the
// caller frees with delete[]. -1 and nothing handed out for another code, a missing encoder, a
// failed encoding or an encoding that produced no bytes.
int ImageToBytes(const gdip::Image* image, uint8_t** bytes, uint32_t* length, int formatCode);
// True when the two regions overlap; false when either is missing or they do not.
bool RegionsIntersect(const GdiRegion* a, const GdiRegion* b);
// The cursor of a resize handle: 1/5 NW-SE, 2/6 N-S, 3/7 NE-SW, 4/8 W-E, 9 cross, 10 move.
SystemCursor CursorForHandle(int handle);
// A rounded-rectangle path with arc boxes of min(2rx, width) × min(2ry, height); the caller owns it.
gdip::GraphicsPath* CreateRoundRectPath(int32_t rx, int32_t ry, const RECT& rect);
// Draws a text at a point as a layout box of no size; the status is also the surface's last one.
gdip::Status DrawTextGdiPlus(const WString& text, gdip::Graphics* graphics, const gdip::Font* font,
                             const gdip::Brush* brush, float x, float y);
