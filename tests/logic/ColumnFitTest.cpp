// The results table's column widths in the room of its frame: one row per situation the
// table meets, with the widths and the broken headings worked out by hand.
#include <gtest/gtest.h>

#include <vector>

#include "trainer/logic/ColumnFit.h"

namespace {

struct TRow {
  const char* Name;
  std::vector<TColumnNeeds> Columns;  // {one line, two lines, cells}
  int Room;
  std::vector<int> Widths;
  std::vector<bool> Broken;
};

const bool o = false;  // the heading on one line
const bool X = true;   // broken

const TRow kRows[] = {
    {"room for everything: the last column takes what is left",
     {{30, 30, 20}, {50, 40, 60}},
     200,
     {30, 170},
     {o, o}},
    {"exactly the room: nothing broken, nothing added",
     {{30, 30, 20}, {50, 40, 60}},
     90,
     {30, 60},
     {o, o}},
    {"a single column fills the room", {{40, 30, 20}}, 300, {300}, {o}},
    // Short by 30: breaking the first heading gains 40, each of the others 15. The first
    // alone breaks; the two smaller gains together would not make the room.
    {"as few headings broken as the room needs, the one that gains most",
     {{100, 60, 10}, {60, 45, 10}, {80, 65, 10}},
     210,
     {60, 60, 90},
     {X, o, o}},
    // The first column's cells are wider than its heading: breaking it gains nothing.
    {"a heading narrower than its cells is never broken",
     {{40, 25, 70}, {90, 50, 10}},
     130,
     {70, 60},
     {o, X}},
    // Number, answer, picture and verdict: the answer and the picture columns give up width
    // alike (105 each); the number and the verdict keep theirs.
    {"too wide with every heading broken: the widest columns give up width alike",
     {{20, 20, 15}, {60, 40, 300}, {60, 40, 250}, {70, 70, 50}},
     300,
     {20, 105, 105, 70},
     {o, o, o, o}},
    {"the pixel the cap leaves over goes to the last column",
     {{20, 20, 15}, {60, 40, 300}, {60, 40, 250}, {70, 70, 50}},
     301,
     {20, 105, 105, 71},
     {o, o, o, o}},
    // The answer column stops at its heading's two lines (120); the picture column alone
    // gives up the rest.
    {"a capped column keeps its heading's two lines",
     {{20, 20, 15}, {150, 120, 300}, {60, 40, 250}, {70, 70, 50}},
     300,
     {20, 120, 90, 70},
     {o, X, o, o}},
    {"even two lines of heading do not fit: every column capped alike, headings cut",
     {{50, 30, 10}, {50, 30, 10}, {50, 30, 10}},
     60,
     {20, 20, 20},
     {X, X, X}},
    {"no room at all (a frame not laid out yet)", {{50, 30, 10}, {40, 40, 5}}, 0, {0, 0}, {X, X}},
    // The first heading has no blank: its two lines are as wide as its one.
    {"a heading without a blank stays whole, the other one breaks",
     {{70, 70, 10}, {80, 40, 10}},
     130,
     {70, 60},
     {o, X}},
    {"no columns", {}, 500, {}, {}},
};

TEST(ColumnFit, WidthsAndBrokenHeadingsInTheRoom) {
  for (const TRow& row : kRows) {
    SCOPED_TRACE(row.Name);
    const TColumnFit fit = FitColumnWidths(row.Columns, row.Room);
    EXPECT_EQ(fit.Widths, row.Widths);
    EXPECT_EQ(fit.Broken, row.Broken);
  }
}

}  // namespace
