#include "platform/qt/Picture.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <string>

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSysInfo>

// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include "platform/core/Errors.h"
#include "platform/qt/PictureFit.h"

namespace {

// The most a picture may take while libjpeg decodes it. A progressive JPEG keeps all its
// coefficients meanwhile, 3 bytes a pixel with the usual chroma subsampling and 6 without,
// however small it is decoded to: 512 MB take a progressive picture of 170 megapixels
// (or of 85 without subsampling). Decoding runs on several threads at once, and a damaged
// header may claim any size.
constexpr long kDecodeMemory = 512L << 20;

[[noreturn]] void Fail(const QString& path, const std::string& reason) {
  throw EError("Не удалось загрузить картинку " + path.toStdString() + ": " + reason);
}

// The whole file; a file that cannot be read fails with the system's reason.
std::string ReadFileBytes(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(path, SystemErrorText(errno));
  std::string data;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      Fail(path, SystemErrorText(err));
    }
    if (n == 0) break;
    data.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return data;
}

// libjpeg reports a fatal error by calling error_exit, which must not return. It jumps back
// to the decoder's setjmp; only libjpeg's C frames and the decoder's own trivially
// destructible locals are skipped, and the error becomes an exception after the jump.
struct TJpegErrors {
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
  char Text[JMSG_LENGTH_MAX];  // the size of a picture too large
  int Code;                    // libjpeg's message code of the error
  bool Truncated;
  bool TooLarge;
};

void OnJpegError(j_common_ptr cinfo) {
  auto* errors = reinterpret_cast<TJpegErrors*>(cinfo->err);
  if (cinfo->err->msg_code == JERR_NO_BACKING_STORE && cinfo->is_decompressor) {
    // More than kDecodeMemory asked for: libjpeg would spill to a backing store it has not.
    const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    errors->TooLarge = true;
    std::snprintf(errors->Text, sizeof errors->Text, "%ux%u", d->image_width, d->image_height);
    std::longjmp(errors->Jump, 1);
  }
  errors->Code = cinfo->err->msg_code;
  std::longjmp(errors->Jump, 1);
}

void OnJpegMessage(j_common_ptr cinfo, int level) {
  auto* errors = reinterpret_cast<TJpegErrors*>(cinfo->err);
  if (level >= 0) return;  // trace messages
  // A warning: the data is corrupt, but libjpeg goes on. A file that simply ends early is
  // filled with grey by libjpeg, which must not pass for a picture.
  ++cinfo->err->num_warnings;
  if (cinfo->err->msg_code == JWRN_JPEG_EOF) errors->Truncated = true;
}

// The DCT scale 1/denominator (8, 4, 2 or 1) giving the smallest picture that still covers
// `bound`; no scaling without a bound.
int ScaleDenominator(int width, int height, QSize bound) {
  if (!bound.isValid() || bound.isEmpty()) return 1;
  for (int d : {8, 4, 2}) {
    const int w = (width + d - 1) / d;
    const int h = (height + d - 1) / d;
    if (w >= bound.width() && h >= bound.height()) return d;
  }
  return 1;
}

// What a decoding gives: the picture as it is stored (3 bytes a pixel, 1 for grey), in the
// screen's 4-byte format, or nothing (the rows are decoded and dropped, so that a picture
// that cannot be loaded is found without keeping one that can).
enum class TJpegOutput { Stored, Screen, Discard };

// Decodes into *image (left alone for Discard); on failure returns false with the reason in
// errors.Text. Keep this function free of objects with destructors: a longjmp may leave it
// at any libjpeg call.
bool DecodeJpeg(const std::string& data, QSize bound, TJpegOutput output, QImage* image,
                TJpegErrors& errors) {
  jpeg_decompress_struct cinfo;
  cinfo.err = jpeg_std_error(&errors.Manager);
  errors.Manager.error_exit = OnJpegError;
  errors.Manager.emit_message = OnJpegMessage;
  errors.Text[0] = '\0';
  errors.Code = 0;
  errors.Truncated = false;
  errors.TooLarge = false;
  if (setjmp(errors.Jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = kDecodeMemory;
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(data.data()),
               static_cast<unsigned long>(data.size()));
  jpeg_read_header(&cinfo, TRUE);

  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  const bool gray = cinfo.jpeg_color_space == JCS_GRAYSCALE;
  const bool screen = output == TJpegOutput::Screen;
  // libjpeg-turbo writes the screen's 0xffRRGGBB words itself, grey ones included.
  const J_COLOR_SPACE screenSpace =
      QSysInfo::ByteOrder == QSysInfo::LittleEndian ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  cinfo.out_color_space = cmyk ? JCS_CMYK : screen ? screenSpace : gray ? JCS_GRAYSCALE : JCS_RGB;
  cinfo.scale_num = 1;
  cinfo.scale_denom =
      static_cast<unsigned>(ScaleDenominator(static_cast<int>(cinfo.image_width),
                                             static_cast<int>(cinfo.image_height), bound));
  jpeg_start_decompress(&cinfo);

  const int width = static_cast<int>(cinfo.output_width);
  const int height = static_cast<int>(cinfo.output_height);
  // A damaged header may claim a giant picture with hardly any data behind it; the limit
  // Qt's own readers keep stops it before memory runs out.
  const double megabytes = static_cast<double>(width) * height * (gray ? 1 : 3) / (1024.0 * 1024.0);
  const int limit = QImageReader::allocationLimit();
  if (limit > 0 && megabytes > limit) {
    errors.TooLarge = true;
    std::snprintf(errors.Text, sizeof errors.Text, "%dx%d", width, height);
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  const bool keep = output != TJpegOutput::Discard;
  if (keep) {
    *image = QImage(width, height,
                    screen ? QImage::Format_RGB32
                    : gray ? QImage::Format_Grayscale8
                           : QImage::Format_RGB888);
    if (image->isNull()) {
      errors.TooLarge = true;
      std::snprintf(errors.Text, sizeof errors.Text, "%dx%d", width, height);
      jpeg_destroy_decompress(&cinfo);
      return false;
    }
  }
  // Adobe writes CMYK inverted (0 = full ink).
  const bool inverted = cmyk && cinfo.saw_Adobe_marker;
  // CMYK is converted from a row of its own; a row that is not kept goes here too.
  JSAMPLE* spareRow = nullptr;
  if (cmyk || !keep) {
    spareRow = static_cast<JSAMPLE*>(
        (*cinfo.mem->alloc_large)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                  static_cast<std::size_t>(width) *
                                      std::max(4, cinfo.output_components)));
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    uchar* line = keep ? image->scanLine(static_cast<int>(cinfo.output_scanline)) : spareRow;
    JSAMPROW row = cmyk ? spareRow : line;
    jpeg_read_scanlines(&cinfo, &row, 1);
    if (cmyk && keep) {
      for (int x = 0; x < width; ++x) {
        int c = spareRow[4 * x], m = spareRow[4 * x + 1], y = spareRow[4 * x + 2],
            k = spareRow[4 * x + 3];
        if (!inverted) {
          c = 255 - c;
          m = 255 - m;
          y = 255 - y;
          k = 255 - k;
        }
        const auto r = static_cast<uchar>(c * k / 255), g = static_cast<uchar>(m * k / 255),
                   b = static_cast<uchar>(y * k / 255);
        if (screen) {
          reinterpret_cast<QRgb*>(line)[x] = qRgb(r, g, b);
        } else {
          line[3 * x] = r;
          line[3 * x + 1] = g;
          line[3 * x + 2] = b;
        }
      }
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return !errors.Truncated;
}

// Why libjpeg could not decode a file, in words a person reads (libjpeg's own are English).
std::string JpegFailure(const TJpegErrors& errors) {
  if (errors.TooLarge) return std::string("картинка слишком велика (") + errors.Text + ")";
  // A file that ends early often fails on what its missing end should have held: the end
  // is the cause.
  if (errors.Truncated) return "файл обрезан, картинка в нём не полностью";
  switch (errors.Code) {
    case JERR_INPUT_EMPTY: return "файл пуст";
    case JERR_INPUT_EOF: return "файл обрезан, картинка в нём не полностью";
    case JERR_NO_SOI: return "это не картинка JPEG";
    case JERR_NOT_COMPILED:
    case JERR_NOTIMPL:
    case JERR_ARITH_NOTIMPL:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_BAD_PRECISION: return "такой вид JPEG не поддерживается";
    default: return "файл повреждён";
  }
}

bool IsJpegName(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

QImage LoadJpeg(const QString& path, QSize bound, TJpegOutput output = TJpegOutput::Stored) {
  const std::string data = ReadFileBytes(path);
  QImage image;
  TJpegErrors errors;
  if (!DecodeJpeg(data, bound, output, &image, errors)) Fail(path, JpegFailure(errors));
  return image;
}

QImage LoadOther(const QString& path) {
  const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
  if (format.isEmpty() || !QImageReader::supportedImageFormats().contains(format))
    Fail(path, "неизвестный формат картинки");
  ReadFileBytes(path);  // the system's reason when the file cannot be read at all
  QImageReader reader(path, format);
  reader.setAutoDetectImageFormat(false);  // the extension decides, as it does for JPEG
  QImage image = reader.read();
  if (image.isNull()) {
    switch (reader.error()) {
      case QImageReader::FileNotFoundError: Fail(path, "файл или папка не найдены");
      case QImageReader::DeviceError: Fail(path, "ошибка чтения");
      case QImageReader::UnsupportedFormatError:
      case QImageReader::InvalidDataError:
      case QImageReader::UnknownError:
      // Qt's reason is English: the format is named instead.
      default: Fail(path, "файл повреждён или это не картинка " + format.toUpper().toStdString());
    }
  }
  return image;
}

}  // namespace

QImage LoadPicture(const QString& path) {
  return IsJpegName(path) ? LoadJpeg(path, QSize()) : LoadOther(path);
}

QImage LoadPictureFor(const QString& path, QSize bound) {
  return IsJpegName(path) ? LoadJpeg(path, bound) : LoadOther(path);
}

QImage LoadPictureToFit(const QString& path, QSize area) {
  const QImage decoded =
      IsJpegName(path) ? LoadJpeg(path, area, TJpegOutput::Screen) : LoadOther(path);
  QImage fitted = FitPicture(decoded, area);
  if (fitted.isNull())
    Fail(path, "картинка слишком велика (" + std::to_string(decoded.width()) + "x" +
                   std::to_string(decoded.height()) + ")");
  return fitted;
}

void CheckPicture(const QString& path, QSize area) {
  if (IsJpegName(path))
    LoadJpeg(path, area, TJpegOutput::Discard);
  else
    LoadOther(path);
}
