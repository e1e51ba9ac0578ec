// tool: qt xcb
// Timing of the exercise run in the real run window on a 1920x1080 screen, for three sets
// of 30 items (a double and a stimulus picture each), each through its display phase and
// its answer phase:
//   hd       60 baseline JPEGs of 1920x1080 with the detail of a photo
//   camera   60 progressive JPEGs of 4000x3000, as cameras save pictures for the web
//   huge     the hd set with one progressive 8000x8000 picture in each phase
// For every set: the tick intervals and the drift between the ticks counted and the time
// elapsed (stated per 10 minutes), the time from the tick that changes the picture to the
// new picture drawn into the window's buffer and to its pixels reaching the X server (seen
// by a second connection to the display with the DAMAGE extension), how much longer than its
// ticks each picture of the display phase stays on screen, any wait before a phase, and the
// memory the set costs.
// On X, after each set, the same pictures go on the same display with the least work, as the
// floor the run window is judged against in the same run (these machines are shared, so a
// ratio holds where a time does not): a shared-memory put followed by XSync, and a minimal Qt
// widget that repaints a prepared picture at each tick of a precise 100 ms timer.
//   bench_run [seconds a picture is shown, 1..20 (default 1)] [ticks before each answer (10)]
//             [sets, comma-separated (hd,camera,huge)] [items a set (30)]
// With QT_QPA_PLATFORM unset it runs offscreen on a 1920x1080 screen (nothing reaches a
// display there, so only the drawn time is known); under
// xvfb-run -a -s "-screen 0 1920x1080x24" with QT_QPA_PLATFORM=xcb it runs on X and prints
// the summary lines ("ROW<TAB>figure<TAB>value<TAB>goal<TAB>met").
// 20 seconds a picture makes each display phase 10 minutes long.
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <malloc.h>

#include "platform/core/Cp1251.h"
#include "platform/core/Files.h"
#include "platform/core/Messages.h"
#include "platform/qt/Application.h"
#include "platform/qt/Conversions.h"
#include "platform/qt/Picture.h"
#include "tools/bench/DamageWatch.h"
#include "tools/bench/LabStore.h"
#include "tools/bench/Row.h"
#include "tools/bench/ShmFloor.h"
#include "trainer/data/FileVL.h"
#include "trainer/data/VarVL.h"
#include "trainer/ui/AdminVL.h"
#include "trainer/ui/TestVL.h"

using namespace bench;

namespace {

// Items a set holds: 30, fewer for a quick look.
int kItems = 30;
constexpr int kInterval = 100;
// A picture is on time when its pixels reach the display within a frame of 60 Hz.
constexpr double kOnTimeMs = 16;
constexpr double kTenMinutesMs = 600000;

// A picture with the detail of a photo: smooth colour fields, shapes and fine noise of up to
// `noise` levels, so that decoding costs what a real photo costs (a camera's sensor noise
// and fine texture is the larger noise).
QImage PhotoLike(int width, int height, uint32_t seed, int noise) {
  QImage image(width, height, QImage::Format_RGB32);
  std::mt19937 random(seed);
  const double fx = 2 + random() % 5, fy = 2 + random() % 5, phase = random() % 100;
  std::vector<int> red(width), green(height), blue(width + height);
  for (int x = 0; x < width; ++x) red[x] = int(120 + 100 * std::sin(fx * x / width * 6.28 + phase));
  for (int y = 0; y < height; ++y)
    green[y] = int(120 + 100 * std::sin(fy * y / height * 6.28 + phase / 2));
  for (int i = 0; i < width + height; ++i)
    blue[i] = int(120 + 100 * std::sin(double(i) / width * 9.42));
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const uint32_t bits = random();
      const int n = noise;
      line[x] = qRgb(std::clamp(red[x] + int(bits % n), 0, 255),
                     std::clamp(green[y] + int((bits >> 8) % n), 0, 255),
                     std::clamp(blue[x + y] + int((bits >> 16) % n), 0, 255));
    }
  }
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const int scale = std::max(1, width / 1920);
  for (int i = 0; i < 40; ++i) {
    painter.setBrush(QColor::fromHsv(int(random() % 360), 200, 220));
    painter.drawEllipse(QPoint(int(random() % width), int(random() % height)),
                        scale * int(20 + random() % 200), scale * int(20 + random() % 200));
  }
  return image;
}

// Writes a JPEG with libjpeg's usual 2x2 chroma subsampling, progressive or baseline.
void WriteJpegFile(const QString& path, const QImage& image, int quality, bool progressive) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(image.width());
  cinfo.image_height = JDIMENSION(image.height());
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(int(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  WriteFileAtomic(path.toStdString(), std::string(reinterpret_cast<char*>(buffer), size));
  std::free(buffer);
}

struct TKind {
  int Width, Height, Noise, Quality;
  bool Progressive;
};
// What the sets hold: pictures saved for the screen, and camera pictures saved for the web.
constexpr TKind kScreenPicture{1920, 1080, 24, 85, false};
constexpr TKind kCameraPicture{4000, 3000, 64, 92, true};
constexpr TKind kHugePicture{8000, 8000, 128, 92, true};

// A few distinct pictures of one kind, written at once; a set's files are copies of them.
std::vector<QString> WriteSources(const QString& folder, const QString& stem, int count,
                                  const TKind& kind, uint32_t seed) {
  std::vector<std::future<QString>> jobs;
  for (int i = 0; i < count; ++i)
    jobs.push_back(std::async(std::launch::async, [=] {
      const QString path = folder + "/" + stem + QString::number(i) + ".jpg";
      WriteJpegFile(path, PhotoLike(kind.Width, kind.Height, seed + uint32_t(i), kind.Noise),
                    kind.Quality, kind.Progressive);
      return path;
    }));
  std::vector<QString> paths;
  for (auto& job : jobs) paths.push_back(job.get());
  return paths;
}

struct TBenchSet {
  std::string Key, Name;
  int Exercise = 0;
  std::string Folder;
  double PictureKB = 0;
};

// Writes set 1 of exercise `exercise`: item k shows d<k>.jpg, then asks with s<k>.jpg;
// `source(k, stimulus)` names the picture each is a copy of.
std::string WriteSet(const std::string& programFolder, int exercise,
                     const std::function<QString(int, bool)>& source) {
  const std::string folder = SetFolderPath(programFolder, false, exercise, 1);
  QDir().mkpath(Q(folder));
  std::string text = "Картинок в наборе :" + std::to_string(kItems) + "\r\n";
  for (int k = 1; k <= kItems; ++k) {
    text += "d" + std::to_string(k) + ".jpg, s" + std::to_string(k) + ".jpg: кот\r\n";
    for (bool stimulus : {false, true}) {
      const QString to = Q(folder + (stimulus ? "s" : "d") + std::to_string(k) + ".jpg");
      QFile::remove(to);
      QFile::copy(source(k, stimulus), to);
    }
  }
  WriteFileAtomic(folder + "Набор.txt", Utf8ToCp1251(text));
  return folder;
}

long StatusKB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size());
  return 0;
}

// The peak resident size starts again from the present one.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The moment the last of a picture's pixels reached the server: the damage reported in
// `window` on the picture's rectangle from `from` on, before `until`, until the rectangle is
// covered.
std::optional<Clock::time_point> CoveredAt(const std::vector<TDamageWatch::TRect>& rects,
                                           uint32_t window, const QRect& place,
                                           Clock::time_point from, Clock::time_point until) {
  const QRect target = place.adjusted(1, 1, -1, -1);
  QRegion covered;
  for (const auto& r : rects) {
    if (r.Window != window || r.At < from || r.At >= until) continue;
    const QRect rect(r.X, r.Y, r.W, r.H);
    if (!rect.intersects(target)) continue;
    covered += rect;
    if (covered.intersected(target) == QRegion(target)) return r.At;
  }
  return std::nullopt;
}

// Where a picture lies when centred in `area`, as the run window shows it.
QRect Centred(const QRect& area, const QSize& size) {
  return QRect(area.x() + (area.width() - size.width()) / 2,
               area.y() + (area.height() - size.height()) / 2, size.width(), size.height());
}

// One stretch of ticks of a phase.
struct TPhase {
  std::vector<double> Ticks;    // ms since the bench started
  std::vector<double> Handler;  // ms each tick took to handle
  double Pressed = -1;          // the press that asked for the phase
};

struct TPhaseFigures {
  TStats Intervals, Handler;
  int Ticks = 0;
  double Elapsed = 0, Drift = 0, DriftPer10Min = 0, Wait = 0;
};

// Drift: the time from the first tick to the last beside the ticks counted between them.
TPhaseFigures Figures(const TPhase& p) {
  TPhaseFigures f;
  std::vector<double> gaps;
  for (size_t i = 1; i < p.Ticks.size(); ++i) gaps.push_back(p.Ticks[i] - p.Ticks[i - 1]);
  f.Intervals = Stats(gaps);
  f.Handler = Stats(p.Handler);
  f.Ticks = int(p.Ticks.size());
  if (p.Ticks.size() > 1) {
    f.Elapsed = p.Ticks.back() - p.Ticks.front();
    f.Drift = f.Elapsed - double(f.Ticks - 1) * kInterval;
    f.DriftPer10Min = f.Drift / f.Elapsed * kTenMinutesMs;
  }
  // The first tick comes one interval after the phase has begun.
  if (!p.Ticks.empty() && p.Pressed >= 0)
    f.Wait = std::max(0.0, p.Ticks.front() - kInterval - p.Pressed);
  return f;
}

void PrintPhase(const char* name, const TPhaseFigures& f) {
  std::printf(
      "  %s: %d ticks in %.1f s; drift %+.2f ms, %+.1f ms per 10 min; waited %.0f ms before it\n",
      name, f.Ticks, f.Elapsed / 1000, f.Drift, f.DriftPer10Min, f.Wait);
  std::printf("    interval ms: mean %.3f  stddev %.3f  median %.3f  p99 %.3f  max %.3f\n",
              f.Intervals.mean, f.Intervals.stddev, f.Intervals.median, f.Intervals.p99,
              f.Intervals.max);
  std::printf("    tick handler ms: median %.3f  p99 %.3f  max %.3f\n", f.Handler.median,
              f.Handler.p99, f.Handler.max);
}

// A picture put on screen by a tick.
struct TShown {
  int Phase = 0;
  qint64 Key = 0;       // the pixmap's
  double Tick = 0;      // the tick's start
  double Drawn = -1;    // its first paint into the window's buffer ended
  double Flushed = -1;  // its pixels had all reached the X server
  QRect Rect;           // where it lies in the window
};

struct TResult {
  bool Ok = false;
  std::string Failure;
  TPhaseFigures Display, Answers;
  std::vector<TShown> Shown;
  int PicPeriod = 0;
  long PeakKB = 0, StartKB = 0;
  // From the set's start (its notice shown) to the pictures of each phase all ready.
  double DisplayReady = -1, AnswersReady = -1;
};

class TBench {
public:
  TBench(TFTest& window, TDamageWatch* watch, int answerTicks)
      : window_(window), run_(window.Run), watch_(watch), answerTicks_(answerTicks) {
    clock_.start();
    filter_.f = [this](QObject* o, QEvent* e) { return Filter(o, e); };
    window.Timer1->installEventFilter(&filter_);
    window.Image->installEventFilter(&filter_);
    QObject::connect(window.Timer1, &QTimer::timeout, &window, [this] { AfterTick(); });
    QObject::connect(&window.Pictures, &TPreparedPictures::Progress, &window, [this] {
      const double at = Now() - started_;
      if (result_.DisplayReady < 0 && window_.Pictures.Ready(0, kItems) == kItems)
        result_.DisplayReady = at;
      if (result_.AnswersReady < 0 && window_.Pictures.Ready(kItems, kItems) == kItems)
        result_.AnswersReady = at;
    });
  }

  double Now() const { return double(clock_.nsecsElapsed()) / 1e6; }

  TResult RunSet(const TBenchSet& set) {
    result_ = TResult{};
    display_ = TPhase{};
    answers_ = TPhase{};
    phase_ = nullptr;
    TSharedState& state = window_.State;
    state.CurrentExercise = set.Exercise;
    state.SetsDone = 0;
    state.SetFolderCount = 1;
    state.WarmUp = false;
    if (!LoadSet(state, set.Folder)) {
      result_.Failure = "the set did not load";
      return result_;
    }
    ResetPeakMemory();
    result_.StartKB = StatusKB("VmRSS");
    TScopedRecordingSink messages;
    started_ = Now();  // the window shows and starts the set in exec
    QTimer::singleShot(500, &window_, [this] {
      if (watch_) watch_->Watch(windowId_ = uint32_t(window_.winId()));
      Press(display_);
    });
    const int code = window_.exec();
    result_.PeakKB = StatusKB("VmHWM");
    result_.PicPeriod = run_.PicPeriod;
    result_.Display = Figures(display_);
    result_.Answers = Figures(answers_);
    for (TShown& s : result_.Shown)
      if (drawnAt_.count(s.Key)) s.Drawn = drawnAt_[s.Key];
    if (watch_) Attribute(watch_->Rects());
    int drawn = 0;
    for (const TShown& s : result_.Shown) drawn += s.Drawn >= 0;
    result_.Ok = code == int(TRunResult::Abort) && messages.Texts().empty() && drawn == 2 * kItems;
    if (!result_.Ok)
      result_.Failure = "result " + std::to_string(code) + ", " + std::to_string(drawn) +
                        " pictures drawn" +
                        (messages.Texts().empty() ? "" : ", message: " + messages.Texts().front());
    return result_;
  }

private:
  struct TFilter : QObject {
    std::function<bool(QObject*, QEvent*)> f;
    bool eventFilter(QObject* o, QEvent* e) override { return f(o, e); }
  };

  void Press(TPhase& phase) {
    phase.Pressed = Now();
    QTest::keyClick(&window_, Qt::Key_Space);
  }

  // A tick of a running phase: the display (2) or the answers (4) begun.
  bool PhaseTick() const {
    return (run_.RunPhase == TRunPhase::Display || run_.RunPhase == TRunPhase::Answers) &&
           !run_.ResultsPause;
  }

  bool Filter(QObject* o, QEvent* e) {
    if (o == window_.Timer1 && e->type() == QEvent::Timer) {
      tickStart_ = Now();
      phase_ = !PhaseTick() ? nullptr : run_.RunPhase == TRunPhase::Display ? &display_ : &answers_;
      if (phase_) phase_->Ticks.push_back(tickStart_);
    } else if (o == window_.Image && e->type() == QEvent::Paint &&
               !window_.Image->pixmap().isNull() &&
               !drawnAt_.count(window_.Image->pixmap().cacheKey())) {
      // The first paint of a new picture, within its tick or after it: paint here, to see
      // when the painting ends.
      const qint64 key = window_.Image->pixmap().cacheKey();
      window_.Image->removeEventFilter(&filter_);
      static_cast<QObject*>(window_.Image)->event(e);
      window_.Image->installEventFilter(&filter_);
      drawnAt_[key] = Now();
      return true;
    }
    return false;
  }

  // The picture a tick set is seen after its handler; its paint may have come inside the
  // handler or comes later, and is matched by the pixmap.
  void AfterTick() {
    const double spent = Now() - tickStart_;
    if (phase_) phase_->Handler.push_back(spent);
    const QPixmap pixmap = window_.Image->pixmap();
    if (!pixmap.isNull() && pixmap.cacheKey() != shownKey_) {
      shownKey_ = pixmap.cacheKey();
      TShown shown;
      shown.Phase = int(run_.RunPhase);
      shown.Key = shownKey_;
      shown.Tick = tickStart_;
      shown.Rect = Centred(window_.Image->geometry(), pixmap.size());
      result_.Shown.push_back(shown);
    }
    if (run_.RunPhase == TRunPhase::AnswersNotice && !run_.TimerOn && answers_.Pressed < 0) {
      QTimer::singleShot(200, &window_, [this] { Press(answers_); });
    } else if (run_.RunPhase == TRunPhase::Answers && run_.AnswerPending &&
               run_.TickCount >= answerTicks_) {
      QTest::keyClick(window_.EOtvet, Qt::Key_A, Qt::NoModifier);
      QTest::keyClick(window_.EOtvet, Qt::Key_Return);
    } else if (run_.ResultsPause && !closing_) {
      closing_ = true;
      QTimer::singleShot(200, &window_, [this] {
        closing_ = false;
        QTest::keyClick(&window_, Qt::Key_Space);
      });
    }
  }

  // The moment the last of a picture's pixels reached the server: the damage reported on
  // its rectangle after its tick, until the rectangle is covered.
  void Attribute(const std::vector<TDamageWatch::TRect>& rects) {
    const auto start = Clock::now() - std::chrono::nanoseconds(clock_.nsecsElapsed());
    const auto at = [&](double ms) {
      return start + std::chrono::duration_cast<Clock::duration>(
                         std::chrono::duration<double, std::milli>(ms));
    };
    for (size_t i = 0; i < result_.Shown.size(); ++i) {
      TShown& s = result_.Shown[i];
      const auto until =
          i + 1 < result_.Shown.size() ? at(result_.Shown[i + 1].Tick) : Clock::time_point::max();
      if (const auto covered = CoveredAt(rects, windowId_, s.Rect, at(s.Tick), until))
        s.Flushed = Ms(*covered - start);
    }
  }

  TFTest& window_;
  TTestRun& run_;
  TDamageWatch* watch_;
  uint32_t windowId_ = 0;
  int answerTicks_;
  QElapsedTimer clock_;
  TFilter filter_;
  TResult result_;
  TPhase display_, answers_;
  TPhase* phase_ = nullptr;
  double tickStart_ = 0;
  double started_ = 0;
  std::map<qint64, double> drawnAt_;  // pixmap -> its first paint ended
  qint64 shownKey_ = 0;
  bool closing_ = false;
};

// Qt's least for a picture swap: a full-screen widget that only copies a prepared picture
// to where the run window shows it.
class TMinimalPicture : public QWidget {
public:
  TMinimalPicture() { setAttribute(Qt::WA_OpaquePaintEvent); }

  void Show(const QPixmap& picture, const QRect& place) {
    picture_ = picture;
    place_ = place;
    repaint(place);
  }

protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    for (const QRect& r : event->region() - place_) painter.fillRect(r, Qt::black);
    if (!picture_.isNull()) painter.drawPixmap(place_.topLeft(), picture_);
  }

private:
  QPixmap picture_;
  QRect place_;
};

// The floors a set's run is compared with: ms from each tick (or put) to the picture's
// pixels at the server.
struct TFloors {
  std::vector<double> Shm, Qt;
  std::string Failure;
};

// Ticks of the minimal widget, each showing the next picture, until `count` are shown.
std::vector<double> MinimalQtFlushes(const std::vector<QImage>& pictures, const QRect& area,
                                     TDamageWatch& watch, int count) {
  std::vector<QPixmap> pixmaps;
  for (const QImage& p : pictures) pixmaps.push_back(QPixmap::fromImage(p));
  TMinimalPicture widget;
  widget.setGeometry(QGuiApplication::primaryScreen()->geometry());
  widget.show();
  if (!QTest::qWaitForWindowExposed(&widget)) return {};
  const auto window = uint32_t(widget.winId());
  watch.Watch(window);

  struct TTick {
    Clock::time_point At;
    QRect Place;
  };
  std::vector<TTick> ticks;
  QEventLoop loop;
  QTimer timer;
  timer.setTimerType(Qt::PreciseTimer);
  timer.setInterval(kInterval);
  QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
    const auto at = Clock::now();
    const QPixmap& picture = pixmaps[ticks.size() % pixmaps.size()];
    const QRect place = Centred(area, picture.size());
    widget.Show(picture, place);
    ticks.push_back({at, place});
    if (int(ticks.size()) == count) loop.quit();
  });
  timer.start();
  loop.exec();
  timer.stop();
  // The last picture's damage is still on its way to the watching connection.
  QTimer::singleShot(3 * kInterval, &loop, &QEventLoop::quit);
  loop.exec();

  const auto rects = watch.Rects();
  std::vector<double> flushes;
  for (size_t i = 0; i < ticks.size(); ++i) {
    const auto until = i + 1 < ticks.size() ? ticks[i + 1].At : Clock::time_point::max();
    if (const auto covered = CoveredAt(rects, window, ticks[i].Place, ticks[i].At, until))
      flushes.push_back(Ms(*covered - ticks[i].At));
  }
  return flushes;
}

// The set's first pictures, fitted to the picture area as the run fits them, put on the
// display with the least work and by the minimal Qt widget, as many times as the run showed
// pictures.
TFloors MeasureFloors(const TBenchSet& set, const QRect& area, TDamageWatch& watch) {
  TFloors floors;
  std::vector<QImage> pictures;
  for (int k = 1; k <= std::min(kItems, 4); ++k)
    for (const char* kind : {"d", "s"})
      pictures.push_back(
          LoadPictureToFit(QString::fromStdString(set.Folder + kind + std::to_string(k) + ".jpg"),
                           area.size()));
  const TShmFloor shm = MeasureShmFloor(pictures, area, 2 * kItems, kInterval);
  floors.Shm = shm.Puts;
  floors.Failure = shm.Failure;
  floors.Qt = MinimalQtFlushes(pictures, area, watch, 2 * kItems);
  if (floors.Qt.empty() && floors.Failure.empty())
    floors.Failure = "the minimal widget's pictures were not seen";
  return floors;
}

std::string LoadAverage() {
  std::ifstream file("/proc/loadavg");
  std::string a, b, c;
  file >> a >> b >> c;
  return a + " " + b + " " + c;
}

void Report(const TBenchSet& set, const TResult& r, bool onX, const TFloors* floors) {
  std::printf("== set %s (%s, %.0f KB a picture), display period %d ticks\n", set.Key.c_str(),
              set.Name.c_str(), set.PictureKB, r.PicPeriod);
  if (!r.Ok) {
    std::printf("  unexpected end: %s\n", r.Failure.c_str());
    Row("run " + set.Name + ": the set ran through", "no: " + r.Failure, "yes", "no");
    return;
  }
  PrintPhase("display phase", r.Display);
  PrintPhase("answer phase", r.Answers);
  std::vector<double> drawn, flushed, stretch;
  double flushedMax[5] = {0, 0, 0, 0, 0};  // by phase
  int unflushed = 0;
  for (size_t i = 0; i < r.Shown.size(); ++i) {
    const TShown& s = r.Shown[i];
    drawn.push_back(s.Drawn - s.Tick);
    if (s.Flushed >= 0) {
      flushed.push_back(s.Flushed - s.Tick);
      flushedMax[std::clamp(s.Phase, 0, 4)] =
          std::max(flushedMax[std::clamp(s.Phase, 0, 4)], s.Flushed - s.Tick);
    } else {
      ++unflushed;
    }
    // How much longer than its ticks a picture of the display stayed: from its pixels on
    // screen to the next picture's.
    if (s.Phase == 2 && i + 1 < r.Shown.size() && r.Shown[i + 1].Phase == 2) {
      const TShown& next = r.Shown[i + 1];
      const double from = onX ? s.Flushed : s.Drawn, to = onX ? next.Flushed : next.Drawn;
      if (from >= 0 && to >= 0) stretch.push_back(to - from - double(r.PicPeriod + 1) * kInterval);
    }
  }
  const TStats d = Stats(drawn), f = Stats(flushed), x = Stats(stretch);
  std::printf("  tick to new picture drawn, ms (%zu pictures): median %.2f  p99 %.2f  max %.2f\n",
              drawn.size(), d.median, d.p99, d.max);
  if (onX)
    std::printf(
        "  tick to new picture flushed to X, ms (%zu pictures%s): median %.2f  p99 %.2f  max %.2f"
        " (display %.2f, answers %.2f)\n",
        flushed.size(), unflushed ? ", some never seen whole" : "", f.median, f.p99, f.max,
        flushedMax[2], flushedMax[4]);
  double shortest = 0;
  for (double v : stretch) shortest = std::min(shortest, v);
  std::printf(
      "  display: picture on screen beyond its ticks, ms (%zu): median %.2f  max %.2f  least "
      "%.2f\n",
      stretch.size(), x.median, x.max, shortest);
  std::printf("  memory: %.0f MB resident at the set's start, peak %.0f MB (+%.0f MB)\n",
              double(r.StartKB) / 1024, double(r.PeakKB) / 1024,
              double(r.PeakKB - r.StartKB) / 1024);
  std::printf(
      "  pictures ready after the set's start: the display's in %.2f s, the answers' in %.2f s\n",
      r.DisplayReady / 1000, r.AnswersReady / 1000);

  if (!onX) return;
  const double worstDrift =
      std::max(std::abs(r.Display.DriftPer10Min), std::abs(r.Answers.DriftPer10Min));
  const double longestGap = std::max(r.Display.Intervals.max, r.Answers.Intervals.max);
  const std::string name = "run " + set.Name;
  Row(name + ": new picture after its tick, flushed to X (max)",
      unflushed ? Format("%d never seen whole", unflushed)
                : Format("%.1f ms (drawn %.1f)", f.max, d.max),
      Format("<= %.0f ms", kOnTimeMs), !unflushed && f.max <= kOnTimeMs);
  Row(name + ": drift per 10 min (display, answers)",
      Format("%+.0f, %+.0f ms", r.Display.DriftPer10Min, r.Answers.DriftPer10Min),
      Format("< %d ms", kInterval), worstDrift < kInterval);
  Row(name + ": longest gap between ticks", Format("%.1f ms", longestGap),
      Format("<= %.0f ms", kInterval + kOnTimeMs), longestGap <= kInterval + kOnTimeMs);
  Row(name + ": picture on screen beyond its ticks (max)", Format("%.1f ms", x.max),
      Format("<= %.0f ms", kOnTimeMs), !stretch.empty() && x.max <= kOnTimeMs);
  Row(name + ": wait before the display, the answers",
      Format("%.1f s, %.1f s", r.Display.Wait / 1000, r.Answers.Wait / 1000));
  Row(name + ": memory (peak over the start), display's pictures ready",
      Format("+%.0f MB, %.1f s", double(r.PeakKB - r.StartKB) / 1024, r.DisplayReady / 1000));

  if (!floors) return;
  if (!floors->Failure.empty() || floors->Shm.empty() || floors->Qt.empty() || flushed.empty()) {
    std::printf("  floors: not measured: %s\n", floors->Failure.c_str());
    Row(name + ": flushed median, to a minimal Qt widget's", "not measured: " + floors->Failure,
        "<= 1.5x", "no");
    return;
  }
  const TStats shm = Stats(floors->Shm), qt = Stats(floors->Qt);
  std::printf(
      "  floor, shared-memory put and sync, ms (%zu): median %.2f  p99 %.2f  max %.2f\n"
      "  floor, minimal Qt widget, tick to flushed, ms (%zu): median %.2f  p99 %.2f  max %.2f\n",
      floors->Shm.size(), shm.median, shm.p99, shm.max, floors->Qt.size(), qt.median, qt.p99,
      qt.max);
  constexpr double kToQtGoal = 1.5;
  const double toQt = f.median / qt.median;
  Row(name + ": flushed median, to a minimal Qt widget's",
      Format("%.1f / %.1f ms = %.2fx", f.median, qt.median, toQt), Format("<= %.1fx", kToQtGoal),
      toQt <= kToQtGoal);
  Row(name + ": flushed median, to the shared-memory floor",
      Format("%.1f / %.1f ms = %.2fx", f.median, shm.median, f.median / shm.median));
  Row(name + ": flushed max, to the Qt widget's, to the floor",
      Format("%.1f ms: %.2fx of %.1f, %.2fx of %.1f", f.max, f.max / qt.max, qt.max,
             f.max / shm.max, shm.max));
}

}  // namespace

int main(int argc, char** argv) {
  // As the training program's main sets it (trainer/Vidolik.cpp), so that the memory
  // figures are the program's.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QTemporaryDir temp;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    const QString config = temp.path() + "/screen.json";
    WriteFileAtomic(config.toStdString(),
                    "{\"screens\":[{\"name\":\"bench\",\"x\":0,\"y\":0,\"width\":1920,"
                    "\"height\":1080,\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}]}");
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
  }
  TApplication app(argc, argv);
  const int tMax = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 20) : 1;
  const int answerTicks = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  const std::string chosen = argc > 3 ? argv[3] : "hd,camera,huge";
  if (argc > 4) kItems = std::clamp(std::atoi(argv[4]), 2, 30);
  const bool onX = QGuiApplication::platformName() == "xcb";

  TSharedState state;
  state.ProgramFolder = temp.path().toStdString() + "/";
  const QString sources = temp.path() + "/sources";
  QDir().mkpath(sources);

  std::vector<TBenchSet> sets;
  const auto wanted = [&](const char* key) {
    return ("," + chosen + ",").find(std::string(",") + key + ",") != std::string::npos;
  };
  const auto t0 = Clock::now();
  std::vector<QString> hd;
  if (wanted("hd") || wanted("huge")) hd = WriteSources(sources, "hd", 8, kScreenPicture, 1);
  const auto pick = [](const std::vector<QString>& from, int k, bool stimulus) {
    return from[size_t(2 * k + (stimulus ? 1 : 0)) % from.size()];
  };
  if (wanted("hd")) {
    const std::string folder =
        WriteSet(state.ProgramFolder, 1, [&](int k, bool s) { return pick(hd, k, s); });
    sets.push_back({"hd", std::to_string(kItems) + " x 1920x1080", 1, folder,
                    double(QFileInfo(hd[0]).size()) / 1024});
  }
  if (wanted("camera")) {
    const auto camera = WriteSources(sources, "camera", 6, kCameraPicture, 100);
    const std::string folder =
        WriteSet(state.ProgramFolder, 2, [&](int k, bool s) { return pick(camera, k, s); });
    sets.push_back({"camera", std::to_string(kItems) + " x progressive 4000x3000", 2, folder,
                    double(QFileInfo(camera[0]).size()) / 1024});
  }
  if (wanted("huge")) {
    const auto huge = WriteSources(sources, "huge", 1, kHugePicture, 200);
    // A double and a stimulus a third and two thirds of the way: one in each phase.
    const std::string folder = WriteSet(state.ProgramFolder, 3, [&](int k, bool s) {
      return (k == kItems / 3 && !s) || (k == 2 * kItems / 3 && s) ? huge[0] : pick(hd, k, s);
    });
    sets.push_back({"huge", std::to_string(kItems) + " x 1920x1080 with a progressive 8000x8000", 3,
                    folder, double(QFileInfo(huge[0]).size()) / 1024});
  }
  std::printf("pictures written in %.1f s\n", Ms(Clock::now() - t0) / 1000);

  // The cost of one picture of each kind, apart from the run.
  const QSize area(1920 - 169, 1080 - 114);
  for (const TBenchSet& set : sets) {
    const QString path =
        Q(set.Folder + (set.Key == "huge" ? "d" + std::to_string(kItems / 3) + ".jpg" : "d1.jpg"));
    std::vector<double> decode;
    for (int i = 0; i < 3; ++i) {
      const auto t = Clock::now();
      LoadPictureFor(path, area);
      decode.push_back(Ms(Clock::now() - t));
    }
    std::printf("decoding one picture of set %s to the picture area, median of 3: %.1f ms\n",
                set.Key.c_str(), Stats(decode).median);
  }

  TScopedRecordingSink noMessages;
  TUserFile store;
  SignInFirstLabUser(state, store);
  TFmAdmin admin{state};
  admin.TMax->setValue(tMax);
  TFTest window{state};
  TDamageWatch watch;
  bool watching = false;
  if (onX) {
    watching = watch.Start();
    if (!watching) std::printf("the display has no DAMAGE extension: flush times unknown\n");
  }
  TBench bench(window, watching ? &watch : nullptr, answerTicks);
  std::printf(
      "platform %s, screen %dx%d, picture area %dx%d, %d s a picture, tick %d ms, load %s\n",
      qPrintable(QGuiApplication::platformName()), window.width(), window.height(),
      window.Image->width(), window.Image->height(), tMax, kInterval, LoadAverage().c_str());

  bool ok = true;
  for (const TBenchSet& set : sets) {
    const TResult r = bench.RunSet(set);
    std::optional<TFloors> floors;
    if (watching && r.Ok) floors = MeasureFloors(set, window.Image->geometry(), watch);
    Report(set, r, watching, floors ? &*floors : nullptr);
    ok = ok && r.Ok;
  }
  watch.Stop();
  state.UserFile = nullptr;
  return ok ? 0 : 1;
}
