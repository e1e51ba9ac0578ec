// The help over a real X window. Qt WebEngine composes its page through OpenGL; the main
// window must take it in place: the same native window throughout (re-created, it would
// vanish from the screen, black, and come back blank), with the page's text on the screen.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "fixtures/HelpPage.h"
#include "fixtures/MainWindow.h"
#include "fixtures/UsersFixture.h"
#include "platform/core/Messages.h"
#include "trainer/data/VarVL.h"
#include "trainer/ui/HelpVL.h"
#include "trainer/ui/MainVL.h"
#include "trainer/ui/UserMenu.h"

namespace {

class HelpWindowTest : public TMainWindowFixture {
protected:
  void SetUp() override {
    temp.WriteFile("Users.dat", BuildUsersDat({{MakeUser("Аня"), {}}}));
    temp.WriteFile("Описание.mht", HelpPage("Описание программы",
                                            "Запомните картинки и назовите их. Запомните "
                                            "картинки и назовите их. Запомните картинки."));
    TFmHelp::ViewModule = VL_HELP_MODULE;
    Start();
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    ShowMenuFor("Аня");  // no exercise folders here: its message is not ours to check
    sink.Clear();
  }
};

TEST_F(HelpWindowTest, FirstHelpShowsInTheSameNativeWindowWithItsTextOnScreen) {
  const WId before = main->winId();
  QTest::mouseClick(FmMenu->BHelp, Qt::LeftButton);
  ASSERT_TRUE(sink.Shown.empty()) << sink.Texts()[0];
  auto* view = FmHelp->findChild<QWidget*>("WebBrowser1");
  ASSERT_NE(view, nullptr);
  QSignalSpy loaded(view, SIGNAL(loadFinished(bool)));
  ASSERT_TRUE(loaded.count() > 0 || loaded.wait(60000));
  EXPECT_EQ(main->winId(), before);

  const QRect area(view->mapTo(main.get(), QPoint(0, 0)), view->size());
  const bool shown = QTest::qWaitFor(
      [&] {
        return PageOnScreen(QGuiApplication::primaryScreen()->grabWindow(main->winId()).toImage(),
                            area);
      },
      20000);
  EXPECT_TRUE(shown) << "no text on the screen within 20 s";
}

}  // namespace
