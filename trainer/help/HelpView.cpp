// The help frame's web view, built as a module of its own: the training program loads it,
// and Qt WebEngine with it, only when the help is first shown (trainer/ui/HelpVL.cpp).
#include <QWebEngineView>

#include <functional>
#include <type_traits>

#include "trainer/ui/HelpVL.h"

extern "C" Q_DECL_EXPORT QWidget* VidolikHelpView(QWidget* parent, QWebEngineView** view,
                                                  const std::function<void(bool)>& loaded) {
  auto* browser = new QWebEngineView(parent);
  QObject::connect(browser, &QWebEngineView::loadFinished, browser, loaded);
  *view = browser;
  return browser;
}

static_assert(std::is_same_v<decltype(&VidolikHelpView), THelpViewFactory>,
              "the factory the help frame looks up");
