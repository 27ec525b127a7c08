// The byte-to-text coder of the database wrapper. Every blob that the program stores in either of
// its databases goes in as a text made by EncodeBlobText and quoted with "%Q": the text holds no
// zero byte and no single quote (it may hold bytes of 0x80 and above, so it is not UTF-8).
//
// The form: an offset byte e, then each input byte b as x = (b - e) mod 256, where x = 0, 1 and
// 39 are written as the pairs 1 1, 1 2 and 1 3. e is chosen so that as few bytes as possible need
// a pair. The empty blob is the text "x". Existing databases depend on this exact form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Room the coder needs for n input bytes: 3 + 257 * n / 254, in 64 bits.
uint64_t BlobTextCapacity(uint64_t n);

std::string EncodeBlobText(const uint8_t* data, size_t length);
inline std::string EncodeBlobText(const std::vector<uint8_t>& data)
{
    return EncodeBlobText(data.data(), data.size());
}

// Decodes up to the first zero byte of the text (or its end). False on a coding failure (an empty
// text, or a 1 followed by anything but 1, 2 or 3); out is then left empty.
bool DecodeBlobText(std::string_view text, std::vector<uint8_t>& out);
