#pragma once
// The exercise run window: full screen, the item labels on the left, the picture, the
// clock and the answer box below. It only shows the run's state and feeds the run's events
// into the state machine of TestRun.h.
#include <QDialog>
#include <QImage>
#include <QList>
#include <QSize>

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
  QLabel* Image = nullptr;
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
};

extern TFTest* FTest;
