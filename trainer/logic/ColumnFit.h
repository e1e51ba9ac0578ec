#pragma once
// The widths of a table's columns in the room its frame has, worked out from what each column
// needs: the arithmetic of the results table, without widgets.
#include <vector>

// What a column needs, in pixels, each with its padding: its heading on one line, its heading
// broken at a blank onto two lines (taken as OneLine where that is no narrower), and its
// widest cell.
struct TColumnNeeds {
  int OneLine = 0;
  int TwoLines = 0;
  int Cells = 0;
};

struct TColumnFit {
  std::vector<int> Widths;
  // Per column: its heading has less than its one line, so it stands on two lines (or is cut,
  // where even two lines do not fit).
  std::vector<bool> Broken;
};

// Every column as wide as its heading and cells where the room allows, what is left over
// going to the last column. Where it does not, long headings break into two lines, as few as
// need to (first those that gain the most); then the widest columns give up width alike, down
// to their headings' two-line width; only where even the headings do not fit on two lines do
// the columns go below them.
TColumnFit FitColumnWidths(const std::vector<TColumnNeeds>& columns, int room);
