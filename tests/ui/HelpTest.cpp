// The help frame shows a saved web page (MHTML) of the program folder over the whole main
// window, and "Назад" uncovers the menu again.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "fixtures/HelpPage.h"
#include "fixtures/TempFolder.h"
#include "fixtures/UsersFixture.h"
#include "platform/core/Messages.h"
#include "trainer/data/VarVL.h"
#include "trainer/ui/HelpVL.h"
#include "trainer/ui/MainVL.h"
#include "trainer/ui/UserMenu.h"

namespace {

class HelpTest : public ::testing::Test {
protected:
  void SetUp() override {
    temp.WriteFile("Users.dat", BuildUsersDat({{MakeUser("Аня"), {}}}));
    temp.WriteFile("Описание.mht",
                   HelpPage("Описание программы", "Запомните картинки и назовите их."));
    TFmHelp::ViewModule = VL_HELP_MODULE;
    main = std::make_unique<TMainForm>(temp.Path());
    main->show();
    CurrentUserName = "Аня";
    FmMenu->show();
    FmMenu->RefreshMenu();  // no exercise folders here: its message is not ours to check
    sink.Clear();
  }
  void TearDown() override { main.reset(); }

  TTempFolder temp;
  TScopedRecordingSink sink;
  std::unique_ptr<TMainForm> main;
};

TEST_F(HelpTest, ShowsTheHelpPageOverTheWholeWindowAndBackUncoversTheMenu) {
  ASSERT_TRUE(FmMenu->BHelp->isEnabled());
  QTest::mouseClick(FmMenu->BHelp, Qt::LeftButton);
  EXPECT_TRUE(sink.Shown.empty()) << sink.Texts()[0];
  // The view is made by the first click; its page loads afterwards.
  ASSERT_NE(FmHelp->WebBrowser1, nullptr);
  QSignalSpy loaded(FmHelp->WebBrowser1, &QWebEngineView::loadFinished);
  EXPECT_TRUE(FmHelp->isVisible());
  EXPECT_EQ(FmHelp->geometry(), main->rect());

  ASSERT_TRUE(loaded.count() > 0 || loaded.wait(60000));
  EXPECT_TRUE(loaded.takeFirst().at(0).toBool());
  EXPECT_EQ(FmHelp->WebBrowser1->title(), "Описание программы");
  QString text;
  FmHelp->WebBrowser1->page()->toPlainText([&text](const QString& t) { text = t; });
  for (int waited = 0; text.isEmpty() && waited < 10000; waited += 50) QTest::qWait(50);
  EXPECT_TRUE(text.contains("Запомните картинки и назовите их.")) << text.toStdString();
  EXPECT_TRUE(sink.Shown.empty());

  if (const char* dir = std::getenv("VL_SHOTS_DIR")) {
    QTest::qWait(500);
    main->grab().save(QString::fromUtf8(dir) + "/help.png");
  }

  QTest::mouseClick(FmHelp->Bback, Qt::LeftButton);
  EXPECT_FALSE(FmHelp->isVisible());
  EXPECT_TRUE(FmMenu->isVisible());
}

// What the process prints through Qt's message handler meanwhile.
struct TPrinted {
  static inline QStringList Lines;
  static void Handler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    Lines << QString("%1 %2: %3").arg(type).arg(context.category).arg(text);
  }
};

TEST_F(HelpTest, OpeningTheHelpPrintsNoReportOfTheWebEnginesSetUp) {
  TPrinted::Lines.clear();
  const QtMessageHandler previous = qInstallMessageHandler(&TPrinted::Handler);
  QTest::mouseClick(FmMenu->BHelp, Qt::LeftButton);
  // The view is made by the first click; its page loads afterwards.
  ASSERT_NE(FmHelp->WebBrowser1, nullptr);
  QSignalSpy loaded(FmHelp->WebBrowser1, &QWebEngineView::loadFinished);
  const bool done = loaded.count() > 0 || loaded.wait(60000);
  qInstallMessageHandler(previous);
  ASSERT_TRUE(done);
  for (const QString& line : TPrinted::Lines)
    EXPECT_FALSE(line.startsWith(QString("%1 qt.webenginecontext").arg(QtDebugMsg)) ||
                 line.startsWith(QString("%1 qt.webenginecontext").arg(QtInfoMsg)))
        << line.toStdString();
}

TEST_F(HelpTest, HelpFileGoneSinceTheRefreshIsReportedAndNothingOpens) {
  ASSERT_TRUE(FmMenu->BHelp->isEnabled());
  std::filesystem::remove(temp / "Описание.mht");
  QTest::mouseClick(FmMenu->BHelp, Qt::LeftButton);
  ASSERT_EQ(sink.Shown.size(), 1u);
  EXPECT_NE(sink.Texts()[0].find("Описание.mht"), std::string::npos);
  EXPECT_FALSE(FmHelp->isVisible());

  FmMenu->RefreshMenu();
  EXPECT_FALSE(FmMenu->BHelp->isEnabled());
}

}  // namespace
