// The run's messages on a real X screen: the run window fills the screen, and a message of
// the run that stood under it would hold the keyboard unseen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

#include "fixtures/RunStage.h"
#include "fixtures/SetFixture.h"
#include "platform/qt/MessageWindows.h"
#include "trainer/data/VarVL.h"
#include "trainer/ui/TestVL.h"

// Last: Xlib's macros (None, Bool, ...) would clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The top-level X windows, bottom first, as the X server stacks them.
std::vector<unsigned long> Stacking() {
  std::vector<unsigned long> order;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) return order;
  Display* display = x11->display();
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    order.assign(children, children + count);
    XFree(children);
  }
  return order;
}

unsigned long TransientFor(QWidget* w) {
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  Window owner = 0;
  if (!x11 || !XGetTransientForHint(x11->display(), w->winId(), &owner)) return 0;
  return owner;
}

// A picture found broken as the run window comes up, before it is the active window: its
// message stands over the run window and belongs to it.
TEST(RunMessages, APictureFoundBrokenAsTheRunStartsIsToldAboveTheRunWindow) {
  TRunStage stage;
  const std::string folder =
      WriteSetFolder(stage.temp, "Картинки/Упражнение1/Набор1", 2, SimpleSetLines(2, {"кот"}));
  stage.temp.WriteFile("Картинки/Упражнение1/Набор1/3.jpg", "");
  ASSERT_TRUE(LoadSet(stage.state, folder));
  InstallQtMessageSink();  // the real message windows

  QWidget menu;  // the program's main window, active when the run is started
  menu.resize(400, 300);
  menu.show();
  menu.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&menu));

  TFTest window(stage.state, &menu);
  window.SetTickInterval(5);
  std::string seen;
  bool told = false;
  QTimer watch;
  watch.setInterval(1);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || told) return;
    told = true;
    EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
    seen = box->text().toStdString();
    const auto order = Stacking();
    const auto at = [&](QWidget* w) {
      return std::find(order.begin(), order.end(), w->winId()) - order.begin();
    };
    EXPECT_LT(at(&window), std::ptrdiff_t(order.size()));
    EXPECT_GT(at(box), at(&window)) << "the message is under the run window";
    EXPECT_EQ(TransientFor(box), window.winId());
    box->done(0);
  });
  watch.start();
  QTimer::singleShot(30000, &window, [&] { window.done(99); });
  EXPECT_EQ(window.exec(), int(TRunResult::Ok));
  watch.stop();
  EXPECT_TRUE(told);
  EXPECT_EQ(seen, "Не удалось загрузить картинку " + folder + "3.jpg: файл пуст");
  SetMessageSink(nullptr);
}

}  // namespace
