// The help frame's web view, built as a module of its own: the training program loads it,
// and Qt WebEngine with it, only when the help is first shown (trainer/ui/HelpVL.cpp).
#include <QContextMenuEvent>
#include <QMenu>
#include <QWebEngineView>

#include <functional>
#include <type_traits>

#include "trainer/ui/HelpVL.h"

namespace {

// The view's own menu, with what acts on the help document alone: going back and forth in
// it, reloading it, copying from it, editing a field of it. The rest of the standard menu
// (saving the page, its source, a link in a new window or tab, downloads) needs a browser
// around the view, which the help has not: those entries did nothing.
class THelpBrowser : public QWebEngineView {
public:
  using QWebEngineView::QWebEngineView;

protected:
  void contextMenuEvent(QContextMenuEvent* event) override {
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    static const QWebEnginePage::WebAction kActing[] = {
        QWebEnginePage::Back,
        QWebEnginePage::Forward,
        QWebEnginePage::Stop,
        QWebEnginePage::Reload,
        QWebEnginePage::Cut,
        QWebEnginePage::Copy,
        QWebEnginePage::Paste,
        QWebEnginePage::Undo,
        QWebEnginePage::Redo,
        QWebEnginePage::SelectAll,
        QWebEnginePage::PasteAndMatchStyle,
        QWebEnginePage::Unselect,
        QWebEnginePage::OpenLinkInThisWindow,
        QWebEnginePage::CopyLinkToClipboard,
        QWebEnginePage::CopyImageToClipboard,
        QWebEnginePage::CopyImageUrlToClipboard,
        QWebEnginePage::CopyMediaUrlToClipboard,
        QWebEnginePage::ToggleMediaControls,
        QWebEnginePage::ToggleMediaLoop,
        QWebEnginePage::ToggleMediaPlayPause,
        QWebEnginePage::ToggleMediaMute,
        QWebEnginePage::ExitFullScreen,
    };
    const auto acting = [this](QAction* action) {
      for (QWebEnginePage::WebAction a : kActing)
        if (pageAction(a) == action) return true;
      return false;
    };
    // The entries kept, with a separator only between two groups of them.
    QAction* separator = nullptr;
    bool any = false;
    for (QAction* action : menu->actions()) {
      if (action->isSeparator()) {
        if (any && !separator)
          separator = action;
        else
          menu->removeAction(action);
      } else if (!acting(action)) {
        menu->removeAction(action);
      } else {
        separator = nullptr;
        any = true;
      }
    }
    if (separator) menu->removeAction(separator);
    if (!any) {
      delete menu;
      return;
    }
    menu->popup(event->globalPos());
  }
};

}  // namespace

extern "C" Q_DECL_EXPORT QWidget* VidolikHelpView(QWidget* parent, QWebEngineView** view,
                                                  const std::function<void(bool)>& loaded) {
  auto* browser = new THelpBrowser(parent);
  QObject::connect(browser, &QWebEngineView::loadFinished, browser, loaded);
  *view = browser;
  return browser;
}

static_assert(std::is_same_v<decltype(&VidolikHelpView), THelpViewFactory>,
              "the factory the help frame looks up");
