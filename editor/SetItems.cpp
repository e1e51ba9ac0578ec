/*
 * Holds the set's items in slots 1..count_ of a fixed array, limited by a target count, and turns
 * them into the answer file's lines and back. Add, Change, Delete, Clear and SetTarget edit the
 * set in place. Load replaces the whole set from item lines, each split by ParseItemLine through
 * CutItemLine in its editor mode.
 */
#include "editor/SetItems.h"

#include <algorithm>

#include "platform/core/Cp1251.h"
#include "platform/core/SetFile.h"

TAddResult TSetItems::Add(const TRecord& item) {
  // Full is tested first, so a full set answers Full even when the item's texts are empty too.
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
  // Example: with 4 items, deleting row 2 copies item 3 to slot 2 and item 4 to slot 3; slot 4
  // keeps a stale copy beyond count_.
  for (int k = row; k < count_; ++k) items_[k] = items_[k + 1];
  --count_;
  return true;
}

void TSetItems::SetTarget(int target) {
  target_ = target;
  // Example: 12 items with a new target of 10 leave 10 items. A negative target empties the set
  // but is stored as given.
  if (target_ < count_) count_ = std::max(target_, 0);
}

int TSetItems::FillPercent() const {
  if (target_ <= 0) return 0;
  // Exact integer arithmetic: no quotient of these small numbers lies close enough to a
  // half for floating point to decide differently.
  const int scaled = count_ * 100;
  int whole = scaled / target_;
  const int rest = scaled % target_;
  // Example: 1 of 8 gives 100 / 8 = 12 rest 4, an exact half with 12 even, so 12; 3 of 8 gives 37
  // rest 4, with 37 odd, so 38.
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
  // Example: 3 loaded items give a target of 5 and an incomplete set; 12 items give a target of
  // 12.
  target_ = std::clamp(count_, kMinTarget, kMaxTarget);
}

void ParseItemLine(const std::string& line, TRecord& item) {
  // A line without words gives empty variants.
  TItemLine fields = CutItemLine(line, TSetReader::Editor);
  item = TRecord{std::move(fields.DoublePicture), std::move(fields.StimulusPicture),
                 fields.Words.value_or(std::string())};
}
