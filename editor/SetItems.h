#pragma once
// The set being edited, apart from the widgets: the items, the target count and the fill
// percentage, and the answer file's lines as the editor writes and reads them.
#include <array>
#include <string>
#include <vector>

// One item of the set being edited.
struct TRecord {
  std::string DoublePicture;    // bare file name of the first (double) picture
  std::string StimulusPicture;  // bare file name of the second (stimulus) picture
  std::string VariantsText;     // the answer words as typed, kept whole

  bool operator==(const TRecord&) const = default;
};

inline constexpr int kMaxSetItems = 30;
inline constexpr int kMinTarget = 5;
inline constexpr int kMaxTarget = 30;
inline constexpr int kStartTarget = 10;

enum class TAddResult { Added, Full, Missing };

class TSetItems {
public:
  // Slots 1 to 30; [0] is unused. Items 1..Count() are the set.
  const TRecord& Item(int k) const { return items_[k]; }
  int Count() const { return count_; }
  int Target() const { return target_; }

  // Refuses when the set already has the target count (tested first), or when a text is
  // empty; blanks count as filled.
  TAddResult Add(const TRecord& item);
  // Replaces item `row` as given, empty texts included; false on a row without an item.
  bool Change(int row, const TRecord& item);
  // Removes item `row`, the later items moving up; false on a row without an item.
  bool Delete(int row);
  void Clear() { count_ = 0; }
  // The items above a lower target drop out and do not come back when it rises again.
  void SetTarget(int target);
  // The set is ready to save when it has exactly the target count.
  bool Complete() const { return count_ == target_; }

  // Count / target * 100 to the nearest whole number, an exact half to the even neighbour;
  // 0 for a target of 0.
  int FillPercent() const;

  // The answer file's lines (UTF-8): the caption with the target, then one line per item.
  std::vector<std::string> FileLines() const;
  // The same, as the bytes written to disk: cp1251, every line ending with CR LF.
  std::string FileBytes() const;

  // Takes the item lines of an opened file (its line 1 already left out): at most 30, the
  // rest ignored. The target follows the count, held within 5..30.
  void Load(const std::vector<std::string>& itemLines);

private:
  std::array<TRecord, kMaxSetItems + 1> items_{};
  int count_ = 0;
  int target_ = kStartTarget;
};

// Splits one item line: the first picture up to the first of ",", ":" or ";" (the line's
// first character never separates), the second picture up to the next one, and the whole
// rest of the line as the variants; blanks right after a separator are passed over. Fields
// the line does not reach are empty.
void ParseItemLine(const std::string& line, TRecord& item);
