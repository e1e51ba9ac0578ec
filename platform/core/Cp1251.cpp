/*
 * Converts between cp1251 bytes and UTF-8 by way of code points. A byte maps to a code point by
 * range checks and a 64-entry table, and maps back through the same ranges and a linear search of
 * that table. UTF-8 is encoded and decoded by hand, and broken or unmappable input becomes '?'.
 * The helpers above that count and cut UTF-8 by lead bytes. StoredText runs a text through a round
 * trip so that two texts can be compared as a fixed field would keep them.
 */
#include "platform/core/Cp1251.h"

#include <array>
#include <cstdint>

namespace {

// Code points of the bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr std::array<char32_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

char32_t ToCodePoint(unsigned char b) {
  if (b < 0x80) return b;
  // For example, 0xC5 gives 0x0410 + 5 = 0x0415.
  if (b >= 0xC0) return 0x0410 + (b - 0xC0);
  return kHigh[b - 0x80];
}

int FromCodePoint(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  if (c >= 0x0410 && c <= 0x044F) return static_cast<int>(0xC0 + (c - 0x0410));
  for (std::size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] == c && c != 0xFFFD) return static_cast<int>(0x80 + i);
  return -1;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one UTF-8 sequence at text[i]; returns its length, or 0 when it is broken.
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& c) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  std::size_t len;
  if (b0 < 0x80) {
    c = b0;
    return 1;
  }
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    c = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    c = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    c = b0 & 0x07;
  } else
    return 0;
  if (i + len > text.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  return len;
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view bytes) {
  // Sized exactly: a short field stays within the string's own storage, with no allocation.
  std::size_t size = 0;
  for (unsigned char b : bytes) {
    const char32_t c = ToCodePoint(b);
    // Every code point ToCodePoint returns is below 0x10000, so three UTF-8 bytes is the most one
    // byte takes.
    size += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
  }
  std::string out;
  out.reserve(size);
  for (unsigned char b : bytes) AppendUtf8(out, ToCodePoint(b));
  return out;
}

void AppendUtf8AsCp1251(std::string& out, std::string_view text) {
  // Never longer than the UTF-8 text: write into room made at once, then cut to size.
  const std::size_t start = out.size();
  // Each decoded sequence yields exactly one byte, never more than its own length, so p never runs
  // past the room made here.
  out.resize(start + text.size());
  char* p = out.data() + start;
  for (std::size_t i = 0; i < text.size();) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
      *p++ = static_cast<char>(b0);
      ++i;
      continue;
    }
    char32_t c = 0;
    const std::size_t len = DecodeUtf8(text, i, c);
    if (len == 0) {
      *p++ = '?';
      ++i;
      continue;
    }
    const int b = FromCodePoint(c);
    *p++ = b < 0 ? '?' : static_cast<char>(b);
    i += len;
  }
  out.resize(static_cast<std::size_t>(p - out.data()));
}

std::string Utf8ToCp1251(std::string_view text) {
  std::string out;
  AppendUtf8AsCp1251(out, text);
  return out;
}

std::size_t Utf8Length(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char b : text)
    if ((b & 0xC0) != 0x80) ++n;
  return n;
}

std::string Utf8Left(std::string_view text, std::size_t n) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      // The cut falls just before the lead byte of character n + 1, so a multi-byte character is
      // never split. With n = 0 and a non-empty text the result is empty.
      if (count == n) return std::string(text.substr(0, i));
      ++count;
    }
  }
  return std::string(text);
}

std::string StoredText(std::string_view text, std::size_t capacity) {
  // The text is converted there and back first, so the cut counts characters as the field holds
  // them, with every '?' already in place.
  return Utf8Left(Cp1251ToUtf8(Utf8ToCp1251(text)), capacity);
}

bool SameWhenStored(std::string_view typed, std::string_view stored, std::size_t capacity) {
  // Texts that differ only past the capacity, or only in characters that both become '?', compare
  // equal.
  return StoredText(typed, capacity) == StoredText(stored, capacity);
}
