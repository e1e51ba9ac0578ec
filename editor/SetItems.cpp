#include "editor/SetItems.h"

#include <algorithm>

#include "platform/core/Cp1251.h"

TAddResult TSetItems::Add(const TRecord& item) {
  if (target_ == count_) return TAddResult::Full;
  if (item.DoublePicture.empty() || item.StimulusPicture.empty() || item.VariantsText.empty())
    return TAddResult::Missing;
  // The target never exceeds 30, so a free slot exists here.
  items_[++count_] = item;
  return TAddResult::Added;
}

bool TSetItems::Change(int row, const TRecord& item) {
  if (row < 1 || row > count_) return false;
  items_[row] = item;
  return true;
}

bool TSetItems::Delete(int row) {
  if (row < 1 || row > count_) return false;
  for (int k = row; k < count_; ++k) items_[k] = items_[k + 1];
  --count_;
  return true;
}

void TSetItems::SetTarget(int target) {
  target_ = target;
  if (target_ < count_) count_ = std::max(target_, 0);
}

int TSetItems::FillPercent() const {
  if (target_ <= 0) return 0;
  // Exact integer arithmetic: no quotient of these small numbers lies close enough to a
  // half for floating point to decide differently.
  const int scaled = count_ * 100;
  int whole = scaled / target_;
  const int rest = scaled % target_;
  if (2 * rest > target_ || (2 * rest == target_ && whole % 2 == 1)) ++whole;
  return whole;
}

std::vector<std::string> TSetItems::FileLines() const {
  std::vector<std::string> lines;
  lines.push_back(kSetCaption + std::to_string(target_));
  for (int k = 1; k <= count_; ++k) {
    const TRecord& item = items_[k];
    lines.push_back(item.DoublePicture + ", " + item.StimulusPicture + ": " + item.VariantsText);
  }
  return lines;
}

std::string TSetItems::FileBytes() const {
  std::string bytes;
  for (const std::string& line : FileLines()) {
    bytes += Utf8ToCp1251(line);
    bytes += "\r\n";
  }
  return bytes;
}

void TSetItems::Load(const std::vector<std::string>& itemLines) {
  count_ = 0;
  for (const std::string& line : itemLines) {
    if (count_ == kMaxSetItems) break;
    TRecord item;
    ParseItemLine(line, item);
    items_[++count_] = item;
  }
  target_ = std::clamp(count_, kMinTarget, kMaxTarget);
}

void ParseItemLine(const std::string& line, TRecord& item) {
  item = TRecord{};
  auto isSeparator = [](char c) { return c == ',' || c == ':' || c == ';'; };
  auto skipBlanks = [&](std::size_t pos) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    return pos;
  };
  // Separators are ASCII, so scanning the UTF-8 bytes finds them exactly; the line's first
  // character (one to four bytes) is never one.
  std::size_t start = 0;
  if (!line.empty()) {
    const auto lead = static_cast<unsigned char>(line[0]);
    start = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    start = std::min(start, line.size());
  }
  const std::size_t first =
      std::find_if(line.begin() + start, line.end(), isSeparator) - line.begin();
  if (first == line.size()) return;
  item.DoublePicture = line.substr(0, first);
  const std::size_t secondStart = skipBlanks(first + 1);
  const std::size_t second =
      std::find_if(line.begin() + secondStart, line.end(), isSeparator) - line.begin();
  if (second == line.size()) return;
  item.StimulusPicture = line.substr(secondStart, second - secondStart);
  item.VariantsText = line.substr(skipBlanks(second + 1));
}

std::vector<std::string> SplitFileLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = bytes.size();
    lines.push_back(Cp1251ToUtf8(bytes.substr(pos, end - pos)));
    if (end == bytes.size()) break;
    pos = end + 1;
    if (bytes[end] == '\r' && pos < bytes.size() && bytes[pos] == '\n') ++pos;
  }
  return lines;
}
