// The byte work of the file layer, apart from the files themselves.
#pragma once

#include <cstdint>
#include <string>

// Turns a whole file's bytes into a document's UTF-8 text: byte-order mark, declared encoding or
// the guess between UTF-8 and the ANSI code page, NUL units dropped, UTF-16BE swapped. Sets the
// byte-order-mark flags and appends what it did to records. False for a text too long to index.
bool DecodeDocumentBytes(uint32_t& flags, std::string raw, std::string& records, std::string& text);
