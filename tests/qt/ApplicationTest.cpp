#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <stdexcept>

#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "fixtures/ErrorOf.h"
#include "fixtures/TempFolder.h"
#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "platform/core/Messages.h"
#include "platform/qt/Application.h"

TEST(Application, AnErrorInAHandlerIsShownAndTheProgramGoesOn) {
  TScopedRecordingSink sink;
  QPushButton button("Сохранить");
  int clicks = 0;
  QObject::connect(&button, &QPushButton::clicked, [&] {
    ++clicks;
    if (clicks == 1) throw EInOutError("Unable to write to /x/Config.ini");
    if (clicks == 2) throw 42;
  });
  button.show();
  for (int i = 0; i < 3; ++i) QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(sink.Texts(),
            (std::vector<std::string>{"Unable to write to /x/Config.ini", "Неизвестная ошибка"}));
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
