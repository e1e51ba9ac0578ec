#include "tools/demo/DemoMaterial.h"

#include <cstdio>
#include <jpeglib.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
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
    {"🍎", "яблоко, яблочко"},         {"🍌", "банан, бананы"},
    {"🍐", "груша, грушка"},           {"🍇", "виноград, гроздь"},
    {"🍓", "клубника, земляника, ягода"}, {"🍒", "вишня, вишни, черешня"},
    {"🍋", "лимон"},                   {"🥕", "морковь, морковка"},
    {"🌽", "кукуруза, початок"},       {"🍄", "гриб, грибок, мухомор"},
    {"🌵", "кактус"},                  {"🌲", "ель, елка, елочка, дерево"},
    {"🌻", "подсолнух, подсолнечник, цветок"}, {"🌹", "роза, цветок"},
    {"🐱", "кот, кошка, котик, котенок"}, {"🐶", "собака, пес, щенок"},
    {"🐭", "мышь, мышка"},             {"🐰", "заяц, кролик, зайчик"},
    {"🐻", "медведь, мишка"},          {"🐸", "лягушка, жаба"},
    {"🐟", "рыба, рыбка"},             {"🐢", "черепаха"},
    {"🐘", "слон"},                    {"🦒", "жираф"},
    {"🐧", "пингвин"},                 {"🦉", "сова, филин"},
    {"🐝", "пчела, пчелка"},              {"🦋", "бабочка"},
    {"🐌", "улитка"},                  {"🚗", "машина, автомобиль"},
    {"🚲", "велосипед"},               {"✈️", "самолет"},
    {"🚀", "ракета"},                  {"⛵", "парусник, яхта, лодка"},
    {"🚂", "паровоз, поезд"},          {"🏠", "дом, домик"},
    {"⏰", "будильник, часы"},         {"☂️", "зонт, зонтик"},
    {"🔑", "ключ, ключик"},            {"🔔", "колокол, колокольчик"},
    {"🎈", "шар, шарик, воздушный шар"}, {"⚽", "мяч, мячик"},
    {"🎸", "гитара"},                  {"📚", "книги, книга"},
    {"✏️", "карандаш"},                {"✂️", "ножницы"},
    {"💡", "лампа, лампочка"},         {"☎️", "телефон"},
    {"👓", "очки"},                    {"🎩", "шляпа, цилиндр"},
    {"🔨", "молоток"},                 {"⚓", "якорь"},
    {"🌙", "луна, месяц"},             {"⭐", "звезда, звездочка"},
    {"☀️", "солнце"},                  {"🍉", "арбуз"},
};

void WriteJpegFile(const QImage& source, const std::string& path) {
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
  jpeg_set_quality(&cinfo, 88, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    auto* row = const_cast<JSAMPLE*>(img.constScanLine(static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(out);
}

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
  std::mt19937 rng(20261214);  // fixed: the demo is the same everywhere
  std::vector<TDemoSet> sets;
  sets.push_back(MakeSet("Картинки/Разминка/", 5, rng));
  // Every set of an exercise holds as many items: the store counts an exercise's sets by
  // the item count of its first one.
  const int counts[2] = {6, 8};
  for (int e = 1; e <= 2; ++e)
    for (int s = 1; s <= 3; ++s)
      sets.push_back(MakeSet("Картинки/Упражнение" + std::to_string(e) + "/Набор" +
                                 std::to_string(s) + "/",
                             counts[e - 1], rng));
  return sets;
}

int WriteDemoMaterial(const std::string& programFolder, int w, int h) {
  int written = 0;
  for (const TDemoSet& set : DemoSets()) {
    const std::string folder = programFolder + set.Folder;
    if (FileExists(folder + "Набор.txt")) continue;  // never overwrite what is there
    fs::create_directories(folder);
    std::string text = "Картинок в наборе :" + std::to_string(set.Items.size()) + "\r\n";
    int k = 1;
    for (const TDemoItem& item : set.Items) {
      char first[32], second[32];  // room for any int, so no name is ever cut
      std::snprintf(first, sizeof first, "%02d_dv.jpg", k);
      std::snprintf(second, sizeof second, "%02d_st.jpg", k);
      const char* missing = item.Missing.Emoji;
      const char* shown = item.Shown.Emoji;
      WriteJpegFile(item.MissingOnLeft ? DrawPicture(missing, shown, w, h)
                                       : DrawPicture(shown, missing, w, h),
                    folder + first);
      WriteJpegFile(item.MissingOnLeft ? DrawPicture(nullptr, shown, w, h)
                                       : DrawPicture(shown, nullptr, w, h),
                    folder + second);
      text += std::string(first) + ", " + second + ": " + item.Missing.Variants + "\r\n";
      ++k;
    }
    WriteFileAtomic(folder + "Набор.txt", Utf8ToCp1251(text));
    ++written;
  }
  return written;
}

namespace {
std::string Base64Lines(const QByteArray& data) {
  const QByteArray b64 = data.toBase64();
  std::string out;
  for (qsizetype i = 0; i < b64.size(); i += 76)
    out += b64.mid(i, 76).toStdString() + "\r\n";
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

void WriteHelpDocument(const std::string& programFolder, const std::string& htmlTemplate) {
  const std::string path = programFolder + "Описание.mht";
  if (FileExists(path)) return;
  const std::string boundary = "----=_vidolik_help_boundary";
  std::string mht =
      "MIME-Version: 1.0\r\n"
      "Content-Type: multipart/related; type=\"text/html\"; boundary=\"" + boundary + "\"\r\n"
      "Subject: Видолик\r\n\r\n"
      "--" + boundary + "\r\n"
      "Content-Type: text/html; charset=\"utf-8\"\r\n"
      "Content-Transfer-Encoding: base64\r\n"
      "Content-Location: http://vidolik.local/help.html\r\n\r\n" +
      Base64Lines(QByteArray::fromStdString(htmlTemplate));
  // The two pictures of the example: a double picture and its stimulus picture.
  const QImage pictures[2] = {DrawPicture("🐱", "☂️", 480, 360), DrawPicture("🐱", nullptr, 480, 360)};
  const char* ids[2] = {"double@vidolik", "stimulus@vidolik"};
  for (int i = 0; i < 2; ++i)
    mht += "--" + boundary + "\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n"
           "Content-ID: <" + std::string(ids[i]) + ">\r\n\r\n" + Base64Lines(PngOf(pictures[i]));
  mht += "--" + boundary + "--\r\n";
  WriteFileAtomic(path, mht);
}
