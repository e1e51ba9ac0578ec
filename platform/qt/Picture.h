#pragma once
// Picture loading by file extension: ".jpg"/".jpeg" (any letter case) through libjpeg's
// decompression interface, other formats through Qt's image readers. A file that is missing,
// damaged or of no known format throws EError with a clear message naming the file.
#include <QImage>
#include <QSize>
#include <QString>

QImage LoadPicture(const QString& path);

// As LoadPicture, but a JPEG far larger than `bound` is decoded with libjpeg's DCT scaling
// (1/2, 1/4, 1/8) to the smallest size that still covers `bound`: a big photo reaches
// screen size cheaply. Other formats load whole.
QImage LoadPictureFor(const QString& path, QSize bound);

// The picture as the screen shows it in `area`: decoded as LoadPictureFor does, then at most
// `area` in size with its proportions, in the format the screen paints without converting
// (FitPicture). All the work is done on the calling thread. Throws EError as LoadPicture.
QImage LoadPictureToFit(const QString& path, QSize area);

// Decodes the picture as LoadPictureToFit would and keeps nothing: raises the error that
// LoadPictureToFit would raise, if any.
void CheckPicture(const QString& path, QSize area);
