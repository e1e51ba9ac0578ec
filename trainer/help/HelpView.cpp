// The help frame's web view, built as a module of its own: the training program loads it,
// and Qt WebEngine with it, only when the help is first shown (trainer/ui/HelpVL.cpp).
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QSet>
#include <QUrl>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineView>

#include <algorithm>
#include <functional>
#include <iterator>
#include <type_traits>

#include "trainer/ui/HelpVL.h"

namespace {

// The view's own menu, with what acts on the help document alone: going back and forth in
// it, reloading it, copying from it, editing a field of it. The rest of the standard menu
// (saving the page, its source, a link in a new window or tab, downloads) needs a browser
// around the view, which the help has not: those entries did nothing. Of the addresses, only
// a link's that leads out of the document is offered to copy: the document's own addresses
// (its pictures' "cid:", its parts) mean nothing outside the program.
class THelpBrowser : public QWebEngineView {
public:
  explicit THelpBrowser(QWidget* parent) : QWebEngineView(parent) {
    // A saved page's links to its own parts resolve to the addresses its parts were saved
    // under, not to the file's: those are read from the file when it has loaded.
    connect(this, &QWebEngineView::loadFinished, this, [this] {
      if (url().isLocalFile()) own_ = PartAddresses(url().toLocalFile());
    });
  }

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
        QWebEnginePage::ToggleMediaControls,
        QWebEnginePage::ToggleMediaLoop,
        QWebEnginePage::ToggleMediaPlayPause,
        QWebEnginePage::ToggleMediaMute,
        QWebEnginePage::ExitFullScreen,
    };
    const QWebEngineContextMenuRequest* request = lastContextMenuRequest();
    const QUrl link = request ? request->linkUrl() : QUrl();
    const auto acting = [&](QAction* action) {
      if (action == pageAction(QWebEnginePage::CopyLinkToClipboard)) return LeadsOut(link);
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

private:
  // An address of the web or of mail, somewhere else than this document.
  bool LeadsOut(const QUrl& url) const {
    static const QString kOutward[] = {"http", "https", "ftp", "mailto"};
    if (std::find(std::begin(kOutward), std::end(kOutward), url.scheme()) == std::end(kOutward))
      return false;
    return !own_.contains(url.adjusted(QUrl::RemoveFragment));
  }

  // The addresses of the parts of a saved page (MHTML): its "Content-Location" headers.
  static QSet<QUrl> PartAddresses(const QString& path) {
    QSet<QUrl> addresses;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return addresses;
    static const QByteArray kHeader = "content-location:";
    while (!file.atEnd()) {
      const QByteArray line = file.readLine();
      if (line.size() > kHeader.size() && line.first(kHeader.size()).toLower() == kHeader)
        addresses.insert(QUrl(QString::fromUtf8(line.mid(kHeader.size()).trimmed()))
                             .adjusted(QUrl::RemoveFragment));
    }
    return addresses;
  }

  QSet<QUrl> own_;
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
