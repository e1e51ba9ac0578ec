#include "trainer/ui/TestVL.h"

#include <QApplication>
#include <QDate>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegion>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QSlider>
#include <QStyle>
#include <QTime>
#include <QTimer>

#include <utility>

#include "platform/qt/Application.h"
#include "platform/qt/Conversions.h"
#include "platform/qt/Keyboard.h"
#include "platform/qt/Picture.h"
#include "platform/qt/Regional.h"
#include "trainer/data/FileVL.h"
#include "trainer/ui/AdminVL.h"

TFTest* FTest = nullptr;

namespace {

constexpr int kLeftPanelWidth = 169;
constexpr int kBottomPanelHeight = 114;
constexpr int kNoticeTop = 160;
constexpr int kItemLabelLeft = 70;
constexpr int kAnswerBoxWidth = 470;

// The regional short date and long time, as a new exercise block records its start in
// the header's field.
std::string StartedText() {
  return StoredDateTimeText(QDateTime::currentDateTime(), TExerciseHeader::StartedCapacity);
}

}  // namespace

TPictureArea::TPictureArea(QWidget* parent) : QWidget(parent) {
  // Every pixel of a paint is the picture's or a margin's: nothing under it to paint first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect TPictureArea::PlaceOf(const QPixmap& picture) const {
  return picture.isNull() ? QRect()
                          : QStyle::alignedRect(layoutDirection(), Qt::AlignCenter,
                                                picture.deviceIndependentSize().toSize(), rect());
}

void TPictureArea::clear() {
  picture_ = QPixmap();
  update(place_);
  place_ = QRect();
}

void TPictureArea::ShowNow(const QPixmap& picture) {
  const QRect place = PlaceOf(picture);
  QRegion changed(place);
  if (place != place_) changed += place_;
  picture_ = picture;
  place_ = place;
  repaint(changed);
}

void TPictureArea::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  for (const QRect& margin : event->region() - place_)
    painter.fillRect(margin, palette().brush(backgroundRole()));
  if (!picture_.isNull()) painter.drawPixmap(place_, picture_);
}

void TPictureArea::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place_ = PlaceOf(picture_);
}

TFTest::TFTest(TSharedState& state, QWidget* parent) : QDialog(parent), State(state) {
  if (!FTest) FTest = this;
  FormCreate();
}

TFTest::~TFTest() {
  if (FTest == this) FTest = nullptr;
}

void TFTest::FormCreate() {
  setWindowTitle("Тест на память");
  setFocusPolicy(Qt::StrongFocus);

  BuildLeftPanel();

  Image = new TPictureArea(this);
  Image->installEventFilter(this);

  sLabel2 = new QLabel("Внимание!", this);
  QFont noticeFont = font();
  noticeFont.setPointSize(18);
  noticeFont.setBold(true);
  sLabel2->setFont(noticeFont);
  sLabel2->setTextFormat(Qt::PlainText);

  BuildBottomPanel();

  // Keys are the window's: its buttons take no focus, so they reach FormKeyPress.
  Bback->setFocusPolicy(Qt::NoFocus);
  BNextPic->setFocusPolicy(Qt::NoFocus);
  for (QWidget* w :
       {static_cast<QWidget*>(EOtvet), static_cast<QWidget*>(BOk), static_cast<QWidget*>(BNext)})
    w->installEventFilter(this);

  Timer1 = new QTimer(this);
  Timer1->setTimerType(Qt::PreciseTimer);
  Timer1->setInterval(100);

  ConnectHandlers();

  Run.Env.TMax = [] { return FmAdmin && FmAdmin->TMax ? FmAdmin->TMax->value() : 0; };
  Run.Env.TMin = [] { return FmAdmin && FmAdmin->TMin ? FmAdmin->TMin->value() : 0; };
  Run.Env.Now = StartedText;

  // The client area is the whole screen.
  if (QScreen* screen = QGuiApplication::primaryScreen()) setGeometry(screen->geometry());
  setWindowState(Qt::WindowFullScreen);
  LayOut();
}

// The exercise, the set and the labels of the answers, on the left.
void TFTest::BuildLeftPanel() {
  auto* left = new QFrame(this);
  left->setFrameStyle(QFrame::Panel | QFrame::Raised);
  sPanel1 = left;
  QFont captionFont = font();
  captionFont.setPointSize(10);
  captionFont.setBold(true);
  LEx = new QLabel("Упражнение №", sPanel1);
  LNab = new QLabel("Набор №", sPanel1);
  LInfo = new QLabel("Картинки", sPanel1);
  for (QLabel* l : {LEx, LNab, LInfo}) l->setFont(captionFont);
  LEx->setGeometry(10, 20, kLeftPanelWidth - 14, 24);
  LNab->setGeometry(10, 52, kLeftPanelWidth - 14, 24);
  LInfo->setGeometry(kItemLabelLeft - 10, 96, kLeftPanelWidth - kItemLabelLeft + 6, 24);
}

// The clock, "Назад в меню", "Дальше" and the answer box, along the bottom.
void TFTest::BuildBottomPanel() {
  auto* bottom = new QFrame(this);
  bottom->setFrameStyle(QFrame::Panel | QFrame::Raised);
  Panel = bottom;
  LTime = new QLabel("000:00", Panel);
  QFont clockFont = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  clockFont.setStyleHint(QFont::Monospace);
  clockFont.setPointSize(32);
  clockFont.setBold(true);
  LTime->setFont(clockFont);
  LTime->setGeometry(16, 22, 180, 70);

  Bback = new QPushButton("  Назад\n    в меню  ", Panel);
  Bback->setGeometry(220, 25, 120, 64);
  BNextPic = new QPushButton("Дальше ", Panel);
  QFont nextFont = font();
  nextFont.setPointSize(12);
  nextFont.setBold(true);
  BNextPic->setFont(nextFont);
  BNextPic->hide();

  BuildAnswerBox();
}

void TFTest::BuildAnswerBox() {
  sGroupBox1 = new QGroupBox("Введите ответ", Panel);
  EOtvet = new QLineEdit(sGroupBox1);
  QFont answerFont = font();
  answerFont.setPointSize(14);
  EOtvet->setFont(answerFont);
  EOtvet->setGeometry(14, 36, 260, 36);
  BOk = new QPushButton("OK", sGroupBox1);
  BOk->setGeometry(286, 36, 70, 36);
  BOk->setDefault(true);
  BNext = new QPushButton("Пропустить", sGroupBox1);
  BNext->setGeometry(364, 36, 96, 36);
  sGroupBox1->hide();
}

void TFTest::ConnectHandlers() {
  // The run's steps load sets, pictures and the store: each may raise an error.
  ConnectGuarded(Timer1, &QTimer::timeout, this, [this] { TimerTick(); });
  ConnectGuarded(BNextPic, &QPushButton::clicked, this, [this] { Run.Continue(); });
  ConnectGuarded(Bback, &QPushButton::clicked, this, [this] { Run.Back(); });
  ConnectGuarded(BOk, &QPushButton::clicked, this,
                 [this] { Run.Ok(EOtvet->text().toStdString()); });
  ConnectGuarded(BNext, &QPushButton::clicked, this, [this] { Run.Skip(); });
  ConnectGuarded(EOtvet, &QLineEdit::textChanged, this,
                 [this](const QString& text) { Run.AnswerChanged(text.toStdString()); });
  ConnectGuarded(&Pictures, &TPreparedPictures::Progress, this, [this] { Run.PicturesPrepared(); });
}

void TFTest::SetTickInterval(int milliseconds) { Timer1->setInterval(milliseconds); }

void TFTest::TimerTick() {
  // Applied also when the tick ends with an error.
  struct TAfterTick {
    TFTest& window;
    ~TAfterTick() {
      window.inTick_ = false;
      for (const auto& change : std::exchange(window.afterPicture_, {})) change();
    }
  } afterTick{*this};
  inTick_ = true;
  Run.Tick();
}

void TFTest::AfterPicture(std::function<void()> change) {
  if (inTick_)
    afterPicture_.push_back(std::move(change));
  else
    change();
}

void TFTest::LayOut() {
  const int w = width();
  const int h = height();
  sPanel1->setGeometry(0, 0, kLeftPanelWidth, h - kBottomPanelHeight);
  Image->setGeometry(kLeftPanelWidth, 0, w - kLeftPanelWidth, h - kBottomPanelHeight);
  Panel->setGeometry(0, h - kBottomPanelHeight, w, kBottomPanelHeight);
  BNextPic->setGeometry(Panel->width() - 150, 32, 120, 50);
  sGroupBox1->setGeometry(Panel->width() - kAnswerBoxWidth - 4, 6, kAnswerBoxWidth, 100);
  CentreNotice();
}

void TFTest::CentreNotice() {
  sLabel2->adjustSize();
  sLabel2->move((width() + sPanel1->width() - sLabel2->width()) / 2, kNoticeTop);
}

void TFTest::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayOut();
}

void TFTest::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;  // back from minimised: the run goes on as it was
  if (QScreen* screen = this->screen()) setGeometry(screen->geometry());
  // Over every other window of the program, also where no window manager stacks it there.
  raise();
  activateWindow();
  Run.Start();
}

void TFTest::hideEvent(QHideEvent* event) {
  QDialog::hideEvent(event);
  if (event->spontaneous()) return;  // minimised: ticks go on
  Run.Hide();
  // The files may change before the next run.
  Pictures.Clear();
}

// Closing by the system counts as "back to the menu".
void TFTest::reject() { done(int(TRunResult::Cancel)); }

// --- keys ----------------------------------------------------------------------------

void TFTest::FormKeyPress(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape)
    Run.Escape();
  else
    Run.CharKey();
}

void TFTest::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Escape) {
    // The cancel button while the answer box is up, else the window's own Esc.
    Run.Escape();
  } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && Run.AnswerBoxVisible) {
    BOk->click();  // the default button
  } else if (!TypedText(*event).isEmpty() && key != Qt::Key_Tab && key != Qt::Key_Backtab) {
    FormKeyPress(event);
  } else {
    QDialog::keyPressEvent(event);
    return;
  }
  event->accept();
}

bool TFTest::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && watched == Image) {
    // A click is the left button's; the others do nothing here.
    if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
      Guarded([this] { Run.PictureClick(); });
    return true;
  }
  // With key preview on, keys typed into the controls reach the window first.
  if (event->type() == QEvent::KeyPress && Run.KeyPreview && watched != this) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape || !TypedText(*key).isEmpty()) {
      Guarded([this, key] { FormKeyPress(key); });
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// --- screen operations -----------------------------------------------------------------

void TFTest::SetCaptions(const std::string& exercise, const std::string& set,
                         const std::string& info) {
  LEx->setText(Q(exercise));
  LNab->setText(Q(set));
  LInfo->setText(Q(info));
}

int TFTest::LeftPanelHeight() const { return sPanel1->height(); }

QLabel* TFTest::ItemLabel(int k) const {
  return k >= 1 && k <= PicLabels.size() ? PicLabels[k - 1] : nullptr;
}

void TFTest::FreeItemLabels() {
  qDeleteAll(PicLabels);
  PicLabels.clear();
}

namespace {

void PlaceItemLabel(QLabel& label, int top, const QString& caption) {
  label.setText(caption);
  label.adjustSize();
  label.move(kItemLabelLeft, top);
}

void ColourItemLabel(QLabel& label, uint32_t color) {
  QPalette palette = label.palette();
  palette.setColor(QPalette::Window, WindowsColour(color));
  palette.setColor(QPalette::WindowText, Qt::black);
  label.setPalette(palette);
}

}  // namespace

void TFTest::CreateItemLabel(int, int top, const std::string& caption) {
  auto* label = new QLabel(Q(caption), sPanel1);
  label->setContentsMargins(2, 0, 2, 0);
  label->setAutoFillBackground(false);
  PicLabels.append(label);
  PlaceItemLabel(*label, top, Q(caption));
  ColourItemLabel(*label, kColorAqua);
  label->show();
}

void TFTest::SetItemLabel(int k, int top, const std::string& caption) {
  AfterPicture([this, k, top, caption = Q(caption)] {
    if (QLabel* label = ItemLabel(k)) PlaceItemLabel(*label, top, caption);
  });
}

void TFTest::SetLabelColor(int k, uint32_t color) {
  AfterPicture([this, k, color] {
    if (QLabel* label = ItemLabel(k)) ColourItemLabel(*label, color);
  });
}

void TFTest::SetLabelOpaque(int k, bool opaque) {
  AfterPicture([this, k, opaque] {
    if (QLabel* label = ItemLabel(k)) {
      label->setAutoFillBackground(opaque);
      label->update();
    }
  });
}

void TFTest::SetNotice(const std::string& text) {
  sLabel2->setText(Q(text));
  CentreNotice();
}

void TFTest::ShowNotice(bool shown) {
  if (shown) CentreNotice();
  sLabel2->setVisible(shown);
}

void TFTest::ShowNextButton(bool shown) { BNextPic->setVisible(shown); }

void TFTest::ShowAnswerBox(bool shown) {
  sGroupBox1->setVisible(shown);
  // While a question is open a click on the picture, a panel or the window itself must not
  // take the keyboard from the answer box, or the letters typed next are lost.
  setFocusPolicy(shown ? Qt::NoFocus : Qt::StrongFocus);
  if (!shown) setFocus();  // keys go to the window again
}

void TFTest::EnableBack(bool enabled) { Bback->setEnabled(enabled); }

// Key preview is read from the run's state by the event filter.
void TFTest::SetKeyPreview(bool) {}

void TFTest::SetPictureClick(bool) {}

void TFTest::StartTimer() { Timer1->start(); }

void TFTest::StopTimer() { Timer1->stop(); }

void TFTest::SetClock(const std::string& text) {
  AfterPicture([this, text = Q(text)] { LTime->setText(text); });
}

void TFTest::ClearPicture() { Image->clear(); }

// Decoding and scaling a photo takes far longer than a tick's budget for drawing, so the
// pictures are made ready before their phase begins.
void TFTest::PreparePictures(const std::vector<std::string>& paths, int hold) {
  std::vector<QString> names;
  names.reserve(paths.size());
  for (const std::string& path : paths) names.push_back(Q(path));
  Pictures.Prepare(names, Image->size(), hold);
}

int TFTest::PicturesReady(int from, int count) { return Pictures.Ready(from, count); }

int TFTest::PicturesChecked(int from, int count) { return Pictures.Checked(from, count); }

std::string TFTest::PictureError() { return Pictures.Error(); }

void TFTest::ShowPicture(const std::string& path) {
  // A failed decode throws here as it would have on the tick.
  QImage picture = Pictures.Take(Q(path), Image->size());
  // The picture going off screen is freed after the drawing, not in the middle of it.
  QTimer::singleShot(20, this, [old = Image->pixmap()] {});
  // On screen now, with its tick, rather than when the window's next update comes round.
  Image->ShowNow(QPixmap::fromImage(std::move(picture)));
}

void TFTest::PrepareAnswerBox() {
  ActivateRussianLayout();
  EOtvet->setFocus();
  EOtvet->clear();
}

void TFTest::Minimise() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) w->showMinimized();
}

void TFTest::Close(TRunResult result) { done(int(result)); }
