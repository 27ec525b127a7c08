/*
 * Turns bytes into text free of zero bytes and single quotes, and back. The encoder subtracts an
 * offset, stored as the first character, from each byte and escapes the three results 0, 1 and 39
 * as pairs starting with 1. The decoder reverses both steps.
 */
#include "platform/BlobCoder.h"

#include <array>

namespace {
constexpr unsigned kQuote = 39;
}

uint64_t BlobTextCapacity(uint64_t n) { return 3 + 257 * n / 254; }

std::string EncodeBlobText(const uint8_t* data, size_t length)
{
    // A lone x cannot be mistaken for data, which takes at least two characters.
    if (length == 0 || !data) return "x";

    std::array<uint64_t, 256> count{};
    for (size_t i = 0; i < length; ++i) ++count[data[i]];

    // Among equal sums the smallest offset wins; a sum of 0 cannot be beaten.
    unsigned offset = 1;
    uint64_t best = length;
    for (unsigned e = 1; e < 256; ++e) {
        if (e == kQuote) continue;
        // These are the counts of bytes that would need an escape with offset e.
        uint64_t sum = count[e] + count[(e + 1) & 0xFF] + count[(e + kQuote) & 0xFF];
        if (sum < best) {
            best = sum;
            offset = e;
            if (sum == 0) break;
        }
    }

    std::string text;
    text.reserve(size_t(BlobTextCapacity(length)));
    text.push_back(char(offset));
    for (size_t i = 0; i < length; ++i) {
        // With offset 5, byte 6 becomes 1 and is written as 1, 2; byte 3 wraps to 254.
        unsigned x = (unsigned(data[i]) - offset) & 0xFF;
        switch (x) {
        case 0: text.push_back('\x01'); text.push_back('\x01'); break;
        case 1: text.push_back('\x01'); text.push_back('\x02'); break;
        case kQuote: text.push_back('\x01'); text.push_back('\x03'); break;
        default: text.push_back(char(x)); break;
        }
    }
    return text;
}

bool DecodeBlobText(std::string_view text, std::vector<uint8_t>& out)
{
    out.clear();
    size_t end = text.find('\0');
    if (end != std::string_view::npos) text = text.substr(0, end);
    if (text.empty()) return false;
    if (text == "x") return true;

    const unsigned offset = uint8_t(text[0]);
    out.reserve(text.size() - 1);
    for (size_t i = 1; i < text.size(); ++i) {
        unsigned x = uint8_t(text[i]);
        if (x == 1) {
            // An escape cut off at the end fails, and the output is emptied so no partial data
            // remains.
            if (++i >= text.size()) { out.clear(); return false; }
            switch (uint8_t(text[i])) {
            case 1: x = 0; break;
            case 2: x = 1; break;
            case 3: x = kQuote; break;
            default: out.clear(); return false;
            }
        }
        out.push_back(uint8_t((x + offset) & 0xFF));
    }
    return true;
}
