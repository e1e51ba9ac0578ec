#include "trainer/logic/ColumnFit.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

namespace {

int Total(const std::vector<int>& widths) {
  return std::accumulate(widths.begin(), widths.end(), 0);
}

// The largest cap on the widest columns at which the table fits: each column keeps its width
// up to the cap, and its heading's two-line width where the headings fit on two lines.
void CapWidestColumns(std::vector<int>& widths, const std::vector<int>& twoLines, int room) {
  const std::vector<int> wide = widths;
  const size_t n = widths.size();
  const bool headingsFit = Total(twoLines) <= room;
  auto cap = [&](int most) {
    for (size_t i = 0; i < n; ++i)
      widths[i] = std::min(wide[i], headingsFit ? std::max(twoLines[i], most) : most);
    return Total(widths);
  };
  int low = 0;
  int high = *std::max_element(wide.begin(), wide.end());
  while (low < high) {
    const int middle = (low + high + 1) / 2;
    if (cap(middle) <= room)
      low = middle;
    else
      high = middle - 1;
  }
  cap(low);
}

}  // namespace

TColumnFit FitColumnWidths(const std::vector<TColumnNeeds>& columns, int room) {
  const size_t n = columns.size();
  TColumnFit fit;
  if (n == 0) return fit;
  std::vector<int>& widths = fit.Widths;
  widths.resize(n);
  for (size_t i = 0; i < n; ++i) widths[i] = std::max(columns[i].OneLine, columns[i].Cells);
  if (Total(widths) > room) {
    // Every heading that can on two lines; then back on one line those it costs least to,
    // while the room lasts.
    const std::vector<int> whole = widths;
    std::vector<int> twoLines(n);
    for (size_t i = 0; i < n; ++i) {
      twoLines[i] = std::min(columns[i].OneLine, columns[i].TwoLines);
      widths[i] = std::max(twoLines[i], columns[i].Cells);
    }
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return whole[a] - widths[a] < whole[b] - widths[b];
    });
    for (size_t i : order)
      if (Total(widths) + whole[i] - widths[i] <= room) widths[i] = whole[i];
    if (Total(widths) > room) CapWidestColumns(widths, twoLines, room);
  }
  widths.back() += std::max(0, room - Total(widths));
  fit.Broken.resize(n);
  for (size_t i = 0; i < n; ++i) fit.Broken[i] = widths[i] < columns[i].OneLine;
  return fit;
}
