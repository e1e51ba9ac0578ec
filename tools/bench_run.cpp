// tool: qt
// Timing of the exercise run in the real run window: one set of 30 pictures of 1920x1080
// (JPEG, photo-like content) through the display phase and the answer phase, on a
// 1920x1080 screen. Measures the tick intervals (mean, standard deviation, maximum), the
// drift between the ticks counted and the time elapsed, the time the tick handler takes,
// and the time from a tick that changes the picture to the new picture painted, and to the
// next turn of the event loop (after the window's backing store has been flushed).
//   bench_run [seconds a picture is shown, 1..20 (default 1)] [ticks before each answer (10)]
// With QT_QPA_PLATFORM unset it runs offscreen on a 1920x1080 screen; under
// xvfb-run -a -s "-screen 0 1920x1080x24" with QT_QPA_PLATFORM=xcb it runs on X.
// 20 seconds a picture makes the display phase 10 minutes long.
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Cp1251.h"
#include "platform/core/Files.h"
#include "platform/core/Messages.h"
#include "platform/qt/Application.h"
#include "platform/qt/Picture.h"
#include "tools/bench/LabStore.h"
#include "trainer/data/FileVL.h"
#include "trainer/data/VarVL.h"
#include "trainer/ui/AdminVL.h"
#include "trainer/ui/TestVL.h"

using namespace bench;

namespace {

constexpr int kItems = 30;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A picture with the detail of a photo: smooth colour fields, shapes, and fine noise, so
// that decoding costs what a real photo costs.
void WritePhotoLikeJpeg(const QString& path, uint32_t seed) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  std::mt19937 random(seed);
  const double fx = 2 + random() % 5, fy = 2 + random() % 5, phase = random() % 100;
  std::vector<int> red(kWidth), green(kHeight), blue(kWidth + kHeight);
  for (int x = 0; x < kWidth; ++x) red[x] = int(120 + 100 * std::sin(fx * x / kWidth * 6.28 + phase));
  for (int y = 0; y < kHeight; ++y) green[y] = int(120 + 100 * std::sin(fy * y / kHeight * 6.28 + phase / 2));
  for (int i = 0; i < kWidth + kHeight; ++i) blue[i] = int(120 + 100 * std::sin(double(i) / kWidth * 9.42));
  for (int y = 0; y < kHeight; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t bits = random();
      const int noise = int(bits % 24);
      line[x] = qRgb(std::clamp(red[x] + noise, 0, 255), std::clamp(green[y] + noise, 0, 255),
                     std::clamp(blue[x + y] + int((bits >> 8) % 24), 0, 255));
    }
  }
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < 40; ++i) {
    painter.setBrush(QColor::fromHsv(int(random() % 360), 200, 220));
    painter.drawEllipse(QPoint(int(random() % kWidth), int(random() % kHeight)),
                        int(20 + random() % 200), int(20 + random() % 200));
  }
  painter.end();
  QImageWriter writer(path, "jpeg");
  writer.setQuality(85);
  if (!writer.write(image)) {
    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
    std::exit(2);
  }
}

// One continuous stretch of the timer: the ticks of a phase.
struct TStretch {
  double Start = -1;  // when the timer was started
  std::vector<double> Ticks;
};

struct TPhaseFigures {
  TStats Intervals, Handler;
  double Drift = 0;
  int Ticks = 0;
  double Elapsed = 0;
};

TPhaseFigures Figures(const TStretch& s, const std::vector<double>& handler, int interval) {
  TPhaseFigures f;
  std::vector<double> gaps;
  for (size_t i = 1; i < s.Ticks.size(); ++i) gaps.push_back(s.Ticks[i] - s.Ticks[i - 1]);
  f.Intervals = Stats(gaps);
  f.Handler = Stats(handler);
  f.Ticks = int(s.Ticks.size());
  if (!s.Ticks.empty()) {
    f.Elapsed = s.Ticks.back() - s.Start;
    f.Drift = f.Elapsed - double(f.Ticks) * interval;
  }
  return f;
}

void PrintPhase(const char* name, const TPhaseFigures& f, int interval) {
  std::printf("%s: %d ticks in %.1f s; drift %+.2f ms (goal under one tick, %d ms)\n", name,
              f.Ticks, f.Elapsed / 1000, f.Drift, interval);
  std::printf("  interval ms: mean %.3f  stddev %.3f (goal < 1)  median %.3f  p99 %.3f  max %.3f\n",
              f.Intervals.mean, f.Intervals.stddev, f.Intervals.median, f.Intervals.p99,
              f.Intervals.max);
  std::printf("  tick handler ms: median %.3f  p99 %.3f  max %.3f\n", f.Handler.median,
              f.Handler.p99, f.Handler.max);
}

}  // namespace

int main(int argc, char** argv) {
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
  constexpr int kInterval = 100;

  // The program folder: one exercise of one set of 30 items.
  ResetSharedState();
  ProgramFolder = temp.path().toStdString() + "/";
  const std::string setFolder = SetFolderPath(false, 1, 1);
  QDir().mkpath(QString::fromStdString(setFolder));
  std::string setText = "Картинок в наборе :" + std::to_string(kItems) + "\r\n";
  for (int k = 1; k <= kItems; ++k) {
    setText += "d" + std::to_string(k) + ".jpg, s" + std::to_string(k) + ".jpg: кот\r\n";
    WritePhotoLikeJpeg(QString::fromStdString(setFolder + "d" + std::to_string(k) + ".jpg"), k);
    WritePhotoLikeJpeg(QString::fromStdString(setFolder + "s" + std::to_string(k) + ".jpg"), 100 + k);
  }
  WriteFileAtomic(setFolder + "Набор.txt", Utf8ToCp1251(setText));
  const auto pictureBytes = ReadWholeFile(setFolder + "d1.jpg").size();

  TScopedRecordingSink messages;
  TUserFile store;
  SignInFirstLabUser(store);
  CurrentExercise = 1;
  SetsDone = 0;
  SetFolderCount = 1;
  WarmUp = false;
  if (!LoadSet(setFolder)) {
    std::fprintf(stderr, "the set did not load\n");
    return 2;
  }

  // The steps of showing a picture, apart from the run.
  std::vector<double> decode, scale, convert;
  const QSize area(kWidth - 169, kHeight - 114);
  for (int k = 1; k <= 10; ++k) {
    const QString path = QString::fromStdString(setFolder + "d" + std::to_string(k) + ".jpg");
    auto t = Clock::now();
    QImage picture = LoadPictureFor(path, area);
    decode.push_back(Ms(Clock::now() - t));
    t = Clock::now();
    picture = picture.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scale.push_back(Ms(Clock::now() - t));
    t = Clock::now();
    const QPixmap pixmap = QPixmap::fromImage(picture);
    convert.push_back(Ms(Clock::now() - t));
  }
  std::printf("picture steps, medians ms: decode %.2f  smooth scaling %.2f  to pixmap %.2f\n",
              Stats(decode).median, Stats(scale).median, Stats(convert).median);

  TFmAdmin admin;
  admin.TMax->setValue(tMax);
  TFTest window;
  TTestRun& run = window.Run;

  QElapsedTimer clock;
  clock.start();
  const auto now = [&] { return double(clock.nsecsElapsed()) / 1e6; };

  TStretch display, answers;
  std::vector<double> displayHandler, answersHandler;
  std::vector<double> toPainted, toFlushed, toPaintStart;
  // With BENCH_RUN_TRACE naming a file: one line per tick (start ms, handler ms, picture changed).
  std::FILE* trace = qEnvironmentVariableIsEmpty("BENCH_RUN_TRACE")
                         ? nullptr
                         : std::fopen(qgetenv("BENCH_RUN_TRACE").constData(), "w");
  TStretch* stretch = nullptr;
  double tickStart = 0;
  qint64 paintedKey = 0;  // the picture painted last
  qint64 shownKey = 0;

  // The start of every tick, before the run handles it.
  struct TFilter : QObject {
    std::function<bool(QObject*, QEvent*)> f;
    bool eventFilter(QObject* o, QEvent* e) override { return f(o, e); }
  } filter;
  filter.f = [&](QObject* o, QEvent* e) {
    if (o == window.Timer1 && e->type() == QEvent::Timer) {
      tickStart = now();
      if (stretch) stretch->Ticks.push_back(tickStart);
    } else if (o == window.Image && e->type() == QEvent::Paint && !window.Image->pixmap().isNull() &&
               window.Image->pixmap().cacheKey() != paintedKey) {
      // The first paint of a new picture, within its tick or after it: paint here, to see
      // when the painting ends.
      paintedKey = window.Image->pixmap().cacheKey();
      const double from = tickStart;
      toPaintStart.push_back(now() - from);
      window.Image->removeEventFilter(&filter);
      static_cast<QObject*>(window.Image)->event(e);
      window.Image->installEventFilter(&filter);
      toPainted.push_back(now() - from);
      QTimer::singleShot(0, &window, [&, from] { toFlushed.push_back(now() - from); });
      return true;
    }
    return false;
  };
  window.Timer1->installEventFilter(&filter);
  window.Image->installEventFilter(&filter);

  auto press = [&] { QTest::keyClick(&window, Qt::Key_Space); };
  auto startStretch = [&](TStretch& s) {
    stretch = &s;
    press();
    s.Start = now();
  };

  // After the run has handled a tick: what a person would do next.
  QObject::connect(window.Timer1, &QTimer::timeout, &window, [&] {
    const double spent = now() - tickStart;
    (stretch == &display ? displayHandler : answersHandler).push_back(spent);
    const qint64 key = window.Image->pixmap().cacheKey();
    const bool changed = !window.Image->pixmap().isNull() && key != shownKey;
    if (changed) shownKey = key;
    if (trace) std::fprintf(trace, "%d %.3f %.3f %d\n", run.RunPhase, tickStart, spent, int(changed));
    if (run.RunPhase == 3 && !run.TimerOn) {
      QTimer::singleShot(200, &window, [&] { startStretch(answers); });
    } else if (run.RunPhase == 4 && run.AnswerPending && run.TickCount >= answerTicks) {
      QTest::keyClick(window.EOtvet, Qt::Key_A, Qt::NoModifier);
      QTest::keyClick(window.EOtvet, Qt::Key_Return);
    } else if (run.ResultsPause) {
      stretch = nullptr;
      QTimer::singleShot(200, &window, press);
    }
  });
  QTimer::singleShot(500, &window, [&] { startStretch(display); });
  const int result = window.exec();

  if (trace) std::fclose(trace);
  const TPhaseFigures d = Figures(display, displayHandler, kInterval);
  const TPhaseFigures a = Figures(answers, answersHandler, kInterval);
  const TStats painted = Stats(toPainted);
  const TStats flushed = Stats(toFlushed);
  std::printf("platform %s, screen %dx%d, picture area %dx%d, %d pictures of %dx%d (%.0f KB),"
              " %d s each, tick %d ms\n",
              qPrintable(QGuiApplication::platformName()), window.width(), window.height(),
              window.Image->width(), window.Image->height(), 2 * kItems, kWidth, kHeight,
              double(pictureBytes) / 1024, tMax, kInterval);
  PrintPhase("display phase", d, kInterval);
  PrintPhase("answer phase", a, kInterval);
  std::printf("tick to new picture painted, ms (%zu pictures): median %.2f  p99 %.2f  max %.2f"
              " (goal < 16)\n",
              toPainted.size(), painted.median, painted.p99, painted.max);
  const TStats paintStart = Stats(toPaintStart);
  std::printf("tick to the picture's paint starting, ms: median %.2f  p99 %.2f  max %.2f\n",
              paintStart.median, paintStart.p99, paintStart.max);
  std::printf("tick to the loop's next turn after it (flushed), ms: median %.2f  p99 %.2f  max %.2f\n",
              flushed.median, flushed.p99, flushed.max);
  const bool ok = result == int(TRunResult::Abort) && messages.Texts().empty() &&
                  int(toPainted.size()) == 2 * kItems;
  if (!ok) {
    std::printf("unexpected end: result %d, %zu pictures painted%s%s\n", result, toPainted.size(),
                messages.Texts().empty() ? "" : ", message: ",
                messages.Texts().empty() ? "" : messages.Texts().front().c_str());
    return 1;
  }
  std::printf("goals: drift %s, stddev %s, picture within 16 ms %s\n",
              std::abs(d.Drift) < kInterval && std::abs(a.Drift) < kInterval ? "met" : "MISSED",
              d.Intervals.stddev < 1 && a.Intervals.stddev < 1 ? "met" : "MISSED",
              painted.max < 16 ? "met" : "MISSED");
  UserFile = nullptr;
  return 0;
}
