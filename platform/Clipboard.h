// The clipboard with the three forms the program exchanges: a private byte stream of formatted
// runs (the program's own format number 12109, offered under a MIME type of its own), Unicode
// text, and the same text in the ANSI code page (offered as text/plain tagged with its charset).
// Text boxes use all three; the edit fields use the two text forms.
//
// Text inside the program breaks lines with CR LF; other programs on this system use bare LF.
// So the text forms lose the CR of each CR LF on the way out, and a bare LF gains a CR on the
// way in. The private stream is carried untouched. User-interface thread only.
#pragma once

#include <string>

#include "platform/Text.h"

// The MIME type that carries the private stream.
extern const char* const kWordsRunsMimeType;

struct ClipboardForms {
    bool hasRuns = false;
    std::string runs;
    bool hasUnicode = false;
    WString unicode;     // with CR LF line breaks
    bool hasAnsi = false;
    std::string ansi;    // ANSI code page bytes, with CR LF line breaks
};

// Replaces the clipboard's content with the three forms at once: true when the clipboard holds
// them afterwards.
bool PutClipboardForms(const std::string& runs, const WString& unicode, const std::string& ansi);
// What the clipboard offers now: false when there is no clipboard to read.
bool GetClipboardForms(ClipboardForms& out);
// Puts plain text alone, as another program would (tests).
bool PutClipboardPlainText(const std::string& utf8);

// The two text forms alone. False when the clipboard cannot be had.
bool PutClipboardTexts(const WString& unicode, const std::string& ansi);
// The Unicode text, when the clipboard holds one.
bool GetClipboardUnicodeText(WString& out);
// The ANSI form put there by this program, when the clipboard holds one.
bool GetClipboardAnsiText(std::string& out);

namespace ui_script {
// While on, the clipboard cannot be opened: every call above fails.
void SetClipboardUnavailable(bool unavailable);
}   // namespace ui_script
