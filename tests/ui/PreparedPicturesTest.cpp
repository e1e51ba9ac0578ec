// Pictures made ready ahead on worker threads: in the order named, never more held than
// allowed, each fitted to the picture area, and a decoding's error kept for the moment the
// picture is taken.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>

#include <string>
#include <vector>

#include "fixtures/SetFixture.h"
#include "fixtures/TempFolder.h"
#include "platform/core/Errors.h"
#include "platform/qt/Conversions.h"
#include "trainer/ui/PreparedPictures.h"

namespace {

// Colours survive JPEG compression only roughly.
void ExpectColour(const QImage& image, QColor expected) {
  const QColor got = image.pixelColor(image.width() / 2, image.height() / 2);
  EXPECT_NEAR(got.red(), expected.red(), 8);
  EXPECT_NEAR(got.green(), expected.green(), 8);
  EXPECT_NEAR(got.blue(), expected.blue(), 8);
}

TEST(PreparedPictures, ReadyInTheOrderNamedAndNeverMoreThanTheHold) {
  TTempFolder dir;
  const QColor colours[] = {QColor(220, 30, 30), QColor(30, 220, 30), QColor(30, 30, 220),
                            QColor(220, 220, 30)};
  std::vector<QString> paths;
  for (int i = 0; i < 4; ++i) {
    const std::string path = dir / ("p" + std::to_string(i) + ".jpg");
    WriteJpeg(path, 160, 120, colours[i].red(), colours[i].green(), colours[i].blue());
    paths.push_back(Q(path));
  }
  paths.push_back(paths[1]);  // one file named twice is made ready twice

  TPreparedPictures pictures(3);
  int reports = 0;
  bool offThread = false;
  QObject::connect(&pictures, &TPreparedPictures::Progress, [&] {
    ++reports;
    offThread = offThread || QThread::currentThread() != qApp->thread();
  });
  pictures.Prepare(paths, QSize(80, 80), 2);
  // Room for two only: the rest are checked and wait.
  ASSERT_TRUE(QTest::qWaitFor([&] { return pictures.Checked(0, 5) == 5; }, 5000));
  // Every report sent so far arrives.
  EXPECT_TRUE(QTest::qWaitFor([&] { return reports >= 5; }, 5000));
  QCoreApplication::processEvents();
  EXPECT_EQ(pictures.Ready(0, 5), 2);
  EXPECT_EQ(pictures.Ready(0, 2), 2);
  EXPECT_EQ(reports, 5);
  EXPECT_FALSE(offThread);
  EXPECT_EQ(pictures.Error(), "");

  // Each picture taken makes room for the next; taken ones still count as ready.
  const QImage first = pictures.Take(paths[0], QSize(80, 80));
  EXPECT_EQ(first.size(), QSize(80, 60));  // fitted, with its proportions
  EXPECT_EQ(first.format(), QImage::Format_RGB32);
  ExpectColour(first, colours[0]);
  ASSERT_TRUE(QTest::qWaitFor([&] { return pictures.Ready(0, 5) == 3; }, 5000));
  EXPECT_EQ(pictures.Ready(2, 1), 1);
  for (int i = 1; i < 5; ++i) {
    SCOPED_TRACE(i);
    const QImage picture = pictures.Take(paths[i], QSize(80, 80));  // waits if need be
    ExpectColour(picture, colours[i == 4 ? 1 : i]);
  }
  EXPECT_EQ(pictures.Ready(0, 5), 5);
}

TEST(PreparedPictures, FailedPictureCountsAsReadyAndRaisesItsErrorWhenTaken) {
  TTempFolder dir;
  dir.WriteFile("broken.jpg", "это не картинка");
  WriteJpeg(dir / "good.jpg", 40, 30, 30, 200, 30);
  TPreparedPictures pictures(2);
  pictures.Prepare({Q(dir / "broken.jpg"), Q(dir / "good.jpg")}, QSize(40, 30), 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return pictures.Ready(0, 2) == 2; }, 5000));
  try {
    pictures.Take(Q(dir / "broken.jpg"), QSize(40, 30));
    ADD_FAILURE() << "no error";
  } catch (const EError& e) {
    EXPECT_NE(std::string(e.what()).find(dir / "broken.jpg"), std::string::npos) << e.what();
  }
  ExpectColour(pictures.Take(Q(dir / "good.jpg"), QSize(40, 30)), QColor(30, 200, 30));
}

// A picture that cannot be loaded is known before there is room to keep it: those beyond
// the hold are decoded once and dropped. It takes no room itself.
TEST(PreparedPictures, PicturesBeyondTheHoldAreCheckedWithoutBeingKept) {
  TTempFolder dir;
  WriteJpeg(dir / "a.jpg", 40, 30, 200, 30, 30);
  dir.WriteFile("broken.jpg", "это не картинка");
  WriteJpeg(dir / "c.jpg", 40, 30, 30, 30, 200);
  const std::vector<QString> paths = {Q(dir / "a.jpg"), Q(dir / "broken.jpg"), Q(dir / "c.jpg")};
  TPreparedPictures pictures(2);
  pictures.Prepare(paths, QSize(40, 30), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return pictures.Checked(0, 3) == 3; }, 5000));
  EXPECT_EQ(pictures.Ready(0, 3), 2);  // a kept; the broken one counts, c waits for room
  EXPECT_EQ(pictures.Ready(2, 1), 0);
  const std::string error = pictures.Error();
  EXPECT_EQ(error.rfind("Не удалось загрузить картинку " + dir / "broken.jpg" + ": ", 0), 0u)
      << error;

  ExpectColour(pictures.Take(paths[0], QSize(40, 30)), QColor(200, 30, 30));
  ASSERT_TRUE(QTest::qWaitFor([&] { return pictures.Ready(2, 1) == 1; }, 5000));
  EXPECT_THROW(pictures.Take(paths[1], QSize(40, 30)), EError);
  ExpectColour(pictures.Take(paths[2], QSize(40, 30)), QColor(30, 30, 200));
}

// Qt's smooth scaling and its conversions hand a big picture to Qt's global thread pool, at
// normal priority. The workers do all the work themselves, at their own priority: with every
// thread of that pool held up, the pictures are made ready all the same.
TEST(PreparedPictures, MadeReadyWithQtsThreadPoolHeldUp) {
  TTempFolder dir;
  std::vector<QString> paths;
  for (int i = 0; i < 2; ++i) {
    const std::string path = dir / ("big" + std::to_string(i) + ".jpg");
    WriteJpeg(path, 1600, 1200, 200, 60, 40);
    paths.push_back(Q(path));
  }
  QThreadPool* pool = QThreadPool::globalInstance();
  const int threads = pool->maxThreadCount();
  QSemaphore gate;
  std::atomic<int> holding{0};
  for (int i = 0; i < threads; ++i)
    pool->start([&] {
      ++holding;
      gate.acquire();
    });
  ASSERT_TRUE(QTest::qWaitFor([&] { return holding == threads; }, 5000));

  TPreparedPictures pictures(2);
  pictures.Prepare(paths, QSize(700, 700), 2);
  // Work waiting for the pool would wait for ever: the pool is let go after a while.
  const bool ready = QTest::qWaitFor([&] { return pictures.Ready(0, 2) == 2; }, 20000);
  gate.release(threads);
  pool->waitForDone();
  EXPECT_TRUE(ready);
  const QImage picture = pictures.Take(paths[0], QSize(700, 700));
  EXPECT_EQ(picture.size(), QSize(700, 525));
  ExpectColour(picture, QColor(200, 60, 40));
}

// Pictures asked for earlier are forgotten: the file is read as it is when it is shown.
TEST(PreparedPictures, PictureNoLongerAskedForIsDecodedWhenTaken) {
  TTempFolder dir;
  WriteJpeg(dir / "a.jpg", 40, 30, 220, 30, 30);
  WriteJpeg(dir / "b.jpg", 40, 30, 30, 30, 220);
  TPreparedPictures pictures(1);
  pictures.Prepare({Q(dir / "a.jpg")}, QSize(40, 30), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return pictures.Ready(0, 1) == 1; }, 5000));
  pictures.Prepare({Q(dir / "b.jpg")}, QSize(40, 30), 1);
  WriteJpeg(dir / "a.jpg", 40, 30, 30, 220, 30);
  ExpectColour(pictures.Take(Q(dir / "a.jpg"), QSize(40, 30)), QColor(30, 220, 30));
}

}  // namespace
