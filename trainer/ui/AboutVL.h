#pragma once
#include <QDialog>

#include "trainer/logic/FadeCycle.h"

class QLabel;
class QTimer;

// The about window: frameless, rounded, fading in and out by itself; shown as the splash
// at start-up and by the main window's "О программе..".
class TAbout : public QDialog {
public:
  explicit TAbout(QWidget* parent = nullptr);

  // Event handlers, callable directly.
  void FormCreate();
  void FormShow();
  void FormHide();
  void TimerTransparentTimer();
  void Image1Click();
  void Label2MouseMove(QLabel* label);
  void FormMouseMove();
  void LInet2Click(QLabel* label);
  void Label2Click();

  // The address behind "Письмо программисту ".
  static QString MailAddress();

  QLabel* Image1 = nullptr;
  QLabel* Prodaction = nullptr;
  QLabel* FIO = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* sLabelFX1 = nullptr;
  QLabel* LInet1 = nullptr;
  QLabel* LInet2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label2 = nullptr;
  QTimer* TimerTransparent = nullptr;

  TFadeCycle Cycle;  // FadeCounter, SplashOn and the opacity

  static constexpr int kWidth = 545;
  static constexpr int kHeight = 380;

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  // The names, the version and the year above the picture; the web addresses under them.
  void BuildTexts();
  void BuildLinks();
  bool IsLink(QObject* object) const;
  static QImage BuiltInPicture();
};

extern TAbout* About;
