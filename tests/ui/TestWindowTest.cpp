// The run window driven like a person would: keys, clicks and typing, with a fast timer,
// through a whole exercise of two sets.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include "fixtures/PipedFile.h"
#include "fixtures/RunStage.h"
#include "fixtures/SetFixture.h"
#include "fixtures/TempFolder.h"
#include "fixtures/Typing.h"
#include "fixtures/UsersFixture.h"
#include "platform/core/Files.h"
#include "platform/core/Messages.h"
#include "trainer/data/FileVL.h"
#include "trainer/data/VarVL.h"
#include "trainer/ui/AdminVL.h"
#include "trainer/ui/TestVL.h"

namespace {

// Calls `before` as each tick of a timer arrives, ahead of whatever its timeout is connected to.
class TBeforeTick : public QObject {
public:
  TBeforeTick(QTimer* timer, std::function<void()> before) : before_(std::move(before)) {
    timer->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Timer) before_();
    return false;
  }

private:
  std::function<void()> before_;
};

class RunWindow : public ::testing::Test {
protected:
  TRunStage stage;
  TSharedState& state = stage.state;
  TTempFolder& temp = stage.temp;
  TUserFile& store = stage.store;
  TScopedRecordingSink messages;
};

// Every notice, the wait for pictures at its longest included, keeps within the picture
// area beside the left panel on a screen 1024 pixels wide.
TEST_F(RunWindow, NoticesKeepWithinThePictureAreaOfASmallScreen) {
  TFTest window{state};
  window.resize(1024, 768);
  const std::string longestWait = std::string(kPreparingNotice) + "\n\nГотово 60 из 60.\n\n" +
                                  kPreparingGoesOnNotice + "\n\n" + kSlowPreparingNotice;
  for (const std::string& notice : {std::string(kDisplayNotice), std::string(kAnswersNotice),
                                    std::string(kNextSetNotice), longestWait}) {
    SCOPED_TRACE(notice);
    window.SetNotice(notice);
    EXPECT_GE(window.sLabel2->x(), window.sPanel1->width());
    EXPECT_LE(window.sLabel2->geometry().right(), 1023);
  }
}

TEST_F(RunWindow, TwoSetExerciseEndsWithBothSetsInTheStore) {
  const std::string set1 =
      WriteSetFolder(temp, "Картинки/Упражнение1/Набор1", 2, SimpleSetLines(2, {"кот", "дом"}));
  WriteSetFolder(temp, "Картинки/Упражнение1/Набор2", 2, SimpleSetLines(2, {"лес"}));
  // A big picture to be shrunk and a small one to stay as it is.
  WriteJpeg(set1 + "1.jpg", 1600, 1200, 200, 60, 40);
  WriteJpeg(set1 + "2.jpg", 320, 240, 40, 90, 200);
  WriteJpeg(set1 + "3.jpg", 640, 480, 230, 200, 40);
  WriteJpeg(set1 + "4.jpg", 400, 300, 60, 170, 80);
  ASSERT_TRUE(LoadSet(state, set1));

  TFmAdmin admin{state};
  admin.TMax->setValue(1);  // 10 ticks for set 1
  admin.TMin->setValue(5);  // 5 ticks for set 2

  TFTest window{state};
  window.SetTickInterval(5);
  TTestRun& run = window.Run;
  int set = 1;
  bool bigPictureChecked = false;
  bool labelsChecked = false;
  QTimer driver;
  driver.setInterval(1);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (!window.isVisible()) return;
    if (run.ResultsPause) {
      if (set == 1 && !labelsChecked) {
        // Item 1 was answered right, item 2 wrong; each answer's label shows its colour.
        labelsChecked = true;
        ASSERT_EQ(window.PicLabels.size(), 2);
        for (int k = 1; k <= 2; ++k) {
          QLabel* label = window.PicLabels[k - 1];
          EXPECT_EQ(label->text(), "Ответ №" + QString::number(k));
          EXPECT_TRUE(label->autoFillBackground()) << k;
          const QColor expected = run.AskOrder[k - 1] == 1 ? QColor(0, 255, 0) : QColor(255, 0, 0);
          EXPECT_EQ(label->palette().color(QPalette::Window), expected) << k;
        }
      }
      if (set++ == 1)
        QTest::keyClick(&window, Qt::Key_A);  // any key goes on
      else
        QTest::mouseClick(window.BNextPic, Qt::LeftButton);
    } else if (run.RunPhase == TRunPhase::DisplayNotice) {
      if (set == 1)
        QTest::keyClick(&window, Qt::Key_Space);
      else
        QTest::mouseClick(window.Image, Qt::LeftButton);  // a click on the picture goes on
    } else if (run.RunPhase == TRunPhase::Display && !window.Image->pixmap().isNull()) {
      if (set == 1 && run.PicPos == 2) {
        const QSize shown = window.Image->pixmap().size();
        const QSize area = window.Image->size();
        EXPECT_TRUE(shown.width() <= area.width() && shown.height() <= area.height());
        EXPECT_TRUE(shown.width() == area.width() || shown.height() == area.height());
        EXPECT_NEAR(double(shown.width()) / shown.height(), 4.0 / 3.0, 0.01);
        bigPictureChecked = true;
      }
    } else if (run.RunPhase == TRunPhase::AnswersNotice) {
      QTest::mouseClick(window.BNextPic, Qt::LeftButton);
    } else if (run.RunPhase == TRunPhase::Answers && run.AnswerPending) {
      if (set == 1) {
        const int item = run.AskOrder[run.PicPos - 2];
        // Item 1 right, item 2 wrong.
        TypeText(window.EOtvet, item == 1 ? "Кот" : "дым");
        if (item == 1) {
          EXPECT_EQ(window.Image->pixmap().size(), QSize(320, 240));  // 2.jpg
        }
        QTest::keyClick(window.EOtvet, Qt::Key_Return);
      } else {
        TypeText(window.EOtvet, "л");
        QTest::keyClick(window.EOtvet, Qt::Key_Escape);  // skips, does not minimise
      }
    }
  });
  driver.start();
  QTimer::singleShot(30000, &window, [&] { window.done(99); });
  const int result = window.exec();
  driver.stop();

  EXPECT_EQ(result, int(TRunResult::Abort));
  EXPECT_TRUE(bigPictureChecked);
  EXPECT_TRUE(labelsChecked);
  EXPECT_EQ(state.SetsDone, 2);
  EXPECT_TRUE(window.PicLabels.isEmpty());
  EXPECT_FALSE(window.Timer1->isActive());
  EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();

  TUserRecord user;
  store.ReadUser("Анна", user);
  ASSERT_EQ(user.ExerciseCount, 1);
  TExerciseHeader header;
  store.ReadExerciseHeader(header);
  EXPECT_EQ(header.AnswerCount, 4);
  EXPECT_EQ(header.PicturesPerSet, 2);
  std::set<int> items, secondItems;
  for (int k = 1; k <= 4; ++k) {
    TAnswerRecord a;
    store.ReadAnswer(a);
    SCOPED_TRACE(k);
    EXPECT_GE(a.AnswerTime, 0);
    if (k <= 2) {
      items.insert(a.ItemNo);
      EXPECT_EQ(a.AnswerText, a.ItemNo == 1 ? "Кот" : "дым");
      EXPECT_EQ(a.Correct, a.ItemNo == 1);
      EXPECT_EQ(a.ShowTime, 10);
      EXPECT_EQ(a.DoublePicture, std::to_string(2 * a.ItemNo - 1) + ".jpg");
      EXPECT_EQ(a.StimulusPicture, std::to_string(2 * a.ItemNo) + ".jpg");
    } else {
      secondItems.insert(a.ItemNo);
      EXPECT_EQ(a.AnswerText, "");
      EXPECT_FALSE(a.Correct);
      EXPECT_EQ(a.ShowTime, 5);
      EXPECT_EQ(a.StimulusPicture, std::to_string(2 * a.ItemNo) + ".jpg");
    }
  }
  EXPECT_EQ(items, (std::set<int>{1, 2}));
  EXPECT_EQ(secondItems, (std::set<int>{1, 2}));
  // The other user is untouched.
  TUserRecord other;
  store.ReadUser("Борис", other);
  EXPECT_EQ(other.ExerciseCount, 0);
}

// The next set's answer file is gone when "Дальше" ends the first set: its error is shown
// where the button's signal comes, also from the program's own click, and the window stays
// until "Назад в меню".
TEST_F(RunWindow, ANextSetThatCannotBeReadIsShownAndTheWindowStays) {
  const std::string set1 =
      WriteSetFolder(temp, "Картинки/Упражнение1/Набор1", 1, SimpleSetLines(1, {"кот"}));
  const std::string set2 =
      WriteSetFolder(temp, "Картинки/Упражнение1/Набор2", 1, SimpleSetLines(1, {"лес"}));
  ASSERT_EQ(std::remove((set2 + "Набор.txt").c_str()), 0);
  ASSERT_TRUE(LoadSet(state, set1));
  TFmAdmin admin{state};
  admin.TMax->setValue(1);
  TFTest window{state};
  window.SetTickInterval(5);
  TTestRun& run = window.Run;
  bool escaped = false, failed = false;
  auto click = [&](QPushButton* button) {
    try {
      button->click();
    } catch (...) {
      escaped = true;
    }
  };
  QTimer driver;
  driver.setInterval(1);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (!window.isVisible()) return;
    if (failed) {
      click(window.Bback);
    } else if (run.ResultsPause) {
      click(window.BNextPic);
      failed = true;
    } else if (run.RunPhase == TRunPhase::DisplayNotice ||
               run.RunPhase == TRunPhase::AnswersNotice) {
      click(window.BNextPic);
    } else if (run.RunPhase == TRunPhase::Answers && run.AnswerPending) {
      click(window.BNext);
    }
  });
  driver.start();
  QTimer::singleShot(30000, &window, [&] { window.done(99); });
  EXPECT_EQ(window.exec(), int(TRunResult::Cancel));
  driver.stop();

  EXPECT_FALSE(escaped);
  EXPECT_TRUE(failed);
  EXPECT_EQ(state.SetsDone, 1);
  ASSERT_FALSE(messages.Texts().empty());
  EXPECT_NE(messages.Texts().back().find(set2 + "Набор.txt"), std::string::npos)
      << messages.Texts().back();
}

// Esc outside the answers minimises the program and leaves the run as it was; "Назад в меню"
// in the first notice closes the window with nothing recorded.
TEST_F(RunWindow, EscMinimisesAndBackLeavesWithoutRecording) {
  WriteSetFolder(temp, "Картинки/Упражнение1/Набор1", 2, SimpleSetLines(2, {"кот"}));
  ASSERT_TRUE(LoadSet(state, temp / "Картинки/Упражнение1/Набор1/"));
  const std::string before = store.Bytes();
  TFTest window{state};
  window.SetTickInterval(5);
  bool minimised = false;
  QTimer::singleShot(0, &window, [&] {
    QTest::keyClick(&window, Qt::Key_Escape);
    minimised = window.isMinimized();
    QTest::mouseClick(window.Image, Qt::RightButton);  // only a left click goes on
    EXPECT_EQ(window.Run.RunPhase, TRunPhase::DisplayNotice);
    EXPECT_EQ(window.PicLabels.size(), 2);
    window.setWindowState(Qt::WindowFullScreen);
    QTest::mouseClick(window.Bback, Qt::LeftButton);
  });
  QTimer::singleShot(30000, &window, [&] { window.done(99); });
  EXPECT_EQ(window.exec(), int(TRunResult::Cancel));
  EXPECT_TRUE(minimised);
  EXPECT_EQ(store.Bytes(), before);
  EXPECT_EQ(state.SetsDone, 0);
  EXPECT_TRUE(window.PicLabels.isEmpty());
}

// A picture that cannot be loaded is found before the set begins: one message naming it,
// the run ends as after a set that failed to load, and the store is as it was.
TEST_F(RunWindow, BrokenPictureEndsTheRunWithNothingRecorded) {
  const struct {
    const char* name;
    const char* file;  // item k shows (2k - 1).jpg and asks with (2k).jpg
    bool cut;          // cut to a third of its size, else no picture at all
    bool pressed;      // "Дальше" pressed at once
  } cases[] = {
      {"first picture cut to a third", "1.jpg", true, false},
      {"first picture cut to a third, Дальше pressed", "1.jpg", true, true},
      {"a question's picture cut to a third", "4.jpg", true, true},
      {"a picture that is no picture at all", "3.jpg", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages.Clear();
    const std::string folder =
        WriteSetFolder(temp, "Картинки/Упражнение1/Набор1", 2, SimpleSetLines(2, {"кот"}));
    for (int k = 1; k <= 4; ++k)
      WriteJpeg(folder + std::to_string(k) + ".jpg", 1600, 1200, 40 * k, 200, 250 - 40 * k);
    const std::string path = folder + c.file;
    if (c.cut) {
      const std::string bytes = ReadWholeFile(path);
      WriteFileAtomic(path, bytes.substr(0, bytes.size() / 3));
    } else {
      WriteFileAtomic(path, "это не картинка");
    }
    ASSERT_TRUE(LoadSet(state, folder));
    const std::string before = store.Bytes();
    TFTest window{state};
    window.SetTickInterval(5);
    if (c.pressed) QTimer::singleShot(0, &window, [&] { QTest::keyClick(&window, Qt::Key_Space); });
    QTimer::singleShot(30000, &window, [&] { window.done(99); });
    EXPECT_EQ(window.exec(), int(TRunResult::Ok));
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0].rfind("Не удалось загрузить картинку " + path + ": ", 0), 0u)
        << messages.Texts()[0];
    EXPECT_FALSE(window.Timer1->isActive());
    EXPECT_EQ(store.Bytes(), before);
    EXPECT_EQ(state.SetsDone, 0);
  }
}

// The questions' pictures overwritten with random bytes while the display runs, after they
// were checked: the run ends at the first question with the picture's message, and the user
// has no block without answers (which the menu would count as an exercise begun).
TEST_F(RunWindow, PicturesBrokenAfterTheirCheckLeaveNoEmptyBlock) {
  const std::string folder =
      WriteSetFolder(temp, "Картинки/Упражнение1/Набор1", 2, SimpleSetLines(2, {"кот"}));
  for (int k = 1; k <= 4; ++k)
    WriteJpeg(folder + std::to_string(k) + ".jpg", 640, 480, 40 * k, 200, 250 - 40 * k);
  ASSERT_TRUE(LoadSet(state, folder));
  const std::string before = store.Bytes();
  std::string noise(5000, '\0');
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = char((i * 7919 + 13) % 251);
  TFTest window{state};
  window.SetTickInterval(5);
  bool broken = false;
  QTimer driver;
  driver.setInterval(1);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (!window.isVisible()) return;
    if (window.Run.RunPhase == TRunPhase::DisplayNotice && !broken) {
      // Once every picture is checked, so that the display begins with the key.
      if (window.PicturesReady(0, 2) < 2 || window.PicturesChecked(2, 2) < 2) return;
      QTest::keyClick(&window, Qt::Key_Space);
      ASSERT_EQ(window.Run.RunPhase, TRunPhase::Display);
      for (const char* name : {"2.jpg", "4.jpg"}) WriteFileAtomic(folder + name, noise);
      broken = true;
    } else if (window.Run.RunPhase == TRunPhase::AnswersNotice && window.BNextPic->isVisible()) {
      QTest::mouseClick(window.BNextPic, Qt::LeftButton);
    }
  });
  driver.start();
  QTimer::singleShot(30000, &window, [&] { window.done(99); });
  EXPECT_EQ(window.exec(), int(TRunResult::Cancel));
  driver.stop();
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(messages.Texts()[0].rfind("Не удалось загрузить картинку " + folder, 0), 0u)
      << messages.Texts()[0];
  EXPECT_EQ(store.Bytes(), before);
  EXPECT_EQ(state.CurrentUser.ExerciseCount, 0);
}

// A picture still being decoded when "Дальше" is pressed: the window says it is preparing
// the pictures, and the display begins once they are all ready, never with a wait between
// two pictures. The picture is a pipe here, whose decoding waits until the test writes it.
TEST_F(RunWindow, DisplayWaitsUnderItsOwnNoticeForPicturesStillBeingDecoded) {
  const std::string folder =
      WriteSetFolder(temp, "Картинки/Упражнение1/Набор1", 2, SimpleSetLines(2, {"кот", "дом"}));
  ASSERT_TRUE(LoadSet(state, folder));
  const TPipedFile pipe(folder + "3.jpg");  // item 2's double picture

  TFTest window{state};
  window.SetTickInterval(5);
  TTestRun& run = window.Run;
  QString waitingNotice;
  bool waitingNext = true, waitingPicture = true;
  TRunPhase waitingPhase{};
  QTimer::singleShot(0, &window, [&] {
    QTest::keyClick(&window, Qt::Key_Space);
    QTimer::singleShot(100, &window, [&] {  // twenty ticks later
      waitingNotice = window.sLabel2->isVisible() ? window.sLabel2->text() : QString();
      waitingNext = window.BNextPic->isVisible();
      waitingPicture = !window.Image->pixmap().isNull();
      waitingPhase = run.RunPhase;
      EXPECT_TRUE(pipe.Release());  // the worker is reading it
    });
  });
  std::vector<int> shownAt;  // ticks of the display at which each picture appeared
  int ticks = 0;
  qint64 shownKey = 0;
  // The tick that ends the wait, when it finds the pictures ready, begins the display itself:
  // the display's ticks are those that come while it is on.
  bool displayOn = false;
  const TBeforeTick beforeTick(window.Timer1,
                               [&] { displayOn = run.RunPhase == TRunPhase::Display; });
  QObject::connect(window.Timer1, &QTimer::timeout, &window, [&] {
    if (!displayOn) return;
    ++ticks;
    const qint64 key = window.Image->pixmap().cacheKey();
    if (!window.Image->pixmap().isNull() && key != shownKey) {
      shownKey = key;
      shownAt.push_back(ticks);
    }
  });
  QTimer driver;
  driver.setInterval(1);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (run.RunPhase == TRunPhase::AnswersNotice) window.done(int(TRunResult::Cancel));
  });
  driver.start();
  QTimer::singleShot(30000, &window, [&] { window.done(99); });
  EXPECT_EQ(window.exec(), int(TRunResult::Cancel));
  driver.stop();

  EXPECT_EQ(waitingPhase, TRunPhase::DisplayNotice);
  // 1.jpg is ready; the questions' pictures are checked only after 3.jpg.
  EXPECT_EQ(waitingNotice,
            "Подготовка картинок…\n\nГотово 1 из 4.\n\n"
            "Тест продолжится сам, как только картинки будут готовы.");
  EXPECT_FALSE(waitingNext);
  EXPECT_FALSE(waitingPicture);
  // The first picture at the display's first tick, the second after its 1 + 0 ticks.
  EXPECT_EQ(shownAt, (std::vector<int>{1, 2}));
  EXPECT_TRUE(messages.Texts().empty()) << messages.Texts().front();
}

// While a question is open, a click anywhere but on the answer box, OK or "Пропустить"
// leaves the keyboard with the box: the letters typed after it land there, and the answer's
// time counts from the first of them.
TEST_F(RunWindow, ClicksDuringAQuestionLeaveTheKeyboardWithTheAnswerBox) {
  WriteSetFolder(temp, "Картинки/Упражнение1/Набор1", 1, SimpleSetLines(1, {"кот"}));
  ASSERT_TRUE(LoadSet(state, temp / "Картинки/Упражнение1/Набор1/"));
  TFTest window{state};
  window.SetTickInterval(5);
  TTestRun& run = window.Run;
  const struct {
    const char* name;
    QWidget* (*target)(TFTest&);
    QChar letter;
  } clicks[] = {
      {"picture", [](TFTest& w) -> QWidget* { return w.Image; }, u'к'},
      {"left panel", [](TFTest& w) -> QWidget* { return w.sPanel1; }, u'о'},
      {"item label", [](TFTest& w) -> QWidget* { return w.PicLabels.front(); }, u'ш'},
      {"bottom panel", [](TFTest& w) -> QWidget* { return w.Panel; }, u'к'},
      {"clock", [](TFTest& w) -> QWidget* { return w.LTime; }, u'а'},
      {"answer frame", [](TFTest& w) -> QWidget* { return w.sGroupBox1; }, u'К'},
      {"window", [](TFTest& w) -> QWidget* { return &w; }, u'О'},
  };
  QString typed;
  int firstKeyTick = -1;
  QTimer driver;
  driver.setInterval(1);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (run.ResultsPause) {
      window.done(int(TRunResult::Abort));
    } else if (run.RunPhase == TRunPhase::DisplayNotice ||
               run.RunPhase == TRunPhase::AnswersNotice) {
      QTest::keyClick(&window, Qt::Key_Space);
    } else if (run.RunPhase == TRunPhase::Answers && run.AnswerPending && run.TickCount >= 2 &&
               typed.isEmpty()) {
      for (const auto& c : clicks) {
        QWidget* target = c.target(window);
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
        // The keyboard's letters go where the focus is.
        QWidget* focus = window.focusWidget() ? window.focusWidget() : &window;
        QTest::sendKeyEvent(QTest::Click, focus, Qt::Key(c.letter.toUpper().unicode()),
                            QString(c.letter), Qt::NoModifier);
        typed += c.letter;
        if (firstKeyTick < 0) firstKeyTick = run.TickCount;
        EXPECT_EQ(window.EOtvet->text().toStdString(), typed.toStdString())
            << "after a click on the " << c.name;
      }
      QTest::keyClick(window.EOtvet, Qt::Key_Return);
    }
  });
  driver.start();
  QTimer::singleShot(30000, &window, [&] { window.done(99); });
  EXPECT_EQ(window.exec(), int(TRunResult::Abort));
  driver.stop();
  EXPECT_EQ(state.CurrentAnswer.AnswerText, "кошкаКО");
  EXPECT_EQ(state.CurrentAnswer.AnswerTime, firstKeyTick);
}

// Delete is no character (on X11 its key event carries the text "\x7f"): it continues no
// notice nor the results pause, and in the answer box it deletes forward.
TEST_F(RunWindow, DeleteKeyIsNoCharacter) {
  state.SetFolderCount = 1;
  WriteSetFolder(temp, "Картинки/Упражнение1/Набор1", 1, SimpleSetLines(1, {"кот"}));
  ASSERT_TRUE(LoadSet(state, temp / "Картинки/Упражнение1/Набор1/"));
  TFTest window{state};
  window.SetTickInterval(5);
  TTestRun& run = window.Run;
  const auto pressDelete = [](QWidget* w) {
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_Delete, QString(QChar(0x7F)), Qt::NoModifier);
  };
  std::vector<std::string> stayed;  // where Delete changed nothing
  QString answer;
  QTimer driver;
  driver.setInterval(1);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    const auto deleteThenContinue = [&](const char* where, auto still) {
      pressDelete(&window);
      if (still()) stayed.push_back(where);
      QTest::keyClick(&window, Qt::Key_Space);
    };
    if (run.Preparing) {
      return;  // the pictures of the coming phase are not all ready yet
    } else if (run.ResultsPause) {
      deleteThenContinue("results pause", [&] { return run.ResultsPause && window.isVisible(); });
    } else if (run.RunPhase == TRunPhase::DisplayNotice) {
      deleteThenContinue("display notice",
                         [&] { return run.RunPhase == TRunPhase::DisplayNotice; });
    } else if (run.RunPhase == TRunPhase::AnswersNotice) {
      deleteThenContinue("answers notice",
                         [&] { return run.RunPhase == TRunPhase::AnswersNotice; });
    } else if (run.RunPhase == TRunPhase::Answers && run.AnswerPending && answer.isEmpty()) {
      for (QChar c : QString("скот"))
        QTest::sendKeyEvent(QTest::Click, window.EOtvet, Qt::Key(c.toUpper().unicode()), QString(c),
                            Qt::NoModifier);
      window.EOtvet->setCursorPosition(0);
      pressDelete(window.EOtvet);
      answer = window.EOtvet->text();
      QTest::keyClick(window.EOtvet, Qt::Key_Return);
    }
  });
  driver.start();
  QTimer::singleShot(30000, &window, [&] { window.done(99); });
  EXPECT_EQ(window.exec(), int(TRunResult::Abort));
  driver.stop();
  EXPECT_EQ(stayed,
            (std::vector<std::string>{"display notice", "answers notice", "results pause"}));
  EXPECT_EQ(answer.toStdString(), "кот");
  EXPECT_TRUE(state.CurrentAnswer.Correct);
}

// The next picture is made ready ahead of its tick. A run broken off while that goes on
// leaves nothing behind: the next run shows the file as it is by then.
TEST_F(RunWindow, PictureChangedBetweenRunsIsShownAsItIsNow) {
  const std::string folder =
      WriteSetFolder(temp, "Картинки/Упражнение1/Набор1", 1, SimpleSetLines(1, {"кот"}));
  WriteJpeg(folder + "1.jpg", 1600, 1200, 220, 30, 30);
  ASSERT_TRUE(LoadSet(state, folder));
  TFTest window{state};
  window.SetTickInterval(5);
  QTimer::singleShot(0, &window, [&] { QTest::mouseClick(window.Bback, Qt::LeftButton); });
  EXPECT_EQ(window.exec(), int(TRunResult::Cancel));

  WriteJpeg(folder + "1.jpg", 1600, 1200, 30, 30, 220);
  QColor shown;
  QTimer driver;
  driver.setInterval(1);
  QObject::connect(&driver, &QTimer::timeout, [&] {
    if (window.Run.RunPhase == TRunPhase::DisplayNotice) QTest::keyClick(&window, Qt::Key_Space);
  });
  // Looked at after every tick the window has handled, so that a display shorter than a
  // moment of a loaded machine is never missed.
  QObject::connect(window.Timer1, &QTimer::timeout, &window, [&] {
    if (shown.isValid() || window.Run.RunPhase != TRunPhase::Display ||
        window.Image->pixmap().isNull())
      return;
    const QImage picture = window.Image->pixmap().toImage();
    shown = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    window.done(int(TRunResult::Cancel));
  });
  driver.start();
  QTimer::singleShot(30000, &window, [&] { window.done(99); });
  EXPECT_EQ(window.exec(), int(TRunResult::Cancel));
  driver.stop();
  ASSERT_TRUE(shown.isValid());
  EXPECT_GT(shown.blue(), 180) << shown.name().toStdString();
  EXPECT_LT(shown.red(), 80) << shown.name().toStdString();
  EXPECT_TRUE(messages.Texts().empty());
}

}  // namespace
