/*
 * Paints a TSkyLook into a new image of its size: the vertical sky gradient fills it, then a sun
 * glow if one is set, then each hill in list order so later hills cover earlier ones, and finally
 * the white title centred in TitleRect.
 */
#include "trainer/ui/SkyPicture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

QImage PaintSky(const TSkyLook& look) {
  const int w = look.Size.width(), h = look.Size.height();
  QImage image(w, h, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, h);
  sky.setStops(look.Sky);
  p.fillRect(image.rect(), sky);
  p.setPen(Qt::NoPen);
  if (look.Sun) {
    constexpr double kRadius = 60;
    QRadialGradient sun(*look.Sun, kRadius);
    sun.setColorAt(0, QColor(255, 250, 220));
    sun.setColorAt(0.7, QColor(255, 226, 150, 220));
    // The glow fades to full transparency at its rim, so the sun has no hard edge.
    sun.setColorAt(1, QColor(255, 226, 150, 0));
    p.setBrush(sun);
    p.drawEllipse(*look.Sun, kRadius, kRadius);
  }
  for (const TSkyHill& hill : look.Hills) {
    QPainterPath path;
    // Starting and ending on the bottom edge closes the hill's area down to the image's foot.
    path.moveTo(0, h);
    path.lineTo(0, hill.Left);
    path.cubicTo(w * 0.3, hill.FirstControl, w * 0.6, hill.SecondControl, w, hill.Right);
    path.lineTo(w, h);
    path.closeSubpath();
    p.setBrush(hill.Colour);
    p.drawPath(path);
  }
  QFont font("DejaVu Serif");
  font.setPointSize(look.TitlePoints);
  font.setItalic(true);
  p.setFont(font);
  p.setPen(QColor(255, 255, 255, look.TitleAlpha));
  p.drawText(look.TitleRect, Qt::AlignCenter, "Видолик");
  return image;
}
