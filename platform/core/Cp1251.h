#pragma once
// Windows code page 1251 at the boundary of every file the system reads or writes.
// Inside the programs text is UTF-8; one cp1251 byte is one character.
#include <cstddef>
#include <string>
#include <string_view>

// cp1251 bytes to UTF-8. Every byte has a meaning (0x98, unassigned, becomes U+FFFD).
std::string Cp1251ToUtf8(std::string_view bytes);

// UTF-8 to cp1251. A character that cp1251 cannot hold, and a broken UTF-8 sequence,
// becomes "?".
std::string Utf8ToCp1251(std::string_view text);
// The same, appended to `out`.
void AppendUtf8AsCp1251(std::string& out, std::string_view text);

// The number of characters (code points) of a UTF-8 text.
std::size_t Utf8Length(std::string_view text);

// The first n characters of a UTF-8 text.
std::string Utf8Left(std::string_view text, std::size_t n);

// The text that a field of `capacity` characters gives back after `text` was stored in it:
// every character cp1251 cannot hold is "?", and only the first `capacity` characters stay.
std::string StoredText(std::string_view text, std::size_t capacity);

// Whether a typed text stands for a stored one: both compared as a field of `capacity`
// characters holds them, so what the person typed when the text was stored matches again.
bool SameWhenStored(std::string_view typed, std::string_view stored, std::size_t capacity);
