#pragma once
// The exercise run window: full screen, the item labels on the left, the picture, the
// clock and the answer box below. It only shows the run's state and feeds the run's events
// into the state machine of TestRun.h.
#include <QDialog>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QSize>

#include <functional>
#include <string>
#include <vector>

#include "trainer/logic/TestRun.h"
#include "trainer/ui/PreparedPictures.h"

class QLabel;
class QLineEdit;
class QGroupBox;
class QPushButton;
class QTimer;
class QWidget;

// The picture area: the current picture centred in it (it comes fitted to the area), the
// margins around it in the window's background.
class TPictureArea : public QWidget {
public:
  explicit TPictureArea(QWidget* parent);

  QPixmap pixmap() const { return picture_; }
  void clear();
  // Puts `picture` on screen before it returns. A new picture must reach the screen within
  // its tick, so only what changes is painted: the picture's rectangle, and the margins only
  // where the picture's place moved.
  void ShowNow(const QPixmap& picture);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QRect PlaceOf(const QPixmap& picture) const;

  QPixmap picture_;
  QRect place_;  // where picture_ lies; empty without one
};

class TFTest : public QDialog, public IRunScreen {
public:
  explicit TFTest(TSharedState& state, QWidget* parent = nullptr);
  ~TFTest() override;

  // The run's timer interval in milliseconds; 100 in the program, shorter in tests.
  void SetTickInterval(int milliseconds);

  // The program's shared state; the application owns it.
  TSharedState& State;
  TTestRun Run{*this, State};

  QWidget* sPanel1 = nullptr;
  QLabel* LEx = nullptr;
  QLabel* LNab = nullptr;
  QLabel* LInfo = nullptr;
  TPictureArea* Image = nullptr;
  QLabel* sLabel2 = nullptr;  // the notice
  QWidget* Panel = nullptr;
  QLabel* LTime = nullptr;
  QPushButton* Bback = nullptr;
  QPushButton* BNextPic = nullptr;
  QGroupBox* sGroupBox1 = nullptr;
  QLineEdit* EOtvet = nullptr;
  QPushButton* BOk = nullptr;
  QPushButton* BNext = nullptr;
  QTimer* Timer1 = nullptr;
  QList<QLabel*> PicLabels;
  // The set's pictures, made ready ahead on worker threads.
  TPreparedPictures Pictures;

  // IRunScreen
  void SetCaptions(const std::string& exercise, const std::string& set,
                   const std::string& info) override;
  int LeftPanelHeight() const override;
  void FreeItemLabels() override;
  void CreateItemLabel(int k, int top, const std::string& caption) override;
  void SetItemLabel(int k, int top, const std::string& caption) override;
  void SetLabelColor(int k, uint32_t color) override;
  void SetLabelOpaque(int k, bool opaque) override;
  void SetNotice(const std::string& text) override;
  void ShowNotice(bool shown) override;
  void ShowNextButton(bool shown) override;
  void ShowAnswerBox(bool shown) override;
  void EnableBack(bool enabled) override;
  void SetKeyPreview(bool on) override;
  void SetPictureClick(bool continues) override;
  void StartTimer() override;
  void StopTimer() override;
  void SetClock(const std::string& text) override;
  void ClearPicture() override;
  void ShowPicture(const std::string& path) override;
  void PreparePictures(const std::vector<std::string>& paths, int hold) override;
  int PicturesReady(int from, int count) override;
  int PicturesChecked(int from, int count) override;
  std::string PictureError() override;
  void PrepareAnswerBox() override;
  void Minimise() override;
  void Close(TRunResult result) override;

  void reject() override;

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void FormCreate();
  void BuildLeftPanel();
  void BuildBottomPanel();
  void BuildAnswerBox();
  void ConnectHandlers();
  void FormKeyPress(QKeyEvent* event);
  void LayOut();
  void CentreNotice();
  QLabel* ItemLabel(int k) const;
  void TimerTick();
  // While a tick is handled, a change of the clock or of an item label waits until the end
  // of the tick: the tick's new picture is then on screen alone, first.
  void AfterPicture(std::function<void()> change);

  bool inTick_ = false;
  std::vector<std::function<void()>> afterPicture_;
};

extern TFTest* FTest;
