#include "platform/qt/PictureFit.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Shares of a result pixel in fixed point: each result pixel's shares add up to kOne.
constexpr int kShareBits = 14;
constexpr uint32_t kOne = 1u << kShareBits;
// A row scaled across keeps 8 bits below the point; the rows are then summed down with
// shares of kShareBits bits: a result is the sum shifted right by both.
constexpr int kRowBits = 8;
constexpr int kSumBits = kRowBits + kShareBits;

// Along one side: the source pixels each result pixel covers and the share of each.
struct TCoverage {
  int Taps = 1;                 // shares kept per result pixel
  std::vector<int> First;       // first source pixel of each result pixel
  std::vector<uint32_t> Share;  // Taps per result pixel; zero where it covers no more
};

// Result pixel x covers the source from x * from / to to (x + 1) * from / to. Measured in
// 1/to of a source pixel, that is [x * from, (x + 1) * from), and source pixel i is
// [i * to, (i + 1) * to): the overlaps are whole numbers adding up to `from`.
TCoverage Cover(int from, int to) {
  TCoverage c;
  const auto begin = [&](int x) { return int64_t{x} * from; };
  for (int x = 0; x < to; ++x) {
    const int first = static_cast<int>(begin(x) / to);
    const int last = static_cast<int>((begin(x + 1) - 1) / to);
    c.Taps = std::max(c.Taps, last - first + 1);
  }
  c.Taps = std::min(c.Taps, from);
  c.First.resize(static_cast<size_t>(to));
  c.Share.assign(static_cast<size_t>(to) * static_cast<size_t>(c.Taps), 0);
  for (int x = 0; x < to; ++x) {
    int first = static_cast<int>(begin(x) / to);
    const int last = static_cast<int>((begin(x + 1) - 1) / to);
    // Near the end the taps start earlier, so that none reads past the last source pixel;
    // the taps before the first covered one get no share.
    const int lead = std::max(0, first + c.Taps - from);
    uint32_t* share = &c.Share[static_cast<size_t>(x) * static_cast<size_t>(c.Taps)];
    uint32_t given = 0;
    int largest = lead;
    for (int i = first; i <= last; ++i) {
      const int64_t overlap =
          std::min(begin(x + 1), int64_t{i + 1} * to) - std::max(begin(x), int64_t{i} * to);
      const auto s = static_cast<uint32_t>((overlap * kOne + from / 2) / from);
      share[lead + i - first] = s;
      given += s;
      if (s > share[largest]) largest = lead + i - first;
    }
    share[largest] += kOne - given;  // what rounding left over or took too much
    c.First[static_cast<size_t>(x)] = first - lead;
  }
  return c;
}

// The shares across, laid out for ScaleRow: for tap k, the share of each result value
// (four a pixel), so that each tap is one pass over the row that the compiler vectorises.
std::vector<uint16_t> SharesByTap(const TCoverage& across) {
  const size_t width = across.First.size();
  std::vector<uint16_t> shares(static_cast<size_t>(across.Taps) * width * 4);
  for (int k = 0; k < across.Taps; ++k)
    for (size_t x = 0; x < width; ++x)
      for (size_t c = 0; c < 4; ++c)
        shares[(static_cast<size_t>(k) * width + x) * 4 + c] =
            static_cast<uint16_t>(across.Share[x * static_cast<size_t>(across.Taps) + k]);
  return shares;
}

// Room for one row's work across.
struct TRowWork {
  std::vector<uint32_t> Pixels;  // the source pixel of each result pixel at one tap
  std::vector<uint32_t> Sum;
};

// One source row of 4-byte pixels scaled across, 8 bits below the point.
void ScaleRow(const uchar* source, const TCoverage& across, const std::vector<uint16_t>& shares,
              TRowWork& work, uint16_t* out) {
  const size_t width = across.First.size();
  const size_t values = width * 4;
  work.Pixels.resize(width);
  work.Sum.assign(values, 0);
  for (int k = 0; k < across.Taps; ++k) {
    for (size_t x = 0; x < width; ++x)
      std::memcpy(&work.Pixels[x], source + 4 * static_cast<size_t>(across.First[x] + k), 4);
    const auto* bytes = reinterpret_cast<const uchar*>(work.Pixels.data());
    const uint16_t* share = &shares[static_cast<size_t>(k) * values];
    uint32_t* sum = work.Sum.data();
    for (size_t i = 0; i < values; ++i) sum[i] += uint32_t{share[i]} * bytes[i];
  }
  constexpr int shift = kShareBits - kRowBits;
  constexpr uint32_t half = 1u << (shift - 1);
  for (size_t i = 0; i < values; ++i) out[i] = static_cast<uint16_t>((work.Sum[i] + half) >> shift);
}

// The format a picture is shown in: the screen paints it without converting.
QImage::Format ScreenFormat(const QImage& picture) {
  return picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
}

}  // namespace

QImage FitPicture(const QImage& picture, QSize area) {
  if (picture.isNull()) return picture;
  // Qt's own conversion: the JPEGs of a run are decoded in the screen's format already.
  const QImage source = picture.convertToFormat(ScreenFormat(picture));
  if (source.isNull() || !area.isValid() || area.isEmpty() ||
      (source.width() <= area.width() && source.height() <= area.height()))
    return source;
  const QSize size = source.size().scaled(area, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
  QImage out(size, source.format());
  if (out.isNull()) return out;

  const TCoverage across = Cover(source.width(), size.width());
  const std::vector<uint16_t> shares = SharesByTap(across);
  TRowWork work;
  const TCoverage down = Cover(source.height(), size.height());
  const size_t values = static_cast<size_t>(size.width()) * 4;
  // The source rows scaled across that the result row in hand needs, by row number modulo
  // the taps: the rows a result row needs never lie further apart than that.
  std::vector<std::vector<uint16_t>> rows(static_cast<size_t>(down.Taps),
                                          std::vector<uint16_t>(values));
  std::vector<int> rowHeld(static_cast<size_t>(down.Taps), -1);
  std::vector<uint32_t> sum(values);
  const uint32_t* share = down.Share.data();
  for (int y = 0; y < size.height(); ++y, share += down.Taps) {
    std::fill(sum.begin(), sum.end(), 0u);
    for (int k = 0; k < down.Taps; ++k) {
      if (share[k] == 0) continue;
      const int j = down.First[static_cast<size_t>(y)] + k;
      const auto slot = static_cast<size_t>(j % down.Taps);
      if (rowHeld[slot] != j) {
        ScaleRow(source.constScanLine(j), across, shares, work, rows[slot].data());
        rowHeld[slot] = j;
      }
      const uint16_t* row = rows[slot].data();
      const uint32_t s = share[k];
      for (size_t i = 0; i < values; ++i) sum[i] += s * row[i];
    }
    uchar* line = out.scanLine(y);
    constexpr uint32_t half = 1u << (kSumBits - 1);
    for (size_t i = 0; i < values; ++i) line[i] = static_cast<uchar>((sum[i] + half) >> kSumBits);
  }
  return out;
}
