// Whether a character takes a full-width or a half-width glyph: full width when it is exactly one
// double-byte character of the ANSI code page, half width otherwise (including characters the
// code page cannot hold). The glyph editor and word management decide it alike.
#pragma once

#include <cstdint>

#include "common/Utilities.h"
#include "platform/Text.h"

// 0 full width, 1 half width.
inline int32_t HalfWidthFlag(char16_t code)
{
    const std::string ansi = WideToAnsi(WString(1, code));
    return ansi.size() == 2 && IsDBCSLeadByte(uint8_t(ansi[0])) ? 0 : 1;
}
