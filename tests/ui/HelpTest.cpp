// The help frame shows a saved web page (MHTML) of the program folder over the whole main
// window, and "Назад" uncovers the menu again.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/HelpPage.h"
#include "fixtures/MainWindow.h"
#include "fixtures/UsersFixture.h"
#include "platform/core/Messages.h"
#include "trainer/data/VarVL.h"
#include "trainer/ui/HelpVL.h"
#include "trainer/ui/MainVL.h"
#include "trainer/ui/UserMenu.h"

namespace {

class HelpTest : public TMainWindowFixture {
protected:
  void SetUp() override {
    temp.WriteFile("Users.dat", BuildUsersDat({{MakeUser("Аня"), {}}}));
    temp.WriteFile("Описание.mht",
                   HelpPage("Описание программы", "Запомните картинки и назовите их."));
    TFmHelp::ViewModule = VL_HELP_MODULE;
    Start();
    main->show();
    ShowMenuFor("Аня");  // no exercise folders here: its message is not ours to check
    sink.Clear();
  }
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
  EXPECT_TRUE(QTest::qWaitFor([&] { return !text.isEmpty(); }, 10000));
  EXPECT_TRUE(text.contains("Запомните картинки и назовите их.")) << text.toStdString();
  EXPECT_TRUE(sink.Shown.empty());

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

// Whether the page draws a frame from now on within 30 s: then the view knows what lies under
// a click on what the page shows now (after a load, or a move within it). A frame is drawn
// when the page's animation frame callback has run twice.
bool FrameDrawn(QWebEngineView* view) {
  view->page()->runJavaScript(
      "window.vlDrawn = false;"
      "requestAnimationFrame(() => requestAnimationFrame(() => { window.vlDrawn = true; }));",
      QWebEngineScript::ApplicationWorld);
  auto drawn = std::make_shared<bool>(false);
  return QTest::qWaitFor(
      [&] {
        view->page()->runJavaScript("window.vlDrawn === true", QWebEngineScript::ApplicationWorld,
                                    [drawn](const QVariant& v) { *drawn = v.toBool(); });
        return *drawn;
      },
      30000);
}

// The help's text takes the keyboard as it opens: PgDn scrolls it with no click on it first.
TEST_F(HelpTest, TheTextTakesTheKeyboardAsItOpens) {
  temp.WriteFile("Описание.mht", HelpPage("Описание программы",
                                          "Запомните картинки и назовите их.</p>"
                                          "<p style=\"height:5000px\">Дальше"));
  QTest::mouseClick(FmMenu->BHelp, Qt::LeftButton);
  QWebEngineView* view = FmHelp->WebBrowser1;
  ASSERT_NE(view, nullptr);
  QSignalSpy loaded(view, &QWebEngineView::loadFinished);
  ASSERT_TRUE(loaded.count() > 0 || loaded.wait(60000));
  ASSERT_TRUE(FrameDrawn(view));
  QWidget* keyboard = main->focusWidget();
  ASSERT_NE(keyboard, nullptr);
  EXPECT_TRUE(keyboard == view || view->isAncestorOf(keyboard))
      << keyboard->metaObject()->className();
  QTest::keyClick(keyboard, Qt::Key_PageDown);
  EXPECT_TRUE(QTest::qWaitFor([view] { return view->page()->scrollPosition().y() > 0; }, 30000));
}

// The menu a right click at `at` opens on the help's page, once it is up (null if none).
QMenu* ContextMenuAt(QWebEngineView* view, QPoint at) {
  QTest::mouseClick(view->focusProxy(), Qt::RightButton, {}, at);
  QMenu* shown = nullptr;
  (void)QTest::qWaitFor(
      [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible()) shown = menu;
        return shown != nullptr;
      },
      30000);
  return shown;
}

// A menu's entries as the page's actions (-1 for any other), separators left out; a menu
// neither begins nor ends with a separator.
std::vector<int> Entries(QWebEngineView* view, QMenu* menu) {
  const QList<QAction*> actions = menu->actions();
  EXPECT_FALSE(actions.isEmpty());
  if (actions.isEmpty()) return {};
  EXPECT_FALSE(actions.front()->isSeparator());
  EXPECT_FALSE(actions.back()->isSeparator());
  std::vector<int> entries;
  for (QAction* action : actions) {
    if (action->isSeparator()) continue;
    int which = -1;
    for (int a = 0; a < QWebEnginePage::WebActionCount; ++a)
      if (view->pageAction(QWebEnginePage::WebAction(a)) == action) which = a;
    entries.push_back(which);
  }
  return entries;
}

// A small picture as PNG bytes, for a part of the help document.
QByteArray Png() {
  QImage picture(60, 40, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return bytes;
}

// The view's own menu offers what acts on the help document, and each entry does it; what
// needs a browser around the view (saving the page, its source, a link in a new window or
// tab, downloads) did nothing and is not there, and neither is an address that means nothing
// outside the program: a picture's "cid:", a link to a part of the document itself.
TEST_F(HelpTest, ContextMenuOffersOnlyWhatActsOnTheHelpAndEachEntryDoes) {
  temp.WriteFile("Описание.mht",
                 HelpPage("Описание программы",
                          "Запомните картинки и назовите их.</p>"
                          "<a href=\"#part2\" style=\"position:absolute; left:0; top:200px; "
                          "width:300px; height:40px\">Второй раздел</a>"
                          "<a href=\"https://example.org/vidolik\" style=\"position:absolute; "
                          "left:0; top:260px; width:300px; height:40px\">Сайт программы</a>"
                          "<img src=\"cid:picture@help\" style=\"position:absolute; left:0; "
                          "top:320px; width:60px; height:40px\">"
                          "<p id=\"part2\" style=\"position:absolute; top:3000px\">Конец",
                          {{"picture@help", Png()}}));
  QTest::mouseClick(FmMenu->BHelp, Qt::LeftButton);
  QWebEngineView* view = FmHelp->WebBrowser1;
  ASSERT_NE(view, nullptr);
  QSignalSpy loaded(view, &QWebEngineView::loadFinished);
  ASSERT_TRUE(loaded.count() > 0 || loaded.wait(60000));
  loaded.clear();
  ASSERT_TRUE(FrameDrawn(view));
  const QPoint text(60, 100), link(100, 220), outward(100, 280), picture(30, 340);
  using P = QWebEnginePage;

  // On the text: the page's way back and forward, and reloading it.
  QMenu* menu = ContextMenuAt(view, text);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Entries(view, menu), (std::vector<int>{P::Back, P::Forward, P::Reload}));
  view->pageAction(P::Reload)->trigger();
  menu->close();
  EXPECT_TRUE(loaded.count() > 0 || loaded.wait(60000));
  ASSERT_TRUE(FrameDrawn(view));

  // On a link to a part of the document: nothing more, its address leads nowhere outside.
  menu = ContextMenuAt(view, link);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Entries(view, menu), (std::vector<int>{P::Back, P::Forward, P::Reload}));
  menu->close();

  // On a link out of the document: its address to copy as well.
  menu = ContextMenuAt(view, outward);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Entries(view, menu),
            (std::vector<int>{P::Back, P::Forward, P::Reload, P::CopyLinkToClipboard}));
  QApplication::clipboard()->clear();
  view->pageAction(P::CopyLinkToClipboard)->trigger();
  menu->close();
  EXPECT_TRUE(QTest::qWaitFor(
      [] { return QApplication::clipboard()->text() == "https://example.org/vidolik"; }, 30000))
      << QApplication::clipboard()->text().toStdString();

  // On a picture: the picture itself to copy, not its "cid:" address.
  menu = ContextMenuAt(view, picture);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Entries(view, menu),
            (std::vector<int>{P::Back, P::Forward, P::Reload, P::CopyImageToClipboard}));
  QApplication::clipboard()->clear();
  view->pageAction(P::CopyImageToClipboard)->trigger();
  menu->close();
  EXPECT_TRUE(
      QTest::qWaitFor([] { return QApplication::clipboard()->image().size() == QSize(60, 40); },
                      30000));

  // Having followed the link, "Назад" goes back.
  QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, link);
  ASSERT_TRUE(QTest::qWaitFor([view] { return view->url().fragment() == "part2"; }, 30000));
  ASSERT_TRUE(FrameDrawn(view));
  menu = ContextMenuAt(view, text);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Entries(view, menu), (std::vector<int>{P::Back, P::Forward, P::Reload}));
  EXPECT_TRUE(view->pageAction(P::Back)->isEnabled());
  view->pageAction(P::Back)->trigger();
  menu->close();
  EXPECT_TRUE(QTest::qWaitFor([view] { return view->url().fragment().isEmpty(); }, 30000));
  ASSERT_TRUE(FrameDrawn(view));

  // On a selection: copying it.
  QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, text);
  QTest::keyClick(view->focusProxy(), Qt::Key_A, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitFor([view] { return !view->selectedText().isEmpty(); }, 30000));
  menu = ContextMenuAt(view, text);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(Entries(view, menu), (std::vector<int>{P::Copy}));
  QApplication::clipboard()->clear();
  view->pageAction(P::Copy)->trigger();
  menu->close();
  EXPECT_TRUE(QTest::qWaitFor(
      [] { return QApplication::clipboard()->text().contains("Запомните картинки"); }, 30000));
  EXPECT_TRUE(sink.Shown.empty());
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
