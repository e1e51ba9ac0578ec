#pragma once
#include <QWidget>

#include <string>

class QWebEngineView;
class QPushButton;

// The help frame: Описание.mht of the program folder over the whole main window.
class TFmHelp : public QWidget {
public:
  explicit TFmHelp(QWidget* parent = nullptr);

  // Opens a local saved web page (MHTML). A missing file is an EInOutError and nothing
  // is loaded; a page that fails to load is reported and the frame hides itself.
  void Navigate(const std::string& path);
  void BbackClick();
  void FrameClick();

  QWebEngineView* WebBrowser1 = nullptr;
  QPushButton* Bback = nullptr;

protected:
  void mousePressEvent(QMouseEvent* event) override;

private:
  std::string loading_;
};

extern TFmHelp* FmHelp;
