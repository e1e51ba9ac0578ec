/*
 * Tests ShellOpen and the switch to the Russian keyboard group. A program is started from its own
 * folder with its shell-laden name taken literally, while text files, executable documents and web
 * or mail addresses go to the desktop recorder TOpenedUrls instead. Missing paths and empty text
 * return false and open nothing. The keyboard tests check RussianGroupInSymbols on XKB symbol
 * strings and, under X11 only, check ActivateRussianLayout against the group the X server reports
 * through Xlib.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QUrl>
#include <QtTest/QTest>

#include "fixtures/OpenedUrls.h"
#include "fixtures/TempFolder.h"
#include "platform/core/Files.h"
#include "platform/qt/Keyboard.h"
#include "platform/qt/Shell.h"

// After Qt: Xlib's macros (None, Bool, ...) must not meet Qt's headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {

// Reads the active XKB group straight from the X server, apart from Qt. Returns -1 when no display
// can be opened. The group is copied into state before the display is closed.
int CurrentXkbGroup() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return -1;
  XkbStateRec state{};
  XkbGetState(display, XkbUseCoreKbd, &state);
  XCloseDisplay(display);
  return state.group;
}

// Polls for up to 5000 ms while Qt processes events, because the started program writes its file
// on its own time.
bool WaitForFile(const std::string& path) {
  return QTest::qWaitFor([&] { return FileExists(path); }, 5000);
}

}  // namespace

TEST(Shell, ProgramsStartFromTheirFolderAndEverythingElseGoesToTheDesktop) {
  TTempFolder dir;
  // A name full of shell syntax: it must reach the system as a name, never as a command.
  const std::string folder = dir.MakeDir("Программа; $(touch injected)");
  const std::string program = dir.WriteFile("Программа; $(touch injected)/Редактор `touch x`",
                                            "#!/bin/sh\npwd > started.txt\n");
  QFile::setPermissions(QString::fromStdString(program),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const std::string text = dir.WriteFile("Ответы.txt", "ответ");
  // As every file on a FAT or NTFS drive: executable, yet no program.
  const std::string document = dir.WriteFile("Описание.txt", "pwd > started2.txt\n");
  QFile::setPermissions(QString::fromStdString(document),
                        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  TOpenedUrls desktop;
  // The script writes pwd into started.txt in its working folder, so the file appearing in folder
  // proves where it started. The trailing separator of folder is cut off to match pwd's output.
  ASSERT_TRUE(ShellOpen(QString::fromStdString(program)));
  ASSERT_TRUE(WaitForFile(folder + "started.txt"));
  EXPECT_EQ(ReadWholeFile(folder + "started.txt"), folder.substr(0, folder.size() - 1) + "\n");
  // No injected file exists anywhere, so none of the shell syntax in the names was ever run.
  EXPECT_FALSE(FileExists(dir / "injected"));
  EXPECT_FALSE(FileExists(folder + "injected"));
  EXPECT_FALSE(FileExists(folder + "x"));
  EXPECT_TRUE(desktop.Opened.isEmpty());

  struct Case {
    QString target;
    QUrl opened;
  };
  // Each target must open exactly one URL: local files as file URLs, web and mail addresses
  // unchanged, an upper-case scheme included.
  const Case cases[] = {
      {QString::fromStdString(text), QUrl::fromLocalFile(QString::fromStdString(text))},
      {QString::fromStdString(document), QUrl::fromLocalFile(QString::fromStdString(document))},
      {"http://example.org/видолик", QUrl("http://example.org/видолик")},
      {"HTTPS://example.org/", QUrl("HTTPS://example.org/")},
      {"mailto:author@example.org", QUrl("mailto:author@example.org")},
  };
  for (const auto& c : cases) {
    // Cleared before each call, so the comparison sees only that call's URL.
    desktop.Opened.clear();
    EXPECT_TRUE(ShellOpen(c.target)) << c.target.toStdString();
    EXPECT_EQ(desktop.Opened, QList<QUrl>{c.opened}) << c.target.toStdString();
  }

  desktop.Opened.clear();
  EXPECT_FALSE(ShellOpen(QString::fromStdString(dir / "нет такого.exe")));
  EXPECT_FALSE(ShellOpen(""));
  EXPECT_TRUE(desktop.Opened.isEmpty());
}

TEST(Keyboard, FindsTheRussianGroupInXkbSymbolNames) {
  struct Case {
    const char* symbols;
    int group;
  };
  // The index counts layouts from zero, and ":N" is the one-based group. For example, "ru:2" gives
  // 1, and a bare first "ru" gives 0. "ua" and "bru" must not be taken for Russian.
  const Case cases[] = {
      {"pc+us+ru:2+inet(evdev)", 1},
      {"pc+ru+us:2+inet(evdev)+group(alt_shift_toggle)", 0},
      {"pc+us(dvorak)+de:2+ru(phonetic):3+inet(evdev)", 2},
      {"pc+us+inet(evdev)", -1},
      {"pc+us+ua:2+inet(evdev)", -1},
      {"pc+us+bru:2", -1},
      {"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(RussianGroupInSymbols(c.symbols), c.group) << c.symbols;
}

TEST(Keyboard, SwitchesToTheRussianGroupOnX11AndNowhereElse) {
  // Off X11, for example on the offscreen platform, activation must report false.
  if (QGuiApplication::platformName() != "xcb") {
    EXPECT_FALSE(ActivateRussianLayout());
    return;
  }
  // Under X11 (xvfb-run with QT_QPA_PLATFORM=xcb): Russian is the second group.
  if (QProcess::execute("setxkbmap", {"-layout", "us,ru"}) != 0) GTEST_SKIP() << "no setxkbmap";
  EXPECT_EQ(CurrentXkbGroup(), 0);
  EXPECT_TRUE(ActivateRussianLayout());
  EXPECT_EQ(CurrentXkbGroup(), 1);
  // With us as the only layout there is no Russian group to switch to.
  ASSERT_EQ(QProcess::execute("setxkbmap", {"-layout", "us"}), 0);
  EXPECT_FALSE(ActivateRussianLayout());  // no Russian layout on offer
}
