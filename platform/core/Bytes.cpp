/*
 * Reads and writes the fields of fixed binary records through raw pointers, and passes texts
 * through the cp1251 conversion so callers only see UTF-8. The caller must supply enough bytes:
 * four for an integer, one for a flag, capacity + 1 for a text.
 */
#include "platform/core/Bytes.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Cp1251.h"

int32_t GetInt32LE(const uint8_t* p) {
  // Bytes are taken low first, so {0x01, 0x00, 0x00, 0x80} gives 0x80000001, which the cast reads
  // as a negative number.
  const uint32_t v =
      uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
  return static_cast<int32_t>(v);
}

void PutInt32LE(uint8_t* p, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

bool GetFlag(const uint8_t* p) { return *p != 0; }

void PutFlag(uint8_t* p, bool value) { *p = value ? 1 : 0; }

std::string GetShortString(const uint8_t* p, int capacity) {
  const int len = std::min<int>(p[0], capacity);
  return Cp1251ToUtf8(std::string_view(reinterpret_cast<const char*>(p + 1), len));
}

void PutShortString(uint8_t* p, int capacity, std::string_view text) {
  std::string bytes = Utf8ToCp1251(text);
  // After conversion one byte is one character, so cutting bytes cuts characters.
  if (bytes.size() > static_cast<std::size_t>(capacity)) bytes.resize(capacity);
  p[0] = static_cast<uint8_t>(bytes.size());
  std::memcpy(p + 1, bytes.data(), bytes.size());
}
