/*
 * Rectangle arithmetic with exclusive right and bottom edges, and the filling of a fixed-length
 * face name.
 */
#include "platform/Types.h"

#include <algorithm>

bool IntersectRect(RECT& out, const RECT& a, const RECT& b)
{
    // Built in a local first, so out may be the same object as a or b.
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.IsEmpty()) {
        out = RECT{};
        return false;
    }
    out = r;
    return true;
}

bool UnionRect(RECT& out, const RECT& a, const RECT& b)
{
    if (a.IsEmpty()) {
        out = b.IsEmpty() ? RECT{} : b;
    } else if (b.IsEmpty()) {
        out = a;
    } else {
        out = RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom)};
    }
    return !out.IsEmpty();
}

void NormalizeRect(RECT& r)
{
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
}

void SetFaceName(LOGFONTW& lf, const char16_t* face)
{
    int i = 0;
    for (; face && face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
    // Clearing the whole tail terminates the name and leaves no characters of an earlier, longer
    // one.
    for (; i < LF_FACESIZE; ++i) lf.lfFaceName[i] = 0;
}
