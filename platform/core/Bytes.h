#pragma once
// Fixed binary records, field by field at their offsets: little-endian integers, one-byte
// flags and length-prefixed cp1251 texts ("short strings": a length byte, then room for
// `capacity` characters).
#include <cstdint>
#include <string>
#include <string_view>

int32_t GetInt32LE(const uint8_t* p);
void PutInt32LE(uint8_t* p, int32_t value);

// Any non-zero byte is true; true is written as 1.
bool GetFlag(const uint8_t* p);
void PutFlag(uint8_t* p, bool value);

// Reads a text field of `capacity` characters at p (capacity + 1 bytes) as UTF-8. A length
// byte above the capacity is taken as the capacity; bytes after the length are ignored.
std::string GetShortString(const uint8_t* p, int capacity);

// Writes a UTF-8 text as a field of `capacity` characters: converted to cp1251, cut to its
// first `capacity` characters. Bytes after the used length are left as they are.
void PutShortString(uint8_t* p, int capacity, std::string_view text);
