// The system clipboard's text forms: the Unicode text and the text in the ANSI code page, put
// there together and read back with the Unicode form preferred. Line breaks are CR LF inside the
// program: a bare LF coming in becomes CR LF and CR LF going out becomes LF, so other Linux
// programs see their own line ends.
#pragma once

#include <string>

#include "platform/Text.h"

// Empties the clipboard and puts both forms on it. False when the clipboard cannot be had.
bool PutClipboardTexts(const WString& unicode, const std::string& ansi);
// The Unicode text, when the clipboard holds one.
bool GetClipboardUnicodeText(WString& out);
// The ANSI form put there by this program, when the clipboard holds one.
bool GetClipboardAnsiText(std::string& out);

namespace ui_script {
// While on, the clipboard cannot be opened: every call above fails.
void SetClipboardUnavailable(bool unavailable);
}   // namespace ui_script
