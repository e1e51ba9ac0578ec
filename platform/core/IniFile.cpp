#include "platform/core/IniFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/Cp1251.h"
#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "platform/core/InstanceLock.h"

// The file is small and read at every call, so what another program (or a person with an
// editor) changed in between is always seen; nothing is cached between calls.
// Everything below works on the cp1251 bytes of the file; names and values are converted
// at the edges.

namespace {

constexpr std::size_t kMaxValue = kIniValueCapacity;

// Lower case of one cp1251 letter: Latin, the Russian alphabet and the other Cyrillic letters.
unsigned char LowerCp1251(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  if (c >= 0xC0 && c <= 0xDF) return static_cast<unsigned char>(c + 32);
  switch (c) {
    case 0x80: return 0x90;  // Ђ
    case 0x81: return 0x83;  // Ѓ
    case 0x8A: return 0x9A;  // Љ
    case 0x8C: return 0x9C;  // Њ
    case 0x8D: return 0x9D;  // Ќ
    case 0x8E: return 0x9E;  // Ћ
    case 0x8F: return 0x9F;  // Џ
    case 0xA1: return 0xA2;  // Ў
    case 0xA3: return 0xBC;  // Ј
    case 0xA5: return 0xB4;  // Ґ
    case 0xA8: return 0xB8;  // Ё
    case 0xAA: return 0xBA;  // Є
    case 0xAF: return 0xBF;  // Ї
    case 0xB2: return 0xB3;  // І
    case 0xBD: return 0xBE;  // Ѕ
    default: return c;
  }
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (LowerCp1251(static_cast<unsigned char>(a[i])) !=
        LowerCp1251(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// "[name]" gives the name (trimmed); any other line gives nothing.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(1, close - 1));
}

// "key=value" gives the key (trimmed); a line without "=" gives nothing.
std::optional<std::string_view> KeyName(std::string_view line) {
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return Trim(line.substr(0, eq));
}

struct TLines {
  std::vector<std::string> Lines;
  bool EndsWithNewline = true;
};

TLines Parse(const std::string& bytes) {
  TLines t;
  t.Lines = SplitLines(bytes);
  t.EndsWithNewline = bytes.empty() || bytes.back() == '\n';
  return t;
}

// Where a section's lines are: [Header, End) with End the next section's header (or the end).
struct TSpan {
  std::size_t Header = 0;
  std::size_t End = 0;
};

std::optional<TSpan> FindSection(const std::vector<std::string>& lines, std::string_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto name = SectionName(lines[i]);
    if (!name || !SameName(*name, section)) continue;
    TSpan span{i, i + 1};
    while (span.End < lines.size() && !SectionName(lines[span.End])) ++span.End;
    return span;
  }
  return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<std::string>& lines, TSpan span,
                                   std::string_view key) {
  for (std::size_t i = span.Header + 1; i < span.End; ++i) {
    auto name = KeyName(lines[i]);
    if (name && !SectionName(lines[i]) && SameName(*name, key)) return i;
  }
  return std::nullopt;
}

// Digits of a number in the given base; false on an empty text, a stray character or a
// value beyond 32 bits.
bool ParseDigits(std::string_view s, int base, std::uint64_t& out) {
  if (s.empty()) return false;
  std::uint64_t v = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return false;
    v = v * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
    if (v > 0xFFFFFFFFull) return false;
  }
  out = v;
  return true;
}

// Decimal with an optional sign, or hexadecimal after "$", "0x" or "0X" (up to 32 bits,
// so "$FFFFFFFF" is -1).
std::optional<int> ParseInteger(std::string_view s) {
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  std::uint64_t v = 0;
  std::int64_t value;
  if (!s.empty() && s.front() == '$') {
    if (!ParseDigits(s.substr(1), 16, v)) return std::nullopt;
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  } else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    if (!ParseDigits(s.substr(2), 16, v)) return std::nullopt;
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
  } else {
    if (!ParseDigits(s, 10, v)) return std::nullopt;
    value = static_cast<std::int64_t>(v);
    if (value > static_cast<std::int64_t>(INT_MAX) + (negative ? 1 : 0)) return std::nullopt;
  }
  if (negative) value = -value;
  return static_cast<int>(static_cast<std::int32_t>(value));
}

}  // namespace

TIniFile::TIniFile(std::string path) : path_(std::move(path)) {}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& def) const {
  std::string bytes;
  try {
    bytes = ReadWholeFile(path_);
  } catch (const EError&) {
    return def;  // a missing or unreadable file reads as empty
  }
  const TLines t = Parse(bytes);
  const auto span = FindSection(t.Lines, Utf8ToCp1251(section));
  if (!span) return def;
  const auto at = FindKey(t.Lines, *span, Utf8ToCp1251(key));
  if (!at) return def;
  const std::string& line = t.Lines[*at];
  std::string_view value = Trim(std::string_view(line).substr(line.find('=') + 1));
  if (value.size() > kMaxValue) value = value.substr(0, kMaxValue);
  return Cp1251ToUtf8(value);
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int def) const {
  const std::string text = ReadString(section, key, "");
  const auto v = ParseInteger(text);
  return v ? *v : def;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  return ReadInteger(section, key, def ? 1 : 0) != 0;
}

namespace {

// One key put into the lines: in place when the section has it, else after the section's
// last line that is not blank, and a new section at the end. Names and value in cp1251.
void Put(TLines& t, const std::string& section, const std::string& key, std::string value) {
  // A line break inside the value would split it into lines of its own.
  for (char& c : value)
    if (c == '\r' || c == '\n') c = ' ';
  const std::string line = key + "=" + value;
  if (const auto span = FindSection(t.Lines, section)) {
    if (const auto at = FindKey(t.Lines, *span, key)) {
      t.Lines[*at] = line;
    } else {
      // After the section's last line that is not blank, so that blank lines separating it
      // from the next section stay where they are.
      std::size_t pos = span->End;
      while (pos > span->Header + 1 && Trim(t.Lines[pos - 1]).empty()) --pos;
      t.Lines.insert(t.Lines.begin() + static_cast<std::ptrdiff_t>(pos), line);
      if (pos == t.Lines.size() - 1) t.EndsWithNewline = true;
    }
  } else {
    t.Lines.push_back("[" + section + "]");
    t.Lines.push_back(line);
    t.EndsWithNewline = true;
  }
}

}  // namespace

void TIniFile::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  WriteValues({{section, key, value}});
}

void TIniFile::WriteValues(const std::vector<TIniValue>& values) {
  const std::string refused = "Unable to write to " + path_;
  if (folderLock_) {
    const std::size_t slash = path_.rfind('/');
    const std::string replaced = folderLock_->ReplacedText(
        slash == std::string::npos ? std::string("./") : path_.substr(0, slash + 1));
    if (!replaced.empty())
      throw EInOutError(replaced + "\nНастройки не записаны в файл " + path_ + ".");
  }
  std::string bytes;
  struct stat st {};
  if (::stat(path_.c_str(), &st) == 0) {
    // A file this user may not write is refused even where the folder would let it be
    // replaced: the system says so, whatever the mode bits.
    if (!MayWriteFile(path_)) throw EInOutError(refused);
    try {
      bytes = ReadWholeFile(path_);
    } catch (const EError&) {
      // Writing without the old contents would lose every other setting.
      throw EInOutError(refused);
    }
  } else if (errno != ENOENT) {
    throw EInOutError(refused);
  }

  TLines t = Parse(bytes);
  for (const TIniValue& v : values)
    Put(t, Utf8ToCp1251(v.Section), Utf8ToCp1251(v.Key), Utf8ToCp1251(v.Value));

  std::string out;
  for (std::size_t i = 0; i < t.Lines.size(); ++i) {
    out += t.Lines[i];
    if (i + 1 < t.Lines.size() || t.EndsWithNewline) out += "\r\n";
  }
  try {
    WriteFileAtomic(path_, out);
  } catch (const EError&) {
    throw EInOutError(refused);
  }
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}
