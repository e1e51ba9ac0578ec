#pragma once
// A picture brought down to the size it is shown at, smoothly, on the calling thread. Qt's
// own smooth scaling hands a large picture to Qt's global thread pool, whose threads run at
// normal priority: a thread that decodes pictures at a low priority, so that the ticks and the
// drawing come first, would have the heaviest part of its work done at normal priority after
// all. Done here, it is not. A picture in another pixel format is converted by Qt first; the
// run's JPEGs are decoded in the screen's format and need no conversion.
#include <QImage>
#include <QSize>

// `picture` in the format the screen paints without converting (32-bit, premultiplied where
// it has alpha), at most `area` in size with its proportions; never enlarged. Each pixel of the
// result is the average of the source pixels it covers, in proportion to how much of each it
// covers.
QImage FitPicture(const QImage& picture, QSize area);
