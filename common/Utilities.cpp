/*
 * Converts text between UTF-16 and the ANSI code page, tests and creates folders, sorts file names
 * by extension, and wraps small geometry, encoding and drawing tasks. The functions are mostly
 * independent and share a few helpers: both folder-chain functions end in WalkFolderChain, both
 * extension tests start from ExtensionOf, and ImageToBytes finds its encoder through
 * FindEncoderClsid. The two Alloc functions, ImageToBytes and CreateRoundRectPath hand out new
 * memory that the caller must free.
 */
#include "common/Utilities.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "platform/Files.h"

// ---- Strings -------------------------------------------------------------------------------

char16_t* AnsiToWideAlloc(const char* text)
{
    if (!text) return nullptr;
    size_t n = std::strlen(text);
    WString w = MultiByteToWide(CP_ACP, text, n);
    // An empty result from non-empty input means the conversion failed. An empty input is no
    // failure and still gets a terminated buffer.
    if (n > 0 && w.empty()) return nullptr;
    // Room for the characters, the terminator and one more, all zeroed first.
    auto* out = new char16_t[w.size() + 2]();
    std::copy(w.begin(), w.end(), out);
    return out;
}

char* WideToAnsiAlloc(const char16_t* text)
{
    if (!text) return nullptr;
    size_t n = WStrLen(text);
    std::string a = WideToMultiByte(CP_ACP, text, n);
    if (n > 0 && a.empty()) return nullptr;
    auto* out = new char[a.size() + 2]();
    std::memcpy(out, a.data(), a.size());
    return out;
}

WString AnsiToWide(const std::string& text)
{
    if (text.empty()) return WString();
    WString w = MultiByteToWide(CP_ACP, text.data(), text.size());
    // The whole length is converted, so a NUL inside the text comes through and the result is cut
    // there: "ab", NUL, "cd" gives "ab".
    size_t nul = w.find(char16_t(0));
    if (nul != WString::npos) w.resize(nul);
    return w;
}

std::string WideToAnsi(const WString& text)
{
    if (text.empty()) return std::string();
    std::string a = WideToMultiByte(CP_ACP, text.data(), text.size());
    size_t nul = a.find('\0');
    if (nul != std::string::npos) a.resize(nul);
    return a;
}

CWideCharString::CWideCharString(int32_t maxLength, const char16_t* text)
{
    size_t len = text ? WStrLen(text) : 0;
    if (len > size_t(std::numeric_limits<int32_t>::max())) len = size_t(std::numeric_limits<int32_t>::max()) - 1;
    length_ = int32_t(len);
    // With "abcde", a maxLength of 3 keeps "abc", 0 gives an empty terminated buffer and -1 keeps
    // all five. A null text has length 0 and also ends up as an empty buffer.
    if (maxLength >= 0 && maxLength < length_) length_ = maxLength;
    buffer_ = new char16_t[size_t(length_) + 1];
    if (length_ > 0) std::memcpy(buffer_, text, size_t(length_) * sizeof(char16_t));
    buffer_[length_] = 0;
}

CWideCharString::~CWideCharString() { delete[] buffer_; }

// ---- Files and folders ---------------------------------------------------------------------

int PathExists(const WString& path) { return PathExistsOnDisk(path) ? 0 : -1; }

int FolderExists(const WString& path) { return PathExistsOnDisk(path) ? 0 : -1; }

WString GetExeFolder()
{
    WString exe = GetExecutablePath();
    if (exe.size() > 4096) exe.resize(4096);
    size_t cut = exe.rfind(kPathSeparator);
    if (cut == WString::npos) return WString();
    return exe.substr(0, cut);
}

namespace {
// Each turn moves one name with its separator from rest to current, so a parent is created before
// its children. What follows the last separator counts as a file name and is not created: from
// "/d/", the rest "a/b/c.txt" makes "/d/a/" and "/d/a/b/". An empty name, as in "a//b", ends the
// walk.
void WalkFolderChain(WString current, WStringView rest)
{
    for (;;) {
        if (rest.empty()) return;
        size_t sep = rest.find(kPathSeparator);
        if (sep == WStringView::npos || sep == 0) return;
        current.append(rest.substr(0, sep + 1));
        if (FolderExists(current) != 0) CreateOneFolder(current);
        rest.remove_prefix(sep + 1);
    }
}
}   // namespace

int CreateFolderChain(const WString& base, const WString& path)
{
    WStringView rest(path);
    WString current = base;
    // An absolute path is walked from the root.
    if (current.empty() && !rest.empty() && rest.front() == kPathSeparator) {
        // The leading separator must move to current first, because the walk stops at once when
        // rest begins with one.
        current.push_back(kPathSeparator);
        rest.remove_prefix(1);
    }
    WalkFolderChain(current, rest);
    return 0;
}

int CreateFolderChainBelow(const WString& base, const WString& relativePath)
{
    WString current = base;
    // The separator is added whatever base ends in, so base should come without one, as
    // GetExeFolder returns it.
    current.push_back(kPathSeparator);
    WalkFolderChain(current, relativePath);
    return 0;
}

int GetMyDocumentsPath(WString& out)
{
    WString folder;
    if (!GetDocumentsFolder(folder)) return -1;
    out = folder;
    return 0;
}

WString GetDesktopPath() { return GetDesktopFolder(); }

// ---- Extensions ----------------------------------------------------------------------------

namespace {
WString ExtensionOf(const WString& name)
{
    // The dot may also lie in a folder name: "a.b/c" yields ".b/c", which matches no known type.
    size_t dot = name.rfind(u'.');
    return dot == WString::npos ? WString() : name.substr(dot);
}
}   // namespace

int ClassifyDroppedFile(const WString& name)
{
    WString ext = ExtensionOf(name);
    if (ext.empty()) return 0;
    if (ext == u".xml") return 1;
    for (const char16_t* e : {u".jpg", u".jpeg", u".png", u".gif", u".bmp", u".tif", u".tiff", u".ico"})
        if (ext == e) return 2;
    return 0;
}

int ImageFormatFromExtension(const WString& name)
{
    WString ext = ExtensionOf(name);
    if (ext == u".jpg" || ext == u".jpeg") return 0;
    if (ext == u".png") return 1;
    if (ext == u".bmp") return 4;
    if (ext == u".tif" || ext == u".tiff") return 3;
    if (ext == u".jif") return 2;
    return 0;
}

// ---- Geometry ------------------------------------------------------------------------------

int32_t PointLineDistanceSq(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py)
{
    // The two ends are taken relative to the point. The cross product of these vectors, squared
    // and divided by the squared length of the line, is the squared distance. For the line
    // (0,0)-(4,0) and the point (1,3), cross is 3*-3 - (-3*-1) = -12, and 144 / 16 gives 9. The
    // products are 128 bits wide because the square of cross can pass 64 bits once coordinates
    // differ by about 100,000.
    const int64_t a = int64_t(x1) - px, b = int64_t(y1) - py;
    const int64_t c = int64_t(x2) - px, d = int64_t(y2) - py;
    const int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
    const __int128 len2 = __int128(dx) * dx + __int128(dy) * dy;
    __int128 result;
    if (len2 == 0) {
        result = __int128(a) * a + __int128(b) * b;
    } else {
        const __int128 cross = __int128(c) * b - __int128(d) * a;
        result = cross * cross / len2;
    }
    const __int128 maxv = std::numeric_limits<int32_t>::max();
    return int32_t(result > maxv ? maxv : result);
}

RECT BoundsOfThreePoints(POINT a, POINT b, POINT c)
{
    return RECT{std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}),
                std::max({a.y, b.y, c.y})};
}

// ---- Images, regions, cursors and drawing ----------------------------------------------------

int FindEncoderClsid(const WString& mimeType, gdip::CLSID* clsid)
{
    for (const gdip::ImageCodecInfo& info : gdip::GetImageEncoders()) {
        if (info.MimeType == mimeType) {
            if (clsid) *clsid = info.Clsid;
            return 1;
        }
    }
    return 0;
}

int ImageToBytes(const gdip::Image* image, uint8_t** bytes, uint32_t* length, int formatCode)
{
    const char16_t* mime = nullptr;
    switch (formatCode) {
    case 0: mime = u"image/jpeg"; break;
    case 1: mime = u"image/png"; break;
    case 2: mime = u"image/jif"; break;   // no encoder has this type
    case 3: mime = u"image/tiff"; break;
    case 4: mime = u"image/bmp"; break;
    default: return -1;
    }
    if (!image || !bytes || !length) return -1;
    gdip::CLSID clsid;
    if (FindEncoderClsid(mime, &clsid) != 1) return -1;
    std::string encoded;
    // The length goes out in 32 bits, so a larger encoding is refused. The outputs are written
    // only after the copy is made and keep their values on every failure.
    if (image->SaveToBytes(encoded, clsid) != gdip::Ok || encoded.empty() || encoded.size() > UINT32_MAX)
        return -1;
    auto* out = new (std::nothrow) uint8_t[encoded.size()];
    if (!out) return -1;
    std::memcpy(out, encoded.data(), encoded.size());
    *bytes = out;
    *length = uint32_t(encoded.size());
    return 0;
}

bool RegionsIntersect(const GdiRegion* a, const GdiRegion* b)
{
    if (!a || !b) return false;
    GdiRegion both;
    // Only the kind of the combined region matters; an empty result or an error counts as no
    // overlap.
    GdiRegion::Kind k = both.CombineFrom(*a, *b, GdiRegion::And);
    return k == GdiRegion::SimpleRegion || k == GdiRegion::ComplexRegion;
}

SystemCursor CursorForHandle(int handle)
{
    // Handles whose numbers differ by four share a cursor, since they resize along the same axis.
    switch (handle) {
    case 1: case 5: return IDC_SIZENWSE;
    case 2: case 6: return IDC_SIZENS;
    case 3: case 7: return IDC_SIZENESW;
    case 4: case 8: return IDC_SIZEWE;
    case 9: return IDC_CROSS;
    case 10: return IDC_SIZEALL;
    default: return IDC_ARROW;
    }
}

gdip::GraphicsPath* CreateRoundRectPath(int32_t rx, int32_t ry, const RECT& rect)
{
    // A rectangle dragged backwards is put in order first, so that width and height below are not
    // negative.
    const int32_t left = std::min(rect.left, rect.right), right = std::max(rect.left, rect.right);
    const int32_t top = std::min(rect.top, rect.bottom), bottom = std::max(rect.top, rect.bottom);
    // The doubling is tested in 64 bits, and the 32-bit product is formed only when it fits. With
    // rx 10, a width of 100 gives arcs 20 wide, while a width of 12 limits them to 12.
    const int32_t w = std::min(int32_t(2 * int64_t(rx) > INT32_MAX ? INT32_MAX : 2 * rx), right - left);
    const int32_t h = std::min(int32_t(2 * int64_t(ry) > INT32_MAX ? INT32_MAX : 2 * ry), bottom - top);
    auto* path = new gdip::GraphicsPath(gdip::FillModeAlternate);
    // The arcs run clockwise from the top right corner, and AddArc joins each to the end of the
    // one before with a straight line. That draws the right, bottom and left edges, so changing
    // the order would cross the outline.
    path->AddArc(right - w, top, w, h, 270, 90);
    path->AddArc(right - w, bottom - h, w, h, 0, 90);
    path->AddArc(left, bottom - h, w, h, 90, 90);
    path->AddArc(left, top, w, h, 180, 90);
    // The top edge is the one no arc joins. It is left out when the arcs already meet: at width 12
    // with w = 12 both ends fall on left + 6.
    if (left + w / 2 < right - w / 2) path->AddLine(left + w / 2, top, right - w / 2, top);
    return path;
}

gdip::Status DrawTextGdiPlus(const WString& text, gdip::Graphics* graphics, const gdip::Font* font,
                             const gdip::Brush* brush, float x, float y)
{
    if (!graphics) return gdip::InvalidParameter;
    // The copy measures the text up to its first NUL, so nothing behind one is drawn.
    CWideCharString copy(-1, text.c_str());
    gdip::Status s = graphics->DrawString(copy.Buffer(), copy.Length(), font, gdip::PointF{x, y}, brush);
    graphics->SetLastStatus(s);
    return s;
}
