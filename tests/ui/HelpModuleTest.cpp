// The help frame's web view comes from a module loaded with the first help shown: a program
// built like the training program (this test does not link Qt WebEngine) starts without it.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cstring>
#include <memory>
#include <string>

#include "fixtures/HelpPage.h"
#include "fixtures/MainWindow.h"
#include "fixtures/UsersFixture.h"
#include "platform/core/Files.h"
#include "platform/core/Messages.h"
#include "trainer/data/VarVL.h"
#include "trainer/ui/HelpVL.h"
#include "trainer/ui/MainVL.h"
#include "trainer/ui/UserMenu.h"

namespace {

bool WebEngineLoaded() {
  bool found = false;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* seen) {
        if (info->dlpi_name && std::strstr(info->dlpi_name, "libQt6WebEngineCore"))
          *static_cast<bool*>(seen) = true;
        return 0;
      },
      &found);
  return found;
}

class HelpModuleTest : public TMainWindowFixture {
protected:
  void SetUp() override {
    temp.WriteFile("Users.dat", BuildUsersDat({{MakeUser("Аня"), {}}}));
    temp.WriteFile("Описание.mht", HelpPage("Описание программы", "Текст справки."));
    TFmHelp::ViewModule = VL_HELP_MODULE;
    Start();
    main->show();
    ShowMenuFor("Аня");
    sink.Clear();
  }
  void TearDown() override {
    TMainWindowFixture::TearDown();
    TFmHelp::ViewModule = VL_HELP_MODULE;
  }
};

// Under ctest every test runs in a process of its own; run together, this one comes first.
TEST_F(HelpModuleTest, StartsWithoutWebEngineAndLoadsItWithTheFirstHelpShown) {
  EXPECT_FALSE(WebEngineLoaded());
  EXPECT_EQ(FmHelp->WebBrowser1, nullptr);

  QTest::mouseClick(FmMenu->BHelp, Qt::LeftButton);
  EXPECT_TRUE(sink.Shown.empty()) << sink.Texts()[0];
  EXPECT_TRUE(FmHelp->isVisible());
  EXPECT_TRUE(WebEngineLoaded());
  auto* view = FmHelp->findChild<QWidget*>("WebBrowser1");
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isVisible());
  EXPECT_GT(view->height(), FmHelp->height() / 2);  // the page fills the frame above "Назад"

  QSignalSpy loaded(view, SIGNAL(loadFinished(bool)));
  ASSERT_TRUE(loaded.count() > 0 || loaded.wait(60000));
  EXPECT_TRUE(loaded.takeFirst().at(0).toBool());
  EXPECT_EQ(view->property("title").toString(), "Описание программы");

  // Shown again, the same view loads the page again.
  QTest::mouseClick(FmHelp->Bback, Qt::LeftButton);
  QTest::mouseClick(FmMenu->BHelp, Qt::LeftButton);
  EXPECT_EQ(FmHelp->findChild<QWidget*>("WebBrowser1"), view);
  ASSERT_TRUE(loaded.count() > 0 || loaded.wait(60000));
  EXPECT_TRUE(loaded.takeFirst().at(0).toBool());
  EXPECT_TRUE(sink.Shown.empty());
}

// Whatever keeps the module from loading, the message names it and gives the loader's
// reason in Russian words, the help stays closed, and a later click tries again.
TEST_F(HelpModuleTest, AViewModuleThatDoesNotLoadIsReportedWithTheLoadersReason) {
  Dl_info qtCore{};
  ASSERT_NE(dladdr(reinterpret_cast<void*>(&qVersion), &qtCore), 0);
  struct Case {
    std::string module;
    std::string reason;
  };
  // The module as built, but needing a library that is not installed.
  std::string needing = ReadWholeFile(VL_HELP_MODULE);
  const std::string library = "libQt6WebEngineWidgets.so.6";
  ASSERT_NE(needing.find(library), std::string::npos);
  for (std::size_t at; (at = needing.find(library)) != std::string::npos;)
    needing.replace(at, library.size(), "libQt6WebEngineWidgetZ.so.6");
  const Case cases[] = {
      {temp / "libVidolikHelp.so", "файл или папка не найдены"},
      {temp.WriteFile("needing/libVidolikHelp.so", needing),
       "не найдена нужная ему библиотека libQt6WebEngineWidgetZ.so.6"},
      {temp.WriteFile("bad/libVidolikHelp.so", std::string(4096, 'x')),
       "файл повреждён или это не модуль программы"},
      {qtCore.dli_fname, "в файле нет справки программы"},  // a library, not the view's
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.module);
    sink.Clear();
    TFmHelp::ViewModule = c.module;
    QTest::mouseClick(FmMenu->BHelp, Qt::LeftButton);
    ASSERT_EQ(sink.Shown.size(), 1u);
    EXPECT_EQ(sink.Texts()[0], "Не удалось открыть файл " + c.module + ": " + c.reason);
    EXPECT_FALSE(FmHelp->isVisible());
    EXPECT_TRUE(FmMenu->isVisible());
    EXPECT_EQ(FmHelp->WebBrowser1, nullptr);
  }

  // The module back in place, the next click shows the help.
  sink.Clear();
  TFmHelp::ViewModule = VL_HELP_MODULE;
  QTest::mouseClick(FmMenu->BHelp, Qt::LeftButton);
  EXPECT_TRUE(sink.Shown.empty());
  EXPECT_TRUE(FmHelp->isVisible());
  EXPECT_NE(FmHelp->WebBrowser1, nullptr);
}

}  // namespace
