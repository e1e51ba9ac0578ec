#include "trainer/data/WordVL.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/core/Cp1251.h"
#include "trainer/data/VarVL.h"

// The rules are defined on cp1251 letters, so the work is done on cp1251 bytes; the UTF-8
// entry points convert at their edges.

namespace {

constexpr unsigned char kSoftSign = 0xFC;  // ь

void MapChars(std::string& text) {
  for (char& ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '-' || c == '_')
      ch = ' ';
    else if (c == 0xA8 || c == 0xB8)  // Ё, ё
      ch = static_cast<char>(0xE5);   // е
    else if (c >= 0xC0 && c <= 0xDF)  // А..Я
      ch = static_cast<char>(c + 0x20);
  }
}

void CollapseSpaces(std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
  if (out.size() >= 2) {
    // Both ends judged on the collapsed text.
    const bool front = out.front() == ' ';
    const bool back = out.back() == ' ';
    if (back) out.pop_back();
    if (front) out.erase(0, 1);
  }
  text = std::move(out);
}

std::string Word(const std::string& text, int mode) {
  const size_t last = text.rfind(' ');
  if (last == std::string::npos) return text;
  if (mode != 1) return text.substr(last + 1);
  const size_t before = last == 0 ? std::string::npos : text.rfind(' ', last - 1);
  const size_t start = before == std::string::npos ? 0 : before + 1;
  return text.substr(start, last - start);
}

bool EndsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Endings and letters as cp1251 bytes: ие ии ые ая яя ое; а е и о у ы ь э ю я.
constexpr std::string_view kAdjectiveEndings[] = {"\xE8\xE5", "\xE8\xE8", "\xFB\xE5",
                                                  "\xE0\xFF", "\xFF\xFF", "\xEE\xE5"};
constexpr std::string_view kNumberLetters = "\xE0\xE5\xE8\xEE\xF3\xFB\xFC\xFD\xFE\xFF";
constexpr std::string_view kEchk = "\xE5\xF7\xEA";  // ечк
constexpr std::string_view kOchk = "\xEE\xF7\xEA";  // очк
constexpr std::string_view kErk = "\xE5\xF0\xEA";   // ерк
constexpr std::string_view kK = "\xEA";             // к
constexpr std::string_view kR = "\xF0";             // р

std::string Normalize(const std::string& source, bool endRule, bool suffixRule, bool nounOnly) {
  std::string text = source;
  MapChars(text);
  CollapseSpaces(text);

  std::string adjective;
  if (!nounOnly && text.find(' ') != std::string::npos) {
    adjective = Word(text, 1);
    for (std::string_view ending : kAdjectiveEndings)
      if (EndsWith(adjective, ending)) {
        adjective.resize(adjective.size() - 2);
        break;
      }
    adjective += ' ';
  }

  std::string noun = Word(text, 2);
  if (endRule && !noun.empty() && kNumberLetters.find(noun.back()) != std::string_view::npos)
    noun.pop_back();
  if (suffixRule && noun.size() > 4) {
    if (EndsWith(noun, kEchk) || EndsWith(noun, kOchk))
      noun.replace(noun.size() - 3, 3, kK);
    else if (EndsWith(noun, kErk))
      noun.replace(noun.size() - 3, 3, kR);
    if (noun.size() >= 2 && static_cast<unsigned char>(noun[noun.size() - 2]) == kSoftSign)
      noun.erase(noun.size() - 2, 1);
  }
  return adjective + noun;
}

TCompareSettingsSource& SettingsSource() {
  static TCompareSettingsSource source;
  return source;
}

}  // namespace

void NormalizeChars(std::string& text) {
  std::string bytes = Utf8ToCp1251(text);
  MapChars(bytes);
  text = Cp1251ToUtf8(bytes);
}

void NormalizeSpaces(std::string& text) {
  // Blanks are the same byte in UTF-8 and cp1251, and a text with a blank at one end is two
  // characters long exactly when it is two bytes long, so UTF-8 can be worked on directly.
  CollapseSpaces(text);
}

std::string ExtractWord(const std::string& text, int mode) { return Word(text, mode); }

std::string NormalizeAnswer(const std::string& text, bool endRule, bool suffixRule, bool nounOnly) {
  return Cp1251ToUtf8(Normalize(Utf8ToCp1251(text), endRule, suffixRule, nounOnly));
}

void SetCompareSettingsSource(TCompareSettingsSource source) {
  SettingsSource() = std::move(source);
}

TCompareSettings CurrentCompareSettings() {
  const TCompareSettingsSource& source = SettingsSource();
  return source ? source() : TCompareSettings{};
}

bool IsAnswerCorrect(const std::vector<TRecordN>& items, const std::string& answer,
                     int32_t itemNo) {
  if (answer.empty()) return false;
  const TCompareSettings s = CurrentCompareSettings();
  if (s.RFul) return IsAnswerCorrectEx(items, answer, itemNo, false, false, false);
  return IsAnswerCorrectEx(items, answer, itemNo, s.ChEnd, s.ChSuff, s.ChPril);
}

bool IsAnswerCorrectEx(const std::vector<TRecordN>& items, const std::string& answer,
                       int32_t itemNo, bool endRule, bool suffixRule, bool nounOnly) {
  if (answer.empty()) return false;
  if (itemNo < 1 || static_cast<size_t>(itemNo) > items.size()) return false;
  const TRecordN& item = items[static_cast<size_t>(itemNo) - 1];
  const std::string wanted = Normalize(Utf8ToCp1251(answer), endRule, suffixRule, nounOnly);
  const int32_t count = std::min<int32_t>(item.VariantCount, 30);
  for (int32_t v = 1; v <= count; ++v)
    if (Normalize(Utf8ToCp1251(item.Variants[v]), endRule, suffixRule, nounOnly) == wanted)
      return true;
  return false;
}
