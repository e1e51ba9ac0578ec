#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QImage>

#include <jpeglib.h>

#include "fixtures/ErrorOf.h"
#include "fixtures/TempFolder.h"
#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "platform/qt/Picture.h"

namespace {

// Writes a JPEG of w x h with `components` samples per pixel in `space` (RGB, grayscale or
// CMYK), every pixel given by `pixel`; `adobe` writes the Adobe marker (inverted CMYK),
// `progressive` a progressive JPEG.
template <class F>
std::string WriteTestJpeg(const std::string& path, int w, int h, int components,
                          J_COLOR_SPACE space, F pixel, bool adobe = false,
                          bool progressive = false) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(w);
  cinfo.image_height = static_cast<JDIMENSION>(h);
  cinfo.input_components = components;
  cinfo.in_color_space = space;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  cinfo.write_Adobe_marker = adobe ? TRUE : FALSE;
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<unsigned char> row(static_cast<std::size_t>(w * components));
  while (cinfo.next_scanline < cinfo.image_height) {
    for (int x = 0; x < w; ++x)
      pixel(x, static_cast<int>(cinfo.next_scanline),
            &row[static_cast<std::size_t>(x * components)]);
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string bytes(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  WriteFileAtomic(path, bytes);
  return bytes;
}

std::string WriteRgbJpeg(const std::string& path, int w, int h, unsigned char r, unsigned char g,
                         unsigned char b) {
  return WriteTestJpeg(path, w, h, 3, JCS_RGB, [&](int, int, unsigned char* p) {
    p[0] = r;
    p[1] = g;
    p[2] = b;
  });
}

// Colours survive JPEG compression only roughly.
void ExpectNear(QRgb got, int r, int g, int b) {
  EXPECT_NEAR(qRed(got), r, 6);
  EXPECT_NEAR(qGreen(got), g, 6);
  EXPECT_NEAR(qBlue(got), b, 6);
}

}  // namespace

TEST(Picture, JpegsOfEveryColourSpaceAndLetterCaseLoad) {
  TTempFolder dir;
  WriteRgbJpeg(dir / "a.jpg", 40, 30, 200, 40, 20);
  WriteRgbJpeg(dir / "b.JPEG", 8, 8, 20, 200, 40);
  WriteTestJpeg(dir / "gray.Jpg", 16, 16, 1, JCS_GRAYSCALE,
                [](int x, int, unsigned char* p) { *p = x < 8 ? 30 : 220; });
  // Plain CMYK: full cyan (c=255) and no black gives (0, 255, 255).
  WriteTestJpeg(dir / "cmyk.jpg", 16, 16, 4, JCS_CMYK,
                [](int, int, unsigned char* p) { p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 0; });
  // Adobe's inverted CMYK: the same cyan is stored as (0, 255, 255, 255).
  WriteTestJpeg(
      dir / "adobe.jpg", 16, 16, 4, JCS_CMYK,
      [](int, int, unsigned char* p) { p[0] = 0, p[1] = 255, p[2] = 255, p[3] = 255; }, true);

  const QImage a = LoadPicture(QString::fromStdString(dir / "a.jpg"));
  ASSERT_EQ(a.size(), QSize(40, 30));
  ExpectNear(a.pixel(20, 15), 200, 40, 20);

  const QImage b = LoadPicture(QString::fromStdString(dir / "b.JPEG"));
  ASSERT_EQ(b.size(), QSize(8, 8));
  ExpectNear(b.pixel(4, 4), 20, 200, 40);

  const QImage gray = LoadPicture(QString::fromStdString(dir / "gray.Jpg"));
  ASSERT_EQ(gray.size(), QSize(16, 16));
  ExpectNear(gray.pixel(2, 8), 30, 30, 30);
  ExpectNear(gray.pixel(13, 8), 220, 220, 220);

  for (const char* name : {"cmyk.jpg", "adobe.jpg"}) {
    SCOPED_TRACE(name);
    const QImage cmyk = LoadPicture(QString::fromStdString(dir / name));
    ASSERT_EQ(cmyk.size(), QSize(16, 16));
    ExpectNear(cmyk.pixel(8, 8), 0, 255, 255);
  }
}

// For the screen: every colour space straight into the screen's format, fitted to the area.
TEST(Picture, JpegsOfEveryColourSpaceLoadFittedInTheScreensFormat) {
  TTempFolder dir;
  WriteRgbJpeg(dir / "a.jpg", 400, 300, 200, 40, 20);
  WriteTestJpeg(dir / "gray.jpg", 160, 160, 1, JCS_GRAYSCALE,
                [](int x, int, unsigned char* p) { *p = x < 80 ? 30 : 220; });
  WriteTestJpeg(dir / "cmyk.jpg", 160, 160, 4, JCS_CMYK,
                [](int, int, unsigned char* p) { p[0] = 255, p[1] = 0, p[2] = 0, p[3] = 0; });
  WriteTestJpeg(
      dir / "adobe.jpg", 160, 160, 4, JCS_CMYK,
      [](int, int, unsigned char* p) { p[0] = 0, p[1] = 255, p[2] = 255, p[3] = 255; }, true);
  QImage png(300, 100, QImage::Format_RGB32);
  png.fill(qRgb(10, 20, 250));
  ASSERT_TRUE(png.save(QString::fromStdString(dir / "p.png"), "PNG"));

  const struct {
    const char* name;
    QSize area, size;
    int x, r, g, b;  // the colour at column x of the middle row
  } cases[] = {
      {"a.jpg", {200, 200}, {200, 150}, 100, 200, 40, 20},
      {"a.jpg", {1751, 966}, {400, 300}, 200, 200, 40, 20},
      {"gray.jpg", {80, 80}, {80, 80}, 5, 30, 30, 30},
      {"gray.jpg", {80, 80}, {80, 80}, 75, 220, 220, 220},
      {"cmyk.jpg", {80, 80}, {80, 80}, 40, 0, 255, 255},
      {"adobe.jpg", {80, 80}, {80, 80}, 40, 0, 255, 255},
      {"p.png", {150, 150}, {150, 50}, 75, 10, 20, 250},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage image = LoadPictureToFit(QString::fromStdString(dir / c.name), c.area);
    EXPECT_EQ(image.size(), c.size);
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    const QRgb pixel = image.pixel(c.x, image.height() / 2);
    ExpectNear(pixel, c.r, c.g, c.b);
    EXPECT_EQ(qAlpha(pixel), 255);
  }
}

TEST(Picture, OtherFormatsLoadThroughQt) {
  TTempFolder dir;
  QImage png(5, 4, QImage::Format_RGB32);
  png.fill(qRgb(10, 20, 250));
  ASSERT_TRUE(png.save(QString::fromStdString(dir / "p.PNG"), "PNG"));
  const QImage loaded = LoadPicture(QString::fromStdString(dir / "p.PNG"));
  ASSERT_EQ(loaded.size(), QSize(5, 4));
  EXPECT_EQ(loaded.pixel(1, 1), qRgb(10, 20, 250));
}

TEST(Picture, FailuresNameTheFileAndTheReason) {
  TTempFolder dir;
  // A busy picture, so that most of the file is picture data.
  const std::string good =
      WriteTestJpeg(dir / "good.jpg", 64, 64, 3, JCS_RGB, [](int x, int y, unsigned char* p) {
        p[0] = static_cast<unsigned char>(x * 37 + y * 91),
        p[1] = static_cast<unsigned char>(x * y), p[2] = static_cast<unsigned char>(x ^ y);
      });
  ASSERT_GT(good.size(), 4000u);
  // libjpeg only warns about a file that ends inside its picture data, and fills the rest.
  dir.WriteFile("truncated.jpg", good.substr(0, good.size() * 3 / 4));
  dir.WriteFile("headers-only.jpg", good.substr(0, 200));
  // A header claiming 60000 x 60000 pixels over a few kilobytes of data.
  std::string giant = good;
  const std::size_t sof = giant.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  giant.replace(sof + 5, 4, "\xEA\x60\xEA\x60");
  dir.WriteFile("giant.jpg", giant);
  // The headers whole, then the end marker where the picture data should begin.
  const std::size_t sos = good.find("\xFF\xDA");
  ASSERT_NE(sos, std::string::npos);
  dir.WriteFile("no-scan.jpg", good.substr(0, sos) + "\xFF\xD9");
  dir.WriteFile("text.jpg", "not a picture at all");
  dir.WriteFile("empty.jpg", "");
  dir.WriteFile("jpeg-named-png.png", good);  // the extension decides the format
  dir.WriteFile("notes.txt", "hello");
  dir.MakeDir("folder.jpg");

  // The reason in Russian words, never libjpeg's or Qt's English.
  struct Case {
    std::string name;
    std::string reason;  // after "<path>: "
  };
  const std::string cut = "файл обрезан, картинка в нём не полностью";
  const Case cases[] = {
      {"missing.jpg", "файл или папка не найдены"},
      {"missing.png", "файл или папка не найдены"},
      {"truncated.jpg", cut},
      {"headers-only.jpg", cut},
      {"no-scan.jpg", "файл повреждён"},
      {"giant.jpg", "картинка слишком велика (60000x60000)"},
      {"text.jpg", "это не картинка JPEG"},
      {"empty.jpg", "файл пуст"},
      {"jpeg-named-png.png", "файл повреждён или это не картинка PNG"},
      {"notes.txt", "неизвестный формат картинки"},
      {"folder.jpg", "это папка"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / c.name;
    const std::string message = ErrorOf([&] { LoadPicture(QString::fromStdString(path)); });
    EXPECT_EQ(message, "Не удалось загрузить картинку " + path + ": " + c.reason);
    // Fitted for the screen, or only checked, the picture fails as it does at that size.
    const QString name = QString::fromStdString(path);
    const QSize area(1751, 966);
    const std::string atArea = ErrorOf([&] { LoadPictureFor(name, area); });
    const std::string head = "Не удалось загрузить картинку " + path + ": ";
    EXPECT_EQ(atArea.substr(0, head.size()), head);
    EXPECT_EQ(ErrorOf([&] { LoadPictureToFit(name, area); }), atArea);
    EXPECT_EQ(ErrorOf([&] { CheckPicture(name, area); }), atArea);
  }
  EXPECT_EQ(ErrorOf([&] { CheckPicture(QString::fromStdString(dir / "good.jpg"), {}); }), "");
}

// A progressive JPEG keeps all its coefficients in memory while it is decoded, however small
// it is decoded to: one that claims 16000 x 16000 pixels would take 768 MB before a single
// row came out. It is refused as too large, scaled or not.
TEST(Picture, ProgressiveJpegNeedingTooMuchMemoryIsRefused) {
  TTempFolder dir;
  std::string giant = WriteTestJpeg(
      dir / "small.jpg", 64, 64, 3, JCS_RGB,
      [](int x, int y, unsigned char* p) {
        p[0] = static_cast<unsigned char>(x * y), p[1] = 90, p[2] = 40;
      },
      false, true);
  const std::size_t sof = giant.find("\xFF\xC2");
  ASSERT_NE(sof, std::string::npos);
  giant.replace(sof + 5, 4, "\x3E\x80\x3E\x80");  // 16000 x 16000
  dir.WriteFile("giant.jpg", giant);
  const QString path = QString::fromStdString(dir / "giant.jpg");
  const std::string expected = "Не удалось загрузить картинку " + dir / "giant.jpg" +
                               ": картинка слишком велика (16000x16000)";
  for (const QSize bound : {QSize(1751, 966), QSize()}) {
    EXPECT_EQ(ErrorOf([&] { LoadPictureFor(path, bound); }), expected) << bound.width();
  }
  // The same picture at its true size decodes.
  EXPECT_EQ(LoadPicture(QString::fromStdString(dir / "small.jpg")).size(), QSize(64, 64));
}

TEST(Picture, BigJpegsAreScaledToTheSmallestSizeCoveringTheBound) {
  TTempFolder dir;
  const QString path = QString::fromStdString(dir / "big.jpg");
  WriteTestJpeg(dir / "big.jpg", 1600, 1200, 3, JCS_RGB, [](int x, int, unsigned char* p) {
    p[0] = x < 800 ? 250 : 10, p[1] = 10, p[2] = x < 800 ? 10 : 250;
  });
  struct Case {
    QSize bound;
    QSize expected;
  };
  const Case cases[] = {
      {QSize(200, 150), QSize(200, 150)},  // 1/8 covers exactly
      {QSize(201, 150), QSize(400, 300)},  // 1/8 falls one pixel short: 1/4
      {QSize(640, 480), QSize(800, 600)},   {QSize(1024, 768), QSize(1600, 1200)},
      {QSize(100, 700), QSize(1600, 1200)},  // both sides must be covered
      {QSize(), QSize(1600, 1200)},
  };
  for (const auto& c : cases) {
    const QImage image = LoadPictureFor(path, c.bound);
    EXPECT_EQ(image.size(), c.expected) << c.bound.width() << "x" << c.bound.height();
    ExpectNear(image.pixel(2, 2), 250, 10, 10);
    ExpectNear(image.pixel(image.width() - 3, 2), 10, 10, 250);
  }
  EXPECT_EQ(LoadPicture(path).size(), QSize(1600, 1200));
}
