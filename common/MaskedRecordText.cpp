/*
 * Turns a fixed-size record into masked hexadecimal text and back. The reader tells the two stored
 * forms apart by length and digits alone, then unmasks both in the same way.
 */
#include "common/MaskedRecordText.h"

#include <algorithm>
#include <cstring>

#include "platform/Bytes.h"

std::string EncodeMaskedRecord(const void* record, size_t size, uint8_t mask)
{
    static const char kDigits[] = "0123456789ABCDEF";
    const auto* bytes = static_cast<const uint8_t*>(record);
    std::string out;
    out.reserve(2 * size);
    for (size_t i = 0; i < size; ++i) {
        // With mask 0x4E, byte 0x01 becomes 0x4F and is written as "4F".
        const uint8_t m = uint8_t(bytes[i] ^ mask);
        out.push_back(kDigits[m >> 4]);
        out.push_back(kDigits[m & 15]);
    }
    return out;
}

bool IsMaskedRecordHex(std::string_view value, size_t size)
{
    if (value.size() != 2 * size) return false;
    return std::all_of(value.begin(), value.end(), [](char c) { return HexDigitValue(c) >= 0; });
}

void DecodeMaskedRecord(std::string_view value, void* record, size_t size, uint8_t mask)
{
    auto* bytes = static_cast<uint8_t*>(record);
    // Zeroing comes first because a short raw text fills only the front; the final XOR then turns
    // each remaining byte into the mask value.
    std::memset(bytes, 0, size);
    if (IsMaskedRecordHex(value, size)) {
        for (size_t i = 0; i < size; ++i)
            bytes[i] = uint8_t(HexDigitValue(value[2 * i]) << 4 | HexDigitValue(value[2 * i + 1]));
    } else {
        std::memcpy(bytes, value.data(), std::min(value.size(), size));
    }
    XorBytes(bytes, size, mask);
}
