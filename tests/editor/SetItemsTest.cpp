// The set editor's items, target and fill percentage, and its answer-file lines, without
// any window.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

#include "editor/SetItems.h"
#include "platform/core/Cp1251.h"

namespace {

// Item k has pictures "2k-1.jpg" and "2k.jpg" and variant "словоk", so Rec(3) is {"5.jpg",
// "6.jpg", "слово3"}, and items with different k never match.
TRecord Rec(int k) {
  return {std::to_string(2 * k - 1) + ".jpg", std::to_string(2 * k) + ".jpg",
          "слово" + std::to_string(k)};
}

// The target is set before adding because Add refuses a full set. Each Add is checked for Added,
// so asking for more items than the target fails here.
TSetItems WithItems(int count, int target) {
  TSetItems set;
  set.SetTarget(target);
  for (int k = 1; k <= count; ++k) EXPECT_EQ(set.Add(Rec(k)), TAddResult::Added);
  return set;
}

// Items are addressed from 1 to Count(). Only the variant texts are collected, which is enough to
// compare order after edits.
std::vector<std::string> Variants(const TSetItems& set) {
  std::vector<std::string> out;
  for (int k = 1; k <= set.Count(); ++k) out.push_back(set.Item(k).VariantsText);
  return out;
}

}  // namespace

// The percent is count * 100 / target rounded to nearest with exact halves to even: 1 of 8 is
// 12.5, giving 12; 3 of 8 is 37.5, giving 38; 1 of 6 is 16.67, giving 17.
TEST(FillPercent, RoundsExactHalvesToTheEvenNeighbour) {
  struct Case {
    int count, target, percent;
  };
  for (const Case& c : std::vector<Case>{{1, 8, 12},
                                         {3, 8, 38},
                                         {5, 8, 62},
                                         {7, 8, 88},
                                         {3, 24, 12},
                                         {9, 24, 38},
                                         {7, 10, 70},
                                         {0, 10, 0},
                                         {10, 10, 100},
                                         {1, 6, 17},
                                         {2, 30, 7},
                                         {3, 5, 60}}) {
    TSetItems set = WithItems(c.count, c.target);
    EXPECT_EQ(set.FillPercent(), c.percent) << c.count << " of " << c.target;
  }
}

TEST(FillPercent, AgreesWithFloatingPointForEveryCountAndTarget) {
  // std::nearbyint follows the current rounding mode, so the reference rounds halves to even only
  // under FE_TONEAREST.
  ASSERT_EQ(std::fegetround(), FE_TONEAREST);
  for (int target = kMinTarget; target <= kMaxTarget; ++target)
    for (int count = 0; count <= target; ++count) {
      TSetItems set = WithItems(count, target);
      // For example, 5 of 8 gives exactly 62.5, which nearbyint turns into 62.
      const double exact = static_cast<double>(count) / target * 100;
      EXPECT_EQ(set.FillPercent(), static_cast<int>(std::nearbyint(exact)))
          << count << " of " << target;
    }
}

// SetTarget(0) cuts all three items, and FillPercent must still return 0 rather than divide by the
// zero target.
TEST(FillPercent, TargetZeroGivesZeroWithoutDividing) {
  TSetItems set = WithItems(3, 10);
  set.SetTarget(0);
  EXPECT_EQ(set.Count(), 0);
  EXPECT_EQ(set.FillPercent(), 0);
}

// An all-empty record would be Missing, but a full set answers Full first.
TEST(SetItemsAdd, RefusesAFullSetBeforeLookingAtTheBoxes) {
  TSetItems set = WithItems(5, 5);
  EXPECT_EQ(set.Add({"", "", ""}), TAddResult::Full);
  EXPECT_EQ(set.Add(Rec(6)), TAddResult::Full);
  EXPECT_EQ(set.Count(), 5);
}

// Any one empty text of the three gives Missing and stores nothing. A single blank counts as text
// and is stored unchanged.
TEST(SetItemsAdd, RefusesAnyEmptyTextButTakesBlanks) {
  for (const TRecord& missing :
       {TRecord{"", "2.jpg", "кот"}, TRecord{"1.jpg", "", "кот"}, TRecord{"1.jpg", "2.jpg", ""}}) {
    TSetItems set;
    EXPECT_EQ(set.Add(missing), TAddResult::Missing);
    EXPECT_EQ(set.Count(), 0);
  }
  TSetItems set;
  EXPECT_EQ(set.Add({" ", " ", " "}), TAddResult::Added);
  EXPECT_EQ(set.Item(1), (TRecord{" ", " ", " "}));
}

// Target 30 is the largest used here. One picture in both places is accepted.
TEST(SetItemsAdd, AcceptsOnePictureTwiceAndAThirtiethItem) {
  TSetItems set = WithItems(29, 30);
  EXPECT_EQ(set.Add({"a.jpg", "a.jpg", "кот"}), TAddResult::Added);
  EXPECT_EQ(set.Count(), 30);
  EXPECT_EQ(set.Item(30), (TRecord{"a.jpg", "a.jpg", "кот"}));
  EXPECT_EQ(set.Add(Rec(31)), TAddResult::Full);
}

// Removing row 2 of four shifts rows 3 and 4 up, so fill becomes 3 of 10, which is 30. Row 3 is
// then the last item.
TEST(SetItemsEdit, DeleteMovesTheLaterItemsUp) {
  TSetItems set = WithItems(4, 10);
  EXPECT_TRUE(set.Delete(2));
  EXPECT_EQ(Variants(set), (std::vector<std::string>{"слово1", "слово3", "слово4"}));
  EXPECT_EQ(set.FillPercent(), 30);
  EXPECT_TRUE(set.Delete(3));
  EXPECT_EQ(Variants(set), (std::vector<std::string>{"слово1", "слово3"}));
}

TEST(SetItemsEdit, RowsWithoutAnItemChangeNothing) {
  // Row 0, a negative row and rows past Count() (5, and 12 beyond the target) return false and
  // leave the items as built.
  for (int row : {0, 5, 12, -1}) {
    TSetItems set = WithItems(4, 10);
    EXPECT_FALSE(set.Delete(row)) << row;
    EXPECT_FALSE(set.Change(row, Rec(9))) << row;
    EXPECT_EQ(Variants(set), Variants(WithItems(4, 10))) << row;
  }
}

// Unlike Add, Change keeps an all-empty record, replacing item 2 while the count stays 3.
TEST(SetItemsEdit, ChangeStoresEmptyTextsToo) {
  TSetItems set = WithItems(3, 10);
  EXPECT_TRUE(set.Change(2, {"", "", ""}));
  EXPECT_EQ(set.Item(2), TRecord{});
  EXPECT_EQ(set.Count(), 3);
}

// Lowering to 6 drops items 7 and 8 (6 of 6 is 100). Raising to 10 keeps six items (60), and the
// next Add lands in row 7.
TEST(SetItemsTarget, LoweringCutsItemsAndRaisingDoesNotBringThemBack) {
  TSetItems set = WithItems(8, 10);
  set.SetTarget(6);
  EXPECT_EQ(set.Count(), 6);
  EXPECT_EQ(set.FillPercent(), 100);
  set.SetTarget(10);
  EXPECT_EQ(set.Count(), 6);
  EXPECT_EQ(set.FillPercent(), 60);
  EXPECT_EQ(set.Add({"n1.jpg", "n2.jpg", "новое"}), TAddResult::Added);
  EXPECT_EQ(set.Item(7).VariantsText, "новое");
}

TEST(SetItemsFile, FiveOfFiveAreWrittenByteForByte) {
  TSetItems set;
  set.SetTarget(5);
  set.Add({"кот 1.jpg", "кот 2.jpg", "кот, кошка"});
  for (int k = 2; k <= 5; ++k) set.Add(Rec(k));
  ASSERT_TRUE(set.Complete());
  // The file is CP1251 with CRLF line ends: a caption with the item count, then one "first,
  // second: variants" line per item.
  const std::string expected = Utf8ToCp1251(
      "Картинок в наборе :5\r\n"
      "кот 1.jpg, кот 2.jpg: кот, кошка\r\n"
      "3.jpg, 4.jpg: слово2\r\n"
      "5.jpg, 6.jpg: слово3\r\n"
      "7.jpg, 8.jpg: слово4\r\n"
      "9.jpg, 10.jpg: слово5\r\n");
  EXPECT_EQ(set.FileBytes(), expected);
  // In CP1251 each of the caption's 19 characters is one byte.
  EXPECT_EQ(set.FileBytes().substr(0, 19), Utf8ToCp1251("Картинок в наборе :"));
}

TEST(SetItemsFile, LoadTakesAtMostThirtyAndTheTargetFollowsWithinItsRange) {
  struct Case {
    int lines, count, target;
  };
  // Each case gives lines, kept items and resulting target. At most 30 lines are kept (35 gives
  // 30), and fewer than 5 items set the target to 5. The earlier 9-of-10 set is replaced.
  for (const Case& c :
       std::vector<Case>{{7, 7, 7}, {3, 3, 5}, {35, 30, 30}, {0, 0, 5}, {30, 30, 30}, {5, 5, 5}}) {
    std::vector<std::string> lines;
    for (int k = 1; k <= c.lines; ++k)
      lines.push_back(Rec(k).DoublePicture + ", x.jpg: w" + std::to_string(k));
    TSetItems set = WithItems(9, 10);
    set.Load(lines);
    EXPECT_EQ(set.Count(), c.count) << c.lines;
    EXPECT_EQ(set.Target(), c.target) << c.lines;
    if (c.count > 0) {
      EXPECT_EQ(set.Item(c.count).VariantsText, "w" + std::to_string(c.count));
    }
  }
}

TEST(ParseItemLine, SplitsTheTwoPicturesAndKeepsTheRestWhole) {
  struct Case {
    std::string line, first, second, variants;
  };
  // A separator ends the first picture and the next ends the second. Leading blanks after a
  // separator are dropped, trailing ones kept, and later separators stay in the variants. A
  // separator as first character belongs to the name, and a line without separators leaves all
  // three empty.
  for (const Case& c :
       std::vector<Case>{{"1.jpg, 2.jpg: кот, кошка", "1.jpg", "2.jpg", "кот, кошка"},
                         {"1.jpg,2.jpg:кот", "1.jpg", "2.jpg", "кот"},
                         {"1.jpg;2.jpg; кот; кошка", "1.jpg", "2.jpg", "кот; кошка"},
                         {"1.jpg, 2.jpg", "1.jpg", "", ""},
                         {"1 кот.jpg, 2.jpg: кот", "1 кот.jpg", "2.jpg", "кот"},
                         {"1.jpg", "", "", ""},
                         {"", "", "", ""},
                         {"1.jpg,,кот", "1.jpg", "", "кот"},
                         {"1.jpg, 2.jpg:   ", "1.jpg", "2.jpg", ""},
                         {"1.jpg ,2.jpg :кот ", "1.jpg ", "2.jpg ", "кот "},
                         {",a.jpg, b.jpg: c", ",a.jpg", "b.jpg", "c"},
                         {"ж,з:и", "ж", "з", "и"},
                         {"1.jpg, 2.jpg: кот:кошка;киса", "1.jpg", "2.jpg", "кот:кошка;киса"}}) {
    // Starting from "old" shows the parse overwrites every field, even with empty strings.
    TRecord item{"old", "old", "old"};
    ParseItemLine(c.line, item);
    EXPECT_EQ(item, (TRecord{c.first, c.second, c.variants})) << c.line;
  }
}
