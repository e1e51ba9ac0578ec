// What the run window paints when a tick puts a new picture on screen: the picture alone
// within the tick, the clock and the item labels after it, the margins only where the
// picture's place moved, and on screen the same pixels as ever.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "fixtures/RunStage.h"
#include "fixtures/SetFixture.h"
#include "platform/core/Messages.h"
#include "trainer/data/FileVL.h"
#include "trainer/ui/AdminVL.h"
#include "trainer/ui/TestVL.h"

// Regions in failure messages as their rectangles.
void PrintTo(const QRegion& region, std::ostream* out) {
  for (const QRect& r : region)
    *out << "(" << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << ")";
}

namespace {

struct TPaint {
  QWidget* Widget;  // compared only: item labels are gone when the window has closed
  const char* Kind;
  QRegion Region;
  bool InTick;
  int Tick;  // the last tick begun when it came
};

// Notes every paint of the window's widgets, and whether it came while a tick was handled:
// from the timer's event to the end of the window's handler of it.
class TPaintLog : public QObject {
public:
  explicit TPaintLog(TFTest& window) : window_(window) {
    qApp->installEventFilter(this);
    // Connected after the window's own handler, so it runs when that has returned.
    QObject::connect(window.Timer1, &QTimer::timeout, this, [this] {
      inTick_ = false;
      if (AfterTick) AfterTick();
    });
  }
  ~TPaintLog() override { qApp->removeEventFilter(this); }

  std::vector<TPaint> Paints;
  int Tick = 0;
  std::function<void()> AfterTick;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_.Timer1 && event->type() == QEvent::Timer) {
      inTick_ = true;
      ++Tick;
    } else if (event->type() == QEvent::Paint && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      if (widget->window() == &window_)
        Paints.push_back({widget, widget->metaObject()->className(),
                          static_cast<QPaintEvent*>(event)->region(), inTick_, Tick});
    }
    return false;
  }

private:
  TFTest& window_;
  bool inTick_ = false;
};

bool Near(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) <= 8 && std::abs(a.green() - b.green()) <= 8 &&
         std::abs(a.blue() - b.blue()) <= 8;
}

class RunPainting : public ::testing::Test {
protected:
  TRunStage stage;
  TScopedRecordingSink messages;
};

// Three pictures: two of one size in the same place, then a narrower one, whose place moves.
TEST_F(RunPainting, ATicksPictureIsPaintedAloneAndTheMarginsOnlyWhereItsPlaceMoved) {
  const std::string folder = WriteSetFolder(stage.temp, "Картинки/Упражнение1/Набор1", 3,
                                            SimpleSetLines(3, {"кот", "дом", "лес"}));
  struct TPicture {
    int Width, Height;
    QColor Colour;
  };
  const std::vector<TPicture> pictures{{400, 300, QColor(200, 60, 40)},
                                       {400, 300, QColor(40, 180, 60)},
                                       {200, 300, QColor(40, 60, 200)}};
  for (size_t i = 0; i < pictures.size(); ++i) {
    const TPicture& p = pictures[i];
    WriteJpeg(folder + std::to_string(2 * i + 1) + ".jpg", p.Width, p.Height,
              uint8_t(p.Colour.red()), uint8_t(p.Colour.green()), uint8_t(p.Colour.blue()));
  }
  ASSERT_TRUE(LoadSet(stage.state, folder));
  TFmAdmin admin{stage.state};
  admin.TMax->setValue(1);  // 10 ticks a picture: ticks with a picture and ticks without

  TFTest window{stage.state};
  window.SetTickInterval(20);
  TTestRun& run = window.Run;
  TPaintLog log(window);

  struct TSwap {
    int Tick;
    QRect Place, Before;  // the picture's place, and the one before it (empty: none)
    QString Clock;        // the clock's text once the tick has been handled
    bool ScreenMatches;   // the picture area on screen: the picture, and background around
  };
  std::vector<TSwap> swaps;
  QList<QLabel*> labels;  // the item labels while they exist
  qint64 shownKey = 0;
  QRect shownPlace;
  log.AfterTick = [&] {
    if (run.RunPhase == TRunPhase::AnswersNotice) {
      window.done(int(TRunResult::Cancel));
      return;
    }
    const QPixmap picture = window.Image->pixmap();
    if (picture.isNull() || picture.cacheKey() == shownKey) return;
    shownKey = picture.cacheKey();
    labels = window.PicLabels;
    const QRect area = window.Image->rect();
    const QRect place(QPoint((area.width() - picture.width()) / 2,
                             (area.height() - picture.height()) / 2),
                      picture.size());
    const QColor colour = pictures[swaps.size()].Colour;
    const QColor background = window.Image->palette().color(QPalette::Window);
    const QImage screen = QGuiApplication::primaryScreen()
                              ->grabWindow(window.winId())
                              .toImage()
                              .copy(window.Image->geometry());
    bool matches = screen.size() == area.size();
    for (int y = 0; matches && y < screen.height(); ++y)
      for (int x = 0; matches && x < screen.width(); ++x)
        matches = Near(screen.pixelColor(x, y), place.contains(x, y) ? colour : background);
    swaps.push_back({log.Tick, place, shownPlace, window.LTime->text(), matches});
    shownPlace = place;
  };
  QTimer::singleShot(0, &window, [&] { QTest::keyClick(&window, Qt::Key_Space); });
  QTimer::singleShot(30000, &window, [&] { window.done(99); });
  ASSERT_EQ(window.exec(), int(TRunResult::Cancel));

  ASSERT_EQ(swaps.size(), 3u);
  for (size_t i = 0; i < swaps.size(); ++i) {
    const TSwap& swap = swaps[i];
    SCOPED_TRACE(i + 1);
    EXPECT_TRUE(swap.ScreenMatches);
    // The tick's clock: the period in full before the first picture, run out before the
    // others.
    EXPECT_EQ(swap.Clock, i == 0 ? "001:00" : "000:00");
    QRegion inTick;
    bool clockAfter = false, labelAfter = false;
    for (const TPaint& paint : log.Paints) {
      if (paint.Tick != swap.Tick) continue;
      if (paint.InTick) {
        EXPECT_EQ(paint.Widget, window.Image) << paint.Kind;
        if (paint.Widget == window.Image) inTick += paint.Region;
      } else {
        clockAfter = clockAfter || paint.Widget == window.LTime;
        labelAfter = labelAfter || paint.Widget == labels.value(int(i));
      }
    }
    // Where the picture stays in place, its rectangle alone; where it moves, the old place too.
    EXPECT_EQ(inTick, QRegion(swap.Place) + swap.Before);
    EXPECT_TRUE(clockAfter);
    EXPECT_TRUE(labelAfter);
  }
  // A tick without a new picture paints nothing while it is handled.
  for (const TPaint& paint : log.Paints) {
    bool swapTick = false;
    for (const TSwap& swap : swaps) swapTick = swapTick || swap.Tick == paint.Tick;
    if (!swapTick) {
      EXPECT_FALSE(paint.InTick) << paint.Tick;
    }
  }
  EXPECT_TRUE(messages.Texts().empty());
}

}  // namespace
