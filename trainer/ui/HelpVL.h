#pragma once
#include <QWidget>

#include <functional>
#include <string>

class QWebEngineView;
class QPushButton;
class QVBoxLayout;

// The help frame: Описание.mht of the program folder over the whole main window. Made as a
// child of the main window before that window is first shown, which readies the window for
// the web view (see the constructor).
class TFmHelp : public QWidget {
public:
  explicit TFmHelp(QWidget* parent = nullptr);

  // Opens a local saved web page (MHTML). A missing file is an EInOutError and nothing
  // is loaded; a page that fails to load is reported and the frame hides itself. The first
  // call makes the web view (below); a view that cannot be made is an EInOutError naming
  // its module and the loader's reason.
  void Navigate(const std::string& path);
  void BbackClick();
  void FrameClick();

  // Made at the first Navigate, by the module that holds Qt WebEngine (libVidolikHelp.so
  // beside the executable, or ViewModule when that is set), so that no start pays for
  // loading it.
  QWebEngineView* WebBrowser1 = nullptr;
  QPushButton* Bback = nullptr;
  static std::string ViewModule;

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void MakeBrowser();

  QVBoxLayout* layout_ = nullptr;
  QWidget* browser_ = nullptr;  // WebBrowser1 as a widget
  QWidget* standIn_ = nullptr;  // holds the view's kind of place until the view is made
  std::string loading_;
};

// What the module offers: the view, made as a child of `parent`, calling `loaded` when a
// page has loaded (true) or failed (false); `view` receives it as a web view.
using THelpViewFactory = QWidget* (*)(QWidget* parent, QWebEngineView** view,
                                      const std::function<void(bool)>& loaded);

extern TFmHelp* FmHelp;
