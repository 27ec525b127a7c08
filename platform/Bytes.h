// Little-endian fields of stored records, written and read byte by byte, and the byte helpers
// the stored forms share.
#pragma once

#include <cstddef>
#include <cstdint>

inline void PutLE16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

inline uint16_t GetLE16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

inline void PutLE32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

inline uint32_t GetLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline int32_t GetLE32Signed(const uint8_t* p) { return int32_t(GetLE32(p)); }

// XORs every byte with one mask byte (the stored records' masking, which is its own inverse).
inline void XorBytes(uint8_t* p, size_t n, uint8_t mask)
{
    for (size_t i = 0; i < n; ++i) p[i] ^= mask;
}

// The value of one hexadecimal digit (either case), or -1.
inline int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
