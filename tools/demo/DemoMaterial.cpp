/*
 * Generates the demo material on disk: pairs of pictures drawn with the colour emoji font and
 * saved as JPEG, answer files in CP1251, an MHTML help page with embedded PNG pictures, and three
 * painted menu backgrounds. DemoSets passes one fixed-seed Mersenne Twister through MakeSet for
 * each set in turn, so the sets come out the same on every call. WriteDemoMaterial renders each
 * item with DrawPicture and saves it through WriteJpegFile. Each writer skips what is already
 * there (a set's Набор.txt, Описание.mht, a background file), so running again only fills gaps.
 */
#include "tools/demo/DemoMaterial.h"

#include <jpeglib.h>
#include <cmath>
#include <cstdio>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "platform/core/Cp1251.h"
#include "platform/core/Files.h"

namespace {

namespace fs = std::filesystem;

// Objects a person names at once, with the words people commonly use for them.
const TDemoObject kObjects[] = {
    {"🍎", "яблоко, яблочко"},
    {"🍌", "банан, бананы"},
    {"🍐", "груша, грушка"},
    {"🍇", "виноград, гроздь"},
    {"🍓", "клубника, земляника, ягода"},
    {"🍒", "вишня, вишни, черешня"},
    {"🍋", "лимон"},
    {"🥕", "морковь, морковка"},
    {"🌽", "кукуруза, початок"},
    {"🍄", "гриб, грибок, мухомор"},
    {"🌵", "кактус"},
    {"🌲", "ель, елка, елочка, дерево"},
    {"🌻", "подсолнух, подсолнечник, цветок"},
    {"🌹", "роза, цветок"},
    {"🐱", "кот, кошка, котик, котенок"},
    {"🐶", "собака, пес, щенок"},
    {"🐭", "мышь, мышка"},
    {"🐰", "заяц, кролик, зайчик"},
    {"🐻", "медведь, мишка"},
    {"🐸", "лягушка, жаба"},
    {"🐟", "рыба, рыбка"},
    {"🐢", "черепаха"},
    {"🐘", "слон"},
    {"🦒", "жираф"},
    {"🐧", "пингвин"},
    {"🦉", "сова, филин"},
    {"🐝", "пчела, пчелка"},
    {"🦋", "бабочка"},
    {"🐌", "улитка"},
    {"🚗", "машина, автомобиль"},
    {"🚲", "велосипед"},
    {"✈️", "самолет"},
    {"🚀", "ракета"},
    {"⛵", "парусник, яхта, лодка"},
    {"🚂", "паровоз, поезд"},
    {"🏠", "дом, домик"},
    {"⏰", "будильник, часы"},
    {"☂️", "зонт, зонтик"},
    {"🔑", "ключ, ключик"},
    {"🔔", "колокол, колокольчик"},
    {"🎈", "шар, шарик, воздушный шар"},
    {"⚽", "мяч, мячик"},
    {"🎸", "гитара"},
    {"📚", "книги, книга"},
    {"✏️", "карандаш"},
    {"✂️", "ножницы"},
    {"💡", "лампа, лампочка"},
    {"☎️", "телефон"},
    {"👓", "очки"},
    {"🎩", "шляпа, цилиндр"},
    {"🔨", "молоток"},
    {"⚓", "якорь"},
    {"🌙", "луна, месяц"},
    {"⭐", "звезда, звездочка"},
    {"☀️", "солнце"},
    {"🍉", "арбуз"},
};

// Throws std::runtime_error only when the file cannot be opened, and writes at quality 88.
void WriteJpegFile(const QImage& source, const std::string& path) {
  // libjpeg reads width*3 packed bytes from each row, so the pixels must be 3-byte RGB; the 4-byte
  // Format_RGB32 rows that DrawPicture produces would be read as garbled colours.
  const QImage img = source.convertToFormat(QImage::Format_RGB888);
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) throw std::runtime_error("cannot write " + path);
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr jerr{};
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, out);
  cinfo.image_width = static_cast<JDIMENSION>(img.width());
  cinfo.image_height = static_cast<JDIMENSION>(img.height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // The TRUE forces baseline-compatible quantisation tables.
  jpeg_set_quality(&cinfo, 88, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    // next_scanline goes up by one with each jpeg_write_scanlines call. The const_cast is there
    // only because libjpeg takes non-const row pointers.
    auto* row = const_cast<JSAMPLE*>(img.constScanLine(static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  // Finishing flushes the last compressed data into the FILE, so it must come before destroy and
  // fclose.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(out);
}

// Centres one emoji in each half of a cream canvas; a null side stays blank. Glyphs are two fifths
// of the height (600 high gives 240 px). On an odd width the right half gets the extra pixel: 801
// gives 400 and 401.
QImage DrawPicture(const char* left, const char* right, int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(QColor(250, 248, 240));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QFont font("Noto Color Emoji");
  font.setPixelSize(h * 2 / 5);
  p.setFont(font);
  if (left) p.drawText(QRect(0, 0, w / 2, h), Qt::AlignCenter, QString::fromUtf8(left));
  if (right) p.drawText(QRect(w / 2, 0, w - w / 2, h), Qt::AlignCenter, QString::fromUtf8(right));
  return img;
}

// Shuffles all object indices and takes consecutive pairs, so no object appears twice in a set;
// count must be at most half the table (the largest used is 8, taking 16). In each pair the first
// index is Shown and the second Missing, and a parity draw picks the missing object's side.
TDemoSet MakeSet(const std::string& folder, int count, std::mt19937& rng) {
  constexpr int n = static_cast<int>(std::size(kObjects));
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), rng);
  TDemoSet set{folder, {}};
  for (int i = 0; i < count; ++i)
    set.Items.push_back({kObjects[order[2 * i]], kObjects[order[2 * i + 1]], rng() % 2 == 0});
  return set;
}

}  // namespace

std::vector<TDemoSet> DemoSets() {
  // All sets share this generator, so changing the order or size of any MakeSet call changes every
  // set drawn after it.
  std::mt19937 rng(20261214);  // fixed: the demo is the same everywhere
  std::vector<TDemoSet> sets;
  sets.push_back(MakeSet("Картинки/Разминка/", 5, rng));
  // Every set of an exercise holds as many items: the store counts an exercise's sets by
  // the item count of its first one.
  const int counts[2] = {6, 8};
  // Gives six exercise sets, Упражнение1/Набор1..3 with 6 items each and Упражнение2/Набор1..3
  // with 8 each, after the 5-item warm-up.
  for (int e = 1; e <= 2; ++e)
    for (int s = 1; s <= 3; ++s)
      sets.push_back(
          MakeSet("Картинки/Упражнение" + std::to_string(e) + "/Набор" + std::to_string(s) + "/",
                  counts[e - 1], rng));
  return sets;
}

// Returns only the sets actually written; skipped sets are not counted.
int WriteDemoMaterial(const std::string& programFolder, int w, int h) {
  int written = 0;
  for (const TDemoSet& set : DemoSets()) {
    const std::string folder = programFolder + set.Folder;
    // Набор.txt is written after all of a set's pictures, so a set cut off midway has none and is
    // redone on the next call.
    if (FileExists(folder + "Набор.txt")) continue;  // never overwrite what is there
    fs::create_directories(folder);
    std::string text = "Картинок в наборе :" + std::to_string(set.Items.size()) + "\r\n";
    int k = 1;
    for (const TDemoItem& item : set.Items) {
      char first[32], second[32];  // room for any int, so no name is ever cut
      // Numbers start at 1, so the first pair is 01_dv.jpg and 01_st.jpg.
      std::snprintf(first, sizeof first, "%02d_dv.jpg", k);
      std::snprintf(second, sizeof second, "%02d_st.jpg", k);
      const char* missing = item.Missing.Emoji;
      const char* shown = item.Shown.Emoji;
      WriteJpegFile(item.MissingOnLeft ? DrawPicture(missing, shown, w, h)
                                       : DrawPicture(shown, missing, w, h),
                    folder + first);
      // The stimulus picture keeps the shown object on its side and leaves the missing object's
      // half empty.
      WriteJpegFile(item.MissingOnLeft ? DrawPicture(nullptr, shown, w, h)
                                       : DrawPicture(shown, nullptr, w, h),
                    folder + second);
      // A line reads, for example, "01_dv.jpg, 01_st.jpg: кот, кошка, котик, котенок".
      text += std::string(first) + ", " + second + ": " + item.Missing.Variants + "\r\n";
      ++k;
    }
    // The text is built in UTF-8 and converted to CP1251 only here, just before it is stored.
    WriteFileAtomic(folder + "Набор.txt", Utf8ToCp1251(text));
    ++written;
  }
  return written;
}

namespace {
// Splits the base64 text into lines of 76 characters, each ending in CRLF, as MIME requires: 200
// characters give 76, 76 and 48. Empty data gives an empty string.
std::string Base64Lines(const QByteArray& data) {
  const QByteArray b64 = data.toBase64();
  std::string out;
  for (qsizetype i = 0; i < b64.size(); i += 76) out += b64.mid(i, 76).toStdString() + "\r\n";
  return out;
}

QByteArray PngOf(const QImage& img) {
  QByteArray bytes;
  QBuffer buf(&bytes);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "PNG");
  return bytes;
}
}  // namespace

// Builds a multipart/related MHTML document whose first part is the HTML template and whose later
// parts are two PNG pictures. Does nothing if the file already exists.
void WriteHelpDocument(const std::string& programFolder, const std::string& htmlTemplate) {
  const std::string path = programFolder + "Описание.mht";
  if (FileExists(path)) return;
  // The '-' and '_' in the boundary are not base64 characters, so no base64 body line can contain
  // it.
  const std::string boundary = "----=_vidolik_help_boundary";
  std::string mht =
      "MIME-Version: 1.0\r\n"
      "Content-Type: multipart/related; type=\"text/html\"; boundary=\"" +
      boundary +
      "\"\r\n"
      "Subject: Видолик\r\n\r\n"
      "--" +
      boundary +
      "\r\n"
      "Content-Type: text/html; charset=\"utf-8\"\r\n"
      "Content-Transfer-Encoding: base64\r\n"
      "Content-Location: http://vidolik.local/help.html\r\n\r\n" +
      Base64Lines(QByteArray::fromStdString(htmlTemplate));
  // The two pictures of the example: a double picture and its stimulus picture.
  const QImage pictures[2] = {DrawPicture("🐱", "☂️", 480, 360),
                              DrawPicture("🐱", nullptr, 480, 360)};
  // A part is tied to the HTML through its Content-ID, which the page cites as cid:double@vidolik
  // or cid:stimulus@vidolik.
  const char* ids[2] = {"double@vidolik", "stimulus@vidolik"};
  for (int i = 0; i < 2; ++i)
    mht += "--" + boundary +
           "\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n"
           "Content-ID: <" +
           std::string(ids[i]) + ">\r\n\r\n" + Base64Lines(PngOf(pictures[i]));
  // The trailing "--" marks the closing delimiter of the multipart body.
  mht += "--" + boundary + "--\r\n";
  WriteFileAtomic(path, mht);
}

// ---------------------------------------------------------------- menu backgrounds

namespace {

// x is 0 at both ends, so the colour changes only with y, from the first stop at top to the last
// at bottom.
QLinearGradient Vertical(double top, double bottom, std::initializer_list<QGradientStop> stops) {
  QLinearGradient g(0, top, 0, bottom);
  g.setStops(QGradientStops(stops));
  return g;
}

// Dawn over still water: a sky from pale blue to peach, a low sun and its light on the water.
QImage DrawDawn(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  // 62% down, for example 342.24 px on a 552-px height.
  const double horizon = h * 0.62;
  p.fillRect(QRectF(0, 0, w, horizon), Vertical(0, horizon,
                                                {{0, QColor(0xc4, 0xd8, 0xee)},
                                                 {0.6, QColor(0xea, 0xdc, 0xe6)},
                                                 {1, QColor(0xf7, 0xd9, 0xc0)}}));
  // The sun's alpha falls to 0 at its radius, so the disc melts into the sky; the hills and water
  // painted afterwards cover its lower part.
  QRadialGradient sun(w * 0.62, horizon - h * 0.06, h * 0.16);
  sun.setColorAt(0, QColor(255, 246, 222));
  sun.setColorAt(0.25, QColor(255, 236, 200, 230));
  sun.setColorAt(1, QColor(255, 230, 200, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(sun);
  p.drawEllipse(QPointF(w * 0.62, horizon - h * 0.06), h * 0.16, h * 0.16);
  // Far hills, barely darker than the sky.
  QPainterPath hills;
  hills.moveTo(0, horizon);
  hills.cubicTo(w * 0.25, horizon - h * 0.07, w * 0.45, horizon - h * 0.02, w * 0.7,
                horizon - h * 0.05);
  hills.cubicTo(w * 0.85, horizon - h * 0.07, w * 0.95, horizon - h * 0.03, w, horizon - h * 0.04);
  hills.lineTo(w, horizon);
  hills.closeSubpath();
  p.setBrush(QColor(0xb9, 0xb3, 0xc8));
  p.drawPath(hills);
  p.fillRect(QRectF(0, horizon, w, h - horizon),
             Vertical(horizon, h, {{0, QColor(0xc9, 0xcf, 0xdc)}, {1, QColor(0x8f, 0xa8, 0xbd)}}));
  // The sun's path on the water: short pale strokes, fewer and fainter further down.
  std::mt19937 rng(7);
  for (int i = 0; i < 70; ++i) {
    // Raising a value in [0,1) to the power 1.6 pulls it towards 0, so strokes crowd near the
    // horizon; y stays between horizon+4 and h-4.
    const double y = horizon + 4 + (h - horizon - 8) * std::pow((rng() % 1000) / 1000.0, 1.6);
    // The spread widens with depth: 10 px at the horizon, 45 px 100 px below it.
    const double spread = 10 + (y - horizon) * 0.35;
    const double x = w * 0.62 + (static_cast<int>(rng() % 2001) - 1000) / 1000.0 * spread;
    const double len = 6 + (rng() % 18);
    // Alpha falls from 150 at the horizon to 40 at the bottom.
    const int alpha = static_cast<int>(150 - 110 * (y - horizon) / (h - horizon));
    p.setPen(QPen(QColor(255, 240, 215, alpha), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(x - len / 2, y), QPointF(x + len / 2, y));
  }
  return img;
}

// A misty fir forest: rows of firs, each row a wall standing in the mist that gathers at its
// foot, nearer rows darker.
QImage DrawMistyForest(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(QRectF(0, 0, w, h),
             Vertical(0, h, {{0, QColor(0xe9, 0xef, 0xec)}, {1, QColor(0xd3, 0xdf, 0xd6)}}));
  const QColor rows[] = {QColor(0xbf, 0xcf, 0xc4), QColor(0x9d, 0xb5, 0xa5),
                         QColor(0x79, 0x98, 0x83), QColor(0x56, 0x77, 0x62)};
  const QColor mist(236, 242, 238);
  std::mt19937 rng(11);
  p.setPen(Qt::NoPen);
  for (int r = 0; r < 4; ++r) {
    // Rows stand at 45, 60, 75 and 90% of the height. Each row's ground fill covers the feet of
    // the rows behind it.
    const double ground = h * (0.45 + 0.15 * r);
    const double tall = h * (0.16 + 0.05 * r);
    p.setBrush(rows[r]);
    p.drawRect(QRectF(0, ground, w, h - ground));
    // Starts between -10 and 1 and steps by 30% of the row height plus 0–8 px; it runs to w+10 so
    // firs overhang both edges.
    for (double x = -10.0 + rng() % 12; x < w + 10; x += tall * 0.3 + rng() % 9) {
      // Each fir is 75–124% of the row height.
      const double t = tall * (0.75 + (rng() % 50) / 100.0);
      QPolygonF fir;  // three tiers
      // The base lies one pixel below ground, so the fir overlaps the row's ground fill.
      fir << QPointF(x, ground - t) << QPointF(x + t * 0.17, ground - t * 0.6)
          << QPointF(x + t * 0.1, ground - t * 0.6) << QPointF(x + t * 0.24, ground - t * 0.25)
          << QPointF(x + t * 0.16, ground - t * 0.25) << QPointF(x + t * 0.3, ground + 1)
          << QPointF(x - t * 0.3, ground + 1) << QPointF(x - t * 0.16, ground - t * 0.25)
          << QPointF(x - t * 0.24, ground - t * 0.25) << QPointF(x - t * 0.1, ground - t * 0.6)
          << QPointF(x - t * 0.17, ground - t * 0.6);
      p.drawPolygon(fir);
    }
    // The mist at the row's foot, thickening down to where the next row stands.
    const double top = ground - tall * 0.5, bottom = r < 3 ? ground + h * 0.15 : h;
    p.fillRect(QRectF(0, top, w, bottom - top),
               Vertical(top, bottom,
                        {{0, QColor(mist.red(), mist.green(), mist.blue(), 0)},
                         {1, QColor(mist.red(), mist.green(), mist.blue(), 150)}}));
  }
  return img;
}

// Soft clouds drifting in a pale summer sky.
QImage DrawClouds(int w, int h) {
  QImage img(w, h, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(QRectF(0, 0, w, h),
             Vertical(0, h, {{0, QColor(0xa6, 0xc8, 0xe6)}, {1, QColor(0xe6, 0xf0, 0xf8)}}));
  std::mt19937 rng(5);
  p.setPen(Qt::NoPen);
  for (int c = 0; c < 6; ++c) {
    const double cx = (rng() % 1000) / 1000.0 * w;
    // Each cloud sits 14% of the height lower than the one before, plus 0–29 px.
    const double cy = h * (0.08 + 0.14 * c) + (rng() % 30);
    const double size = w * (0.16 + (rng() % 10) / 100.0);
    for (int puff = 0; puff < 9; ++puff) {
      // Puffs scatter ±1.3 sizes sideways but only ±0.25 vertically, giving wide, flat clouds.
      // Overlapping translucent puffs add up, so cloud centres come out whiter.
      const double px = cx + (static_cast<int>(rng() % 2001) - 1000) / 1000.0 * size * 1.3;
      const double py = cy + (static_cast<int>(rng() % 2001) - 1000) / 1000.0 * size * 0.25;
      const double r = size * (0.35 + (rng() % 40) / 100.0);
      QRadialGradient soft(px, py, r);
      soft.setColorAt(0, QColor(255, 255, 255, 170));
      soft.setColorAt(0.6, QColor(255, 255, 255, 90));
      soft.setColorAt(1, QColor(255, 255, 255, 0));
      p.setBrush(soft);
      p.drawEllipse(QPointF(px, py), r, r);
    }
  }
  return img;
}

// Pairs a file name with its painter. The order of kBackgrounds sets both the listed names and the
// order of writing.
struct TBackground {
  const char* Name;
  QImage (*Draw)(int, int);
};

const TBackground kBackgrounds[] = {{"Рассвет.jpg", DrawDawn},
                                    {"Туманный лес.jpg", DrawMistyForest},
                                    {"Облака.jpg", DrawClouds}};

}  // namespace

std::vector<std::string> MenuBackgroundNames() {
  std::vector<std::string> names;
  for (const TBackground& b : kBackgrounds) names.push_back(b.Name);
  return names;
}

int WriteMenuBackgrounds(const std::string& programFolder, int width, int height) {
  int written = 0;
  for (const TBackground& b : kBackgrounds) {
    const std::string path = programFolder + b.Name;
    std::error_code error;
    // symlink_status counts a dangling symlink as present and does not write through it; the
    // error_code overload does not throw.
    if (fs::exists(fs::symlink_status(path, error))) continue;  // whatever is there stays
    WriteJpegFile(b.Draw(width, height), path);
    ++written;
  }
  return written;
}
