/*
 * Builds the about dialog: an emblem painted in code, the program's titles and description, and
 * link labels that open addresses through ShellOpen. TWebLabel turns a left-button release inside
 * itself into Clicked. The dialog sends the three web labels to one handler that opens the clicked
 * label's own caption, and sends the mail label to the fixed mail address. The window recentres
 * itself on the primary screen every time it is shown.
 */
#include "editor/UAbout.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "platform/qt/Application.h"
#include "platform/qt/Shell.h"

// Set once in main, with the main window as parent; the main window's menu shows it modally.
TFAbout* FAbout = nullptr;

namespace {

// The window's emblem: two overlapping picture cards, the way a set pairs its pictures.
QPixmap Emblem() {
  // Painted at 128 by 128 on a transparent ground, so the space outside the rounded background's
  // corners stays clear.
  QPixmap pixmap(128, 128);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 128);
  sky.setColorAt(0, QColor(0x3a, 0x7b, 0xd5));
  sky.setColorAt(1, QColor(0x1c, 0x3f, 0x7a));
  p.setBrush(sky);
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(0, 0, 128, 128, 14, 14);
  // Each call sets the white 3-pixel pen and its own fill again, so the two cards differ only in
  // colour and place.
  auto card = [&p](int x, int y, const QColor& fill) {
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(fill);
    p.drawRoundedRect(x, y, 60, 48, 6, 6);
  };
  card(18, 22, QColor(0xf2, 0xb1, 0x34));
  // Drawn second, the green card covers the orange one where they overlap, over x 50..78 and y
  // 58..70.
  card(50, 58, QColor(0x5c, 0xb8, 0x5c));
  // An eye on the upper card: the trainer is about seeing and remembering.
  p.setPen(QPen(QColor(0x20, 0x20, 0x20), 2));
  p.setBrush(Qt::white);
  // The eye is centred at (48, 46), inside the orange card's area of x 18..78 and y 22..70; the
  // dark pupil has a radius of 6.
  p.drawEllipse(QPointF(48, 46), 20, 11);
  p.setBrush(QColor(0x20, 0x20, 0x20));
  p.drawEllipse(QPointF(48, 46), 6, 6);
  return pixmap;
}

void CentreOnScreen(QWidget* window) {
  // Without a primary screen the window stays where it is. The whole screen geometry is used, not
  // only the area left free by panels.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    window->move(area.left() + (area.width() - window->width()) / 2,
                 area.top() + (area.height() - window->height()) / 2);
  }
}

}  // namespace

TWebLabel::TWebLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setStyleSheet("color: #0645ad; text-decoration: underline;");
  setCursor(Qt::PointingHandCursor);
}

void TWebLabel::mouseReleaseEvent(QMouseEvent* event) {
  // The base handler runs first. Clicked fires only for a left release still inside the label, so
  // dragging off the label before releasing cancels the click.
  QLabel::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    emit Clicked();
}

// Qt::Tool makes this a tool window over its parent.
TFAbout::TFAbout(QWidget* parent) : QDialog(parent, Qt::Tool) {
  setWindowTitle("About");
  setSizeGripEnabled(true);

  // BuildPanel must run before the connections below, because they use the link labels it creates.
  BuildPanel();

  sBitBtn1 = new QPushButton("OK", this);
  sBitBtn1->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(sBitBtn1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(sPanel1, 1);
  layout->addLayout(buttons);

  // The three web labels share sWebLabel1Click; each passes itself, so its own caption is the
  // address opened.
  for (TWebLabel* label : {sWebLabel1, sWebLabel2, sWebLabel4})
    ConnectGuarded(label, &TWebLabel::Clicked, this, [this, label] { sWebLabel1Click(label); });
  ConnectGuarded(sWebLabel3, &TWebLabel::Clicked, this, &TFAbout::sWebLabel3Click);
  // OK only accepts the dialog; it is a plain connection, not a guarded one.
  connect(sBitBtn1, &QPushButton::clicked, this, &QDialog::accept);

  // Sizes the dialog to its layout before the first show, so centring in FormShow uses the real
  // width and height.
  adjustSize();
}

// The emblem, the titles, the description and the links.
void TFAbout::BuildPanel() {
  sPanel1 = new QFrame(this);
  sPanel1->setFrameShape(QFrame::StyledPanel);
  Image1 = new QLabel(sPanel1);
  Image1->setPixmap(Emblem());
  Image1->setAlignment(Qt::AlignCenter);

  sLabelFX1 = new QLabel("Редактор набора для упражнения", sPanel1);
  QFont big = sLabelFX1->font();
  // The title gets 1.8 times the default point size, in bold.
  big.setPointSizeF(big.pointSizeF() * 1.8);
  big.setBold(true);
  sLabelFX1->setFont(big);
  sLabelFX1->setStyleSheet("color: #1c3f7a;");

  sLabel2 = new QLabel("Версия 1.1", sPanel1);
  QFont bold = sLabel2->font();
  bold.setBold(true);
  sLabel2->setFont(bold);

  // Forty spaces push the closing wish towards the right side of the text block.
  sLabel1 = new QLabel(QString("Программа предназначена для составления файла с набором ответов\n"
                               "к картинкам для упражнения на видолик. Является дополнением к\n"
                               "программе \"Видолик\" и поставляется совместно с ней.\n"
                               " \n") +
                           QString(40, QChar(' ')) + "Пользуйтесь на здоровье! ",
                       sPanel1);

  sLabel3 = new QLabel("О нас:", sPanel1);
  sLabel3->setFont(bold);
  sWebLabel1 = new TWebLabel("https://vidolik.example.org", sPanel1);
  sWebLabel2 = new TWebLabel("https://vidolik.example.org/redaktor", sPanel1);
  sWebLabel4 = new TWebLabel("https://vidolik.example.org/nabory", sPanel1);
  sWebLabel3 = new TWebLabel("Написать программисту ", sPanel1);

  auto* links = new QVBoxLayout;
  links->addWidget(sLabel3);
  // The mail label is placed last, after the three web addresses.
  for (TWebLabel* label : {sWebLabel1, sWebLabel2, sWebLabel4, sWebLabel3}) links->addWidget(label);
  links->addStretch(1);

  auto* top = new QHBoxLayout;
  top->addWidget(Image1, 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->addWidget(sLabelFX1);
  titles->addWidget(sLabel2);
  titles->addStretch(1);
  top->addLayout(titles, 1);

  auto* panel = new QVBoxLayout(sPanel1);
  panel->addLayout(top);
  panel->addWidget(sLabel1);
  panel->addLayout(links);
}

void TFAbout::showEvent(QShowEvent* event) {
  // Centring runs after the base show handling, on every show and not only the first.
  QDialog::showEvent(event);
  FormShow();
}

void TFAbout::FormShow() { CentreOnScreen(this); }

// The caption itself is the address, so changing a label's text changes where it leads.
void TFAbout::sWebLabel1Click(const TWebLabel* label) { ShellOpen(label->text()); }

void TFAbout::sWebLabel3Click() { ShellOpen(kProgrammerMail); }
