// The attribute text of a masked record in the program's XML files (Font.xml, LineColor.xml):
// every byte of the record XORed with the file's mask byte and written as two hexadecimal digits,
// so that any byte value survives the file, the XML escapes and any code page. Older files hold
// the masked bytes themselves as the text, ending at the first byte that became 0; the reader
// still takes that form. The masks only keep the bytes from being read at a glance; they protect
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// 2 × size upper-case hexadecimal digits.
std::string EncodeMaskedRecord(const void* record, size_t size, uint8_t mask);

// Exactly 2 × size hexadecimal digits are the written form. Any other text is the raw masked
// form: at most size bytes are taken, the rest of the record reads as zero bytes before
// unmasking, and nothing past the end of the text is ever read.
void DecodeMaskedRecord(std::string_view value, void* record, size_t size, uint8_t mask);

// True when the text is the written form of a record of that size.
bool IsMaskedRecordHex(std::string_view value, size_t size);
