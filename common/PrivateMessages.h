// The program's private window messages: what the panes post to the active sheet view, what a
// palette's hover watch and the word management cells post to their dialogs, and what the typing
// thread posts to the edit overlay. Several subsystems send and receive them, so the numbers
// live here, below all of them.
#pragma once

#include "platform/Types.h"

constexpr UINT WM_DELETE_FONT_PRESET = 0x0BDF;
constexpr UINT WM_APPLY_TEXT_FORMAT = 0x0BE1;
constexpr UINT WM_SELECT_SHAPE_KIND = 0x0BE3;
constexpr UINT WM_SET_SHAPE_STYLE = 0x0BE4;
constexpr UINT WM_HOVER_CHECK = 0x0BE5;
constexpr UINT WM_WORDNOTE_REMOVED = 0x0BE6;
constexpr UINT WM_FLUSH_WORDS = 0x0BE7;
