#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

#include <QDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest/QTest>

#include "fixtures/ErrorOf.h"
#include "fixtures/TempFolder.h"
#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "platform/core/Messages.h"
#include "platform/qt/Application.h"

namespace {
// A button whose own event handler fails: the first click with an error of the program's,
// the second with something that is no exception class at all.
class TFailingButton : public QPushButton {
public:
  using QPushButton::QPushButton;
  int Clicks = 0;

protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    QPushButton::mouseReleaseEvent(event);
    ++Clicks;
    if (Clicks == 1) throw EInOutError("Unable to write to /x/Config.ini");
    if (Clicks == 2) throw 42;
  }
};

// A receiver with handlers as the windows have them: they let their errors pass.
class TReceiver : public QObject {
public:
  std::vector<int> Taken;
  void Take(int value) {
    Taken.push_back(value);
    if (value == 2) throw EConvertError("'2' is not a valid value");
  }
};
}  // namespace

// The last net: an error that leaves an event handler is shown by the application's event
// dispatch, and the program goes on.
TEST(Application, AnErrorInAnEventHandlerIsShownAndTheProgramGoesOn) {
  TScopedRecordingSink sink;
  TFailingButton button("Сохранить");
  button.show();
  for (int i = 0; i < 3; ++i) QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(button.Clicks, 3);
  EXPECT_EQ(sink.Texts(),
            (std::vector<std::string>{"Unable to write to /x/Config.ini", "Неизвестная ошибка"}));
}

// A handler reached through a signal shows its error where it is raised, also when the
// program emits the signal itself (no event dispatch around it): nothing reaches the code
// that emitted it, and the signal's later slots still run.
TEST(Application, AnErrorInAGuardedSlotIsShownWhereTheSignalIsEmitted) {
  TScopedRecordingSink sink;
  QPushButton button("Сохранить");
  QObject context;
  int clicks = 0, later = 0;
  ConnectGuarded(&button, &QPushButton::clicked, &context, [&] {
    ++clicks;
    if (clicks == 1) throw EInOutError("Unable to write to /x/Config.ini");
    if (clicks == 2) throw 42;
  });
  QObject::connect(&button, &QPushButton::clicked, &context, [&] { ++later; });
  bool escaped = false;
  for (int i = 0; i < 3; ++i) {
    try {
      button.click();
    } catch (...) {
      escaped = true;
    }
  }
  EXPECT_FALSE(escaped);
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(later, 3);
  EXPECT_EQ(sink.Texts(),
            (std::vector<std::string>{"Unable to write to /x/Config.ini", "Неизвестная ошибка"}));

  // Through a real click it is the same.
  sink.Clear();
  clicks = 0;
  button.show();
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(later, 4);
  EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"Unable to write to /x/Config.ini"}));
}

// A slot gets the signal's values as an ordinary connection gives them, whether it is a
// member function of the receiver or a callable; and once the receiver is gone, nothing runs.
TEST(Application, AGuardedSlotTakesTheSignalsValuesAndGoesWithItsReceiver) {
  TScopedRecordingSink sink;
  QSpinBox box;
  box.setRange(0, 10);
  auto* receiver = new TReceiver;
  ConnectGuarded(&box, &QSpinBox::valueChanged, receiver, &TReceiver::Take);
  QStringList texts;
  ConnectGuarded(&box, &QSpinBox::textChanged, receiver,
                 [&](const QString& text) { texts << text; });
  for (int value : {1, 2, 3}) box.setValue(value);
  EXPECT_EQ(receiver->Taken, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(texts, (QStringList{"1", "2", "3"}));
  EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"'2' is not a valid value"}));
  delete receiver;
  box.setValue(4);  // would reach a receiver that is gone
  EXPECT_EQ(sink.Texts().size(), 1u);
}

TEST(Application, TermIntAndHupEndTheRunLikeAnOrdinaryExit) {
  TApplication::InstallQuitOnSignals();
  TApplication::InstallQuitOnSignals();  // a second call changes nothing
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    bool dialogEnded = false;
    // The signal arrives while a modal window runs its own loop: both loops end.
    QTimer::singleShot(0, [&] {
      QDialog dialog;
      QTimer::singleShot(30, [sig] { std::raise(sig); });
      dialog.exec();
      dialogEnded = true;
    });
    QTimer watchdog;
    bool timedOut = false;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
      timedOut = true;
      QCoreApplication::exit(3);
    });
    watchdog.start(5000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(dialogEnded);
  }
}

// Under a file-size limit a save fails with a reason the person is shown, and the program
// goes on; the old file stays whole and no temporary file is left.
TEST(Application, AWritePastTheFileSizeLimitFailsWithAReasonAndTheProgramGoesOn) {
  TTempFolder folder;
  const std::string path = folder.WriteFile("Users.dat", "old");
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limit = saved;
  limit.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const std::string error =
      ErrorOf<EInOutError>([&] { WriteFileAtomic(path, std::string(100000, 'x')); });
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(error, "Не удалось записать файл " + path + ": файл превышает допустимый размер");
  EXPECT_EQ(ReadWholeFile(path), "old");
  EXPECT_FALSE(FileExists(path + ".tmp~"));
}
