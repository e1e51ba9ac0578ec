/*
 * Builds the frameless about window: a cream dialog with a rounded mask, text and link labels
 * above a painted sky picture, fading in and out under a TFadeCycle. A precise timer is started in
 * FormShow and stopped in FormHide. On each timeout the cycle returns an optional opacity and
 * whether to stop the timer or close the dialog. When the admin frame exists, its controls give
 * the fade speed, the flag passed to Cycle.Start and whether the window holds until clicked. Mouse
 * events on every label go through eventFilter, which turns them into link highlighting, link
 * opening or a click on the cycle.
 */
#include "trainer/ui/AboutVL.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QSlider>
#include <QTimer>

#include "platform/qt/Application.h"
#include "platform/qt/Shell.h"
#include "trainer/ui/AdminVL.h"
#include "trainer/ui/SkyPicture.h"

// Set by the first TAbout constructed; later instances leave it pointing at the first.
TAbout* About = nullptr;

namespace {

// Mouse tracking lets moves without a pressed button reach the event filter, which bolds and
// underlines the link under the pointer.
QLabel* MakeLink(const QString& caption, QWidget* parent) {
  auto* label = new QLabel(caption, parent);
  QFont font = label->font();
  font.setItalic(true);
  label->setFont(font);
  label->setStyleSheet("color: blue;");
  label->setCursor(Qt::PointingHandCursor);
  label->setMouseTracking(true);
  return label;
}

}  // namespace

TAbout::TAbout(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
  if (!About) About = this;
  setFixedSize(kWidth, kHeight);
  setAutoFillBackground(true);
  QPalette cream = palette();
  cream.setColor(QPalette::Window, QColor(255, 251, 240));
  setPalette(cream);
  setMouseTracking(true);
  // The window starts fully transparent; only the fade cycle's ticks raise its opacity.
  setWindowOpacity(0.0);

  Image1 = new QLabel(this);
  // The picture fills the bottom 228 of the 380 pixels, so its top is at 152, below every label.
  Image1->setGeometry(0, kHeight - 228, kWidth, 228);
  Image1->setPixmap(QPixmap::fromImage(BuiltInPicture()));

  BuildTexts();
  BuildLinks();

  // The filter consumes these labels' moves and clicks, so the dialog's own mouse handlers see
  // only the uncovered background.
  for (QLabel* label :
       {Image1, Prodaction, FIO, Label1, sLabelFX1, LInet1, LInet2, Label3, Label2}) {
    label->setMouseTracking(true);
    label->installEventFilter(this);
  }

  TimerTransparent = new QTimer(this);
  TimerTransparent->setTimerType(Qt::PreciseTimer);
  ConnectGuarded(TimerTransparent, &QTimer::timeout, this, &TAbout::TimerTransparentTimer);

  // Must come after BuildTexts: FormCreate sets the texts of Prodaction and FIO, which are null
  // before then.
  FormCreate();
}

void TAbout::BuildTexts() {
  QFont titleFont = font();
  titleFont.setPointSize(11);
  Prodaction = new QLabel(this);
  Prodaction->setFont(titleFont);
  // Headings are right-aligned in x 24 to 194 and values left-aligned from 204, so each heading
  // faces its value on the same line.
  Prodaction->setGeometry(24, 20, 170, 84);
  Prodaction->setAlignment(Qt::AlignRight | Qt::AlignTop);
  QFont boldFont = titleFont;
  boldFont.setBold(true);
  FIO = new QLabel(this);
  FIO->setFont(boldFont);
  FIO->setGeometry(204, 20, 200, 84);
  FIO->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // Under the year, on the right: the two rows above the picture belong to the links.
  Label1 = new QLabel("Версия: 1.0", this);
  Label1->setFont(boldFont);
  // Right edge 24 pixels in: the version spans x 391 to 521 and the year x 421 to 521, y 20 to 64.
  Label1->setGeometry(kWidth - 24 - 130, 70, 130, 20);
  Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  sLabelFX1 = new QLabel("2026", this);
  QFont yearFont = font();
  yearFont.setPointSize(22);
  yearFont.setBold(true);
  sLabelFX1->setFont(yearFont);
  // Without auto-fill the white Window colour of the palette would not be painted behind the year.
  sLabelFX1->setAutoFillBackground(true);
  QPalette white = sLabelFX1->palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, QColor(0x2b, 0x5f, 0x9e));
  sLabelFX1->setPalette(white);
  sLabelFX1->setAlignment(Qt::AlignCenter);
  sLabelFX1->setGeometry(kWidth - 24 - 100, 20, 100, 44);
}

void TAbout::BuildLinks() {
  // The program's own web addresses, two rows of two links above the picture.
  LInet1 = MakeLink("https://vidolik.example.org", this);
  // Rows at y 110 and 130, columns at x 24 and 284, all ending above the picture's top at 152.
  LInet1->setGeometry(24, 110, 260, 20);
  LInet2 = MakeLink("https://vidolik.example.org/opisanie", this);
  LInet2->setGeometry(24, 130, 260, 20);
  Label3 = MakeLink("https://vidolik.example.org/nabory", this);
  Label3->setGeometry(284, 110, 245, 20);
  Label2 = MakeLink("Письмо программисту ", this);
  Label2->setGeometry(284, 130, 245, 20);
}

QImage TAbout::BuiltInPicture() {
  TSkyLook look;
  look.Size = QSize(kWidth, 228);
  look.Sky = {{0, QColor(255, 251, 240)},
              {0.5, QColor(0xa9, 0xcf, 0xee)},
              {1, QColor(0x2b, 0x5f, 0x9e)}};
  const QColor hills[] = {QColor(0x6e, 0x9f, 0x6a), QColor(0x4f, 0x80, 0x52)};
  for (int i = 0; i < 2; ++i) {
    // The hills get bases 150 and 185; the first hill's entry is {150, 100, 180, 130}.
    const double base = 150 + 35 * i;
    look.Hills.push_back({hills[i], base, base - 50, base + 30, base - 20});
  }
  look.TitlePoints = 34;
  look.TitleAlpha = 235;
  look.TitleRect = QRect(0, 20, kWidth, 90);
  return PaintSky(look);
}

void TAbout::FormCreate() {
  // A rectangle with rounded corners, each corner an ellipse of 40 by 40.
  QPainterPath shape;
  shape.addRoundedRect(QRectF(0, 0, width(), height()), 20, 20);
  // The mask is the fill polygon of the rounded path, the whole 545 by 380 window.
  setMask(QRegion(shape.toFillPolygon().toPolygon()));
  update();
  Prodaction->setText("Программа:\nУпражнения:\nНаборы:\nОписание:");
  FIO->setText("Тест на видолик\nпапка «Картинки»\nпрограмма «Редактор»\nОписание.mht");
}

void TAbout::FormShow() {
  // Without the admin frame the speed is 10, the setting's default, and the cycle starts with
  // true.
  const int speed = FmAdmin ? FmAdmin->Track->value() : 10;
  Cycle.Start(FmAdmin ? FmAdmin->ChAbout->isChecked() : true);
  TimerTransparent->setInterval(TFadeCycle::IntervalFor(speed));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect s = screen->geometry();
    // Centred on the primary screen; with no screen the position stays as it was.
    move((s.width() - width()) / 2, (s.height() - height()) / 2);
  }
  TimerTransparent->start();
}

void TAbout::FormHide() { TimerTransparent->stop(); }

void TAbout::TimerTransparentTimer() {
  // Hold only while the admin's "close only by click" box is checked.
  const bool hold = FmAdmin && FmAdmin->ChClick->isChecked();
  const TFadeStep step = Cycle.Tick(hold);
  // The cycle's opacity runs 0 to 255; no value leaves the opacity unchanged.
  if (step.Opacity) setWindowOpacity(*step.Opacity / 255.0);
  if (step.StopTimer) TimerTransparent->stop();
  // Closing hides the dialog, so hideEvent also stops the timer.
  if (step.Close) done(QDialog::Accepted);
}

void TAbout::Image1Click() { Cycle.Click(); }

void TAbout::Label2MouseMove(QLabel* label) {
  QFont font = label->font();
  font.setBold(true);
  font.setItalic(true);
  font.setUnderline(true);
  label->setFont(font);
}

// Reached only from moves over the background, since labels consume their own moves: leaving a
// link restores all four to plain italic.
void TAbout::FormMouseMove() {
  for (QLabel* label : {LInet1, LInet2, Label2, Label3}) {
    QFont font = label->font();
    font.setBold(false);
    font.setItalic(true);
    font.setUnderline(false);
    label->setFont(font);
  }
}

QString TAbout::MailAddress() { return "mailto:vidolik@vidolik.example.org"; }

// The caption is used as the address, so it must be one; Label2's caption is not, and it goes to
// Label2Click.
void TAbout::LInet2Click(QLabel* label) { ShellOpen(label->text()); }

void TAbout::Label2Click() { ShellOpen(MailAddress()); }

bool TAbout::IsLink(QObject* object) const {
  return object == LInet1 || object == LInet2 || object == Label3 || object == Label2;
}

void TAbout::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Guarded([this] { FormShow(); });
}

void TAbout::hideEvent(QHideEvent* event) {
  FormHide();
  QDialog::hideEvent(event);
}

void TAbout::mouseReleaseEvent(QMouseEvent* event) {
  // A left release on the background counts as a click for the cycle.
  if (event->button() == Qt::LeftButton) Image1Click();
}

void TAbout::mouseMoveEvent(QMouseEvent*) { FormMouseMove(); }

void TAbout::keyPressEvent(QKeyEvent* event) {
  // The window ends by its own cycle or a click; Esc must not cut the cycle short.
  if (event->key() == Qt::Key_Escape) return;
  QDialog::keyPressEvent(event);
}

bool TAbout::eventFilter(QObject* watched, QEvent* event) {
  auto* label = qobject_cast<QLabel*>(watched);
  // Objects other than labels get the default filtering.
  if (!label) return QDialog::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseMove:
      if (IsLink(label)) Label2MouseMove(label);
      // Consuming the move keeps FormMouseMove from undoing the highlight while the pointer is on
      // a label.
      return true;  // the picture and the other labels change nothing
    case QEvent::MouseButtonPress:
    // Presses are swallowed; only the release acts.
    case QEvent::MouseButtonDblClick: return true;
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return true;
      // Label2 is checked before IsLink because it is a link too but opens the mail address.
      if (label == Label2)
        Label2Click();
      else if (IsLink(label))
        LInet2Click(label);
      else if (label == Image1 || label == Prodaction || label == FIO)
        Image1Click();
      return true;  // the version and the year take clicks without effect
    default: return QDialog::eventFilter(watched, event);
  }
}
