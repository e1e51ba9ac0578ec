#pragma once
// The drawn picture of the training program's own windows (the main window beside its
// panel, the about window under its texts): a sky gradient, a low sun where the window has
// one, soft hills one before the other, and the program's name over the sky. Each window
// gives its own look.
#include <QColor>
#include <QGradientStops>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QSize>

#include <optional>
#include <vector>

// A hill from the left edge to the right: heights (y) at the left edge, at the curve's two
// control points (a third and three fifths of the width across) and at the right edge.
struct TSkyHill {
  QColor Colour;
  double Left, FirstControl, SecondControl, Right;
};

struct TSkyLook {
  QSize Size;
  QGradientStops Sky;           // top (0) to bottom (1)
  std::optional<QPointF> Sun;   // its centre, when the sky has one
  std::vector<TSkyHill> Hills;  // drawn in order, the farthest first
  int TitlePoints = 0;          // the name's size in points
  int TitleAlpha = 255;         // the name is white, this opaque
  QRect TitleRect;              // the name stands centred in it
};

QImage PaintSky(const TSkyLook& look);
