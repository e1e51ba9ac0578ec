// Pictures brought down to the size they are shown at: the size Qt's own fitting gives, and
// the pixels of Qt's smooth scaling but for rounding, whatever the source's format.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "platform/qt/PictureFit.h"

namespace {

// Colour fields, edges and noise: every kind of detail a photo has.
QImage Busy(QSize size, QImage::Format format = QImage::Format_RGB32) {
  QImage image(size, QImage::Format_ARGB32);
  std::mt19937 random(7);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) {
      const int noise = int(random() % 40);
      image.setPixel(x, y,
                     qRgba((x * 255 / size.width() + noise) % 256,
                           (y * 255 / size.height() + noise) % 256, ((x / 7 + y / 5) % 2) * 200,
                           format == QImage::Format_RGB32 ? 255 : 40 + (x + y) % 200));
    }
  QPainter painter(&image);
  painter.setPen(QPen(Qt::white, 3));
  painter.drawLine(0, 0, size.width(), size.height());
  painter.end();
  return image.convertToFormat(format);
}

struct TDifference {
  int Largest = 0;  // of any channel of any pixel
  double Mean = 0;  // over every channel of every pixel
};

TDifference Difference(const QImage& a, const QImage& b) {
  TDifference d;
  long sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      for (const int c :
           {std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
            std::abs(qBlue(p[x]) - qBlue(q[x])), std::abs(qAlpha(p[x]) - qAlpha(q[x]))}) {
        d.Largest = std::max(d.Largest, c);
        sum += c;
      }
  }
  d.Mean = double(sum) / (4.0 * a.width() * a.height());
  return d;
}

TEST(PictureFit, SizeIsQtsFitWithTheProportionsNeverEnlarged) {
  const struct {
    QSize picture, area, expected;
  } cases[] = {
      {{1600, 1200}, {800, 800}, {800, 600}},
      {{1920, 1080}, {1751, 966}, {1717, 966}},  // the picture area of a 1920x1080 screen
      {{4000, 3000}, {1751, 966}, {1288, 966}},
      {{300, 200}, {1751, 966}, {300, 200}},  // smaller: as it is
      {{1751, 966}, {1751, 966}, {1751, 966}},
      {{5000, 3}, {100, 100}, {100, 1}},  // never thinner than a pixel
      {{640, 480}, {}, {640, 480}},       // no area: as it is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height() << " in "
                                    << c.area.width() << "x" << c.area.height());
    const QImage fitted = FitPicture(QImage(c.picture, QImage::Format_RGB888), c.area);
    EXPECT_EQ(fitted.size(), c.expected);
    EXPECT_EQ(fitted.format(), QImage::Format_RGB32);
  }
}

TEST(PictureFit, PixelsAreQtsSmoothScalingButForRounding) {
  const struct {
    const char* name;
    QSize picture, area;
    QImage::Format format;
  } cases[] = {
      {"a tenth smaller", {640, 360}, {583, 322}, QImage::Format_RGB32},
      {"by a half and a bit", {700, 500}, {450, 450}, QImage::Format_RGB32},
      {"by two exactly", {400, 300}, {200, 150}, QImage::Format_RGB32},
      {"by nearly four", {811, 613}, {211, 211}, QImage::Format_RGB32},
      {"by seven, odd sizes", {7 * 31 + 3, 7 * 17 + 5}, {31, 31}, QImage::Format_RGB32},
      {"stored as it is read", {500, 400}, {300, 300}, QImage::Format_RGB888},
      {"grey", {500, 400}, {300, 300}, QImage::Format_Grayscale8},
      {"with transparency", {500, 400}, {300, 300}, QImage::Format_ARGB32},
      {"premultiplied", {500, 400}, {300, 300}, QImage::Format_ARGB32_Premultiplied},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QImage picture = Busy(c.picture, c.format);
    const QImage fitted = FitPicture(picture, c.area);
    const QImage::Format screen =
        picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    ASSERT_EQ(fitted.format(), screen);
    // Qt scales a picture with transparency premultiplied, as this does.
    const QImage qt = picture.convertToFormat(screen).scaled(c.area, Qt::KeepAspectRatio,
                                                             Qt::SmoothTransformation);
    ASSERT_EQ(fitted.size(), qt.size());
    // The two round differently: a level mostly, a few at the sharpest edges.
    const TDifference d = Difference(fitted, qt);
    EXPECT_LE(d.Largest, 3);
    EXPECT_LT(d.Mean, 0.5);
  }
}

TEST(PictureFit, PictureThatFitsIsOnlyConverted) {
  const QImage picture = Busy({120, 90}, QImage::Format_RGB888);
  const QImage fitted = FitPicture(picture, {1751, 966});
  EXPECT_EQ(fitted.format(), QImage::Format_RGB32);
  EXPECT_EQ(fitted, picture.convertToFormat(QImage::Format_RGB32));
  // One in the screen's format already is the same picture.
  const QImage screen = picture.convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(FitPicture(screen, {1751, 966}).constBits(), screen.constBits());
}

}  // namespace
