#include "trainer/ui/AnketaVL.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Cp1251.h"
#include "platform/core/Errors.h"
#include "platform/core/Messages.h"
#include "platform/qt/Application.h"
#include "platform/qt/Controls.h"
#include "platform/qt/Conversions.h"
#include "trainer/data/VarVL.h"
#include "trainer/ui/AdminVL.h"
#include "trainer/ui/MainVL.h"

TFAnketa* FAnketa = nullptr;
bool TFAnketa::EditMode = false;
std::string OldName;

namespace {

constexpr int kWidth = 430;
constexpr int kShortHeight = 168;
constexpr int kFullHeight = 411;

const char* const kAttention = "Внимание!";
const char* const kWish = "Пожелание";

// A text as the store will hold it: cp1251 characters only (others become "?", exactly as
// the file gets them), at most `n` of them. The list entry and the stored name then agree.
std::string Fit(const QString& text, std::size_t n) { return StoredText(text.toStdString(), n); }

// Reads an integer: leading blanks, a sign, decimal digits or a hexadecimal number after "$"
// or "0x"; anything else is a conversion error.
int32_t StrToInt(const QString& text) {
  const auto fail = [&text] {
    return EConvertError("'" + text.toStdString() + "' is not a valid integer value");
  };
  qsizetype i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  int base = 10;
  if (i < text.size() && text[i] == u'$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == u'0' &&
             (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  if (i >= text.size()) throw fail();
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    int digit = -1;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (base == 16 && c >= u'a' && c <= u'f')
      digit = c - u'a' + 10;
    else if (base == 16 && c >= u'A' && c <= u'F')
      digit = c - u'A' + 10;
    if (digit < 0) throw fail();
    value = value * base + digit;
    if (value > 0xFFFFFFFFLL) throw fail();
  }
  if (negative) value = -value;
  // A hexadecimal number fills all 32 bits, as "$FFFFFFFF" is -1.
  if (base == 16 && !negative) return static_cast<int32_t>(static_cast<uint32_t>(value));
  if (value < INT32_MIN || value > INT32_MAX) throw fail();
  return static_cast<int32_t>(value);
}

bool QuestionnaireOn() { return FmAdmin && FmAdmin->CAnketa && FmAdmin->CAnketa->isChecked(); }

QListWidget* Names() { return MainForm ? MainForm->ListNames : nullptr; }

// The list's entries before the stored users: "<Новый пользователь>" and "Администратор".
constexpr int kFixedEntries = 2;

// Where the store lists the user of that name among its users, from 0. A user added to a
// damaged store goes in front of the damaged user, not at the end: the list shows it where
// the store holds it, as it will after the next start.
int ListedPlace(TUserFile& store, const std::string& name) {
  std::vector<std::string> names;
  store.GetUserNames(names);
  const auto at = std::find(names.begin(), names.end(), name);
  return static_cast<int>(at - names.begin());
}

void Refuse(const char* text) { MessageBox(text, kAttention, TMsgIcon::Warning, TMsgButtons::Ok); }

// Shows a text in a list with no entry picked.
void SetListText(QComboBox* box, const QString& text) {
  box->setCurrentIndex(-1);
  box->setEditText(text);
}

QComboBox* MakeList(const QStringList& items, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setEditable(true);
  box->setInsertPolicy(QComboBox::NoInsert);
  box->addItems(items);
  ShowWholeEntries(box);
  SetListText(box, QString());
  // Typing over a picked entry leaves typed text, which is not an answer picked from the
  // list; the text itself stays as typed.
  QObject::connect(box->lineEdit(), &QLineEdit::textEdited, box, [box](const QString& text) {
    if (box->currentIndex() < 0 || box->itemText(box->currentIndex()) == text) return;
    const int cursor = box->lineEdit()->cursorPosition();
    SetListText(box, text);
    box->lineEdit()->setCursorPosition(cursor);
  });
  return box;
}

// The form's title bar: the caption on the highlight colour, no buttons. Dragging it moves
// the form, by the window manager where there is one.
class TCaptionBar : public QLabel {
public:
  explicit TCaptionBar(QWidget* parent) : QLabel(parent) {
    setObjectName("Caption");
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Highlight);
    setForegroundRole(QPalette::HighlightedText);
    setContentsMargins(8, 0, 8, 0);
    setFixedHeight(fontMetrics().height() + 10);
  }

protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    QWindow* handle = window()->windowHandle();
    if (handle && handle->startSystemMove()) return;
    grip_ = event->globalPosition().toPoint() - window()->pos();
    dragging_ = true;
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (dragging_) window()->move(event->globalPosition().toPoint() - grip_);
  }
  void mouseReleaseEvent(QMouseEvent*) override { dragging_ = false; }

private:
  QPoint grip_;
  bool dragging_ = false;
};

}  // namespace

bool NameExists(const QString& name) {
  QListWidget* list = Names();
  if (!list) return false;
  for (int i = kFixedEntries; i < list->count(); ++i)
    if (list->item(i)->text() == name) return true;
  return false;
}

TFAnketa::TFAnketa(TSharedState& state, QWidget* parent) : QDialog(parent), State(state) {
  setObjectName("FAnketa");
  // Window managers differ in which title-bar buttons they leave out; some draw them all.
  // The form draws its own title bar, without buttons, and its size is its outer size.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  Caption = new TCaptionBar(this);
  connect(this, &QWidget::windowTitleChanged, Caption, &QLabel::setText);
  setWindowTitle(QStringLiteral("Новый пользователь"));

  QWidget* top = BuildNamePanel();
  BuildQuestionnaire(static_cast<QGridLayout*>(top->layout()));
  BuildButtonPanel();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(1, 1, 1, 1);  // inside the border
  layout->setSpacing(0);
  layout->addWidget(Caption);
  layout->addWidget(top);
  layout->addWidget(PanelAnketa);
  layout->addStretch(1);
  layout->addWidget(Panel1);

  ConnectGuarded(BitBtn1, &QPushButton::clicked, this, &TFAnketa::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
  // Only the person's own picking or typing counts as a change of the education.
  ConnectGuarded(CEdic, &QComboBox::activated, this, &TFAnketa::CEdicChange);
  ConnectGuarded(CEdic->lineEdit(), &QLineEdit::textEdited, this, &TFAnketa::CEdicChange);

  setFixedSize(kWidth, kShortHeight);
}

// The name and the password.
QWidget* TFAnketa::BuildNamePanel() {
  auto* top = new QWidget(this);
  Label1 = new QLabel(QStringLiteral("Введите Ваше имя:"), top);
  EditName = new QLineEdit(top);
  Label2 = new QLabel(QStringLiteral("Пароль :"), top);
  EditPasword = new QLineEdit(top);
  auto* topGrid = new QGridLayout(top);
  topGrid->setContentsMargins(12, 12, 12, 0);
  topGrid->setVerticalSpacing(11);
  topGrid->addWidget(Label1, 0, 0);
  topGrid->addWidget(EditName, 0, 1);
  topGrid->addWidget(Label2, 1, 0);
  topGrid->addWidget(EditPasword, 1, 1);
  topGrid->setColumnStretch(1, 1);
  return top;
}

// The questions, their labels in the one column the name panel shares.
void TFAnketa::BuildQuestionnaire(QGridLayout* topGrid) {
  PanelAnketa = new QWidget(this);
  EAge = new QLineEdit(PanelAnketa);
  EAge->installEventFilter(this);
  CEdic = MakeList({QStringLiteral("Нет"), QStringLiteral("Среднее"),
                    QStringLiteral("Среднетехническое"), QStringLiteral("Высшее"),
                    QStringLiteral("Кондидат наук"), QStringLiteral("Академическое")},
                   PanelAnketa);
  EProf = new QLineEdit(QStringLiteral("Нет"), PanelAnketa);
  CSmog = MakeList({QStringLiteral("Часто"), QStringLiteral("Редко"), QStringLiteral("Нет")},
                   PanelAnketa);
  CSpirt = MakeList({QStringLiteral("Часто"), QStringLiteral("По праздникам"),
                     QStringLiteral("Редко"), QStringLiteral("Нет")},
                    PanelAnketa);
  CSport = MakeList({QStringLiteral("Часто"), QStringLiteral("Редко"), QStringLiteral("Нет")},
                    PanelAnketa);
  CTest = MakeList({QStringLiteral("Да"), QStringLiteral("Нет")}, PanelAnketa);
  CBobo = MakeList({QStringLiteral("Нет"), QStringLiteral("Да")}, PanelAnketa);

  auto* grid = new QGridLayout(PanelAnketa);
  grid->setContentsMargins(12, 11, 12, 4);
  grid->setVerticalSpacing(11);
  const std::pair<const char*, QWidget*> rows[] = {{"Возраст:", EAge},
                                                   {"Образование:", CEdic},
                                                   {"Профессия:", EProf},
                                                   {"Курите:", CSmog},
                                                   {"Употребляете спиртное:", CSpirt},
                                                   {"Занимаетесь спортом:", CSport},
                                                   {"Обучались раньше мнемонике:", CTest},
                                                   {"Заболевание мозга:", CBobo}};
  int row = 0;
  int labelWidth = std::max(Label1->sizeHint().width(), Label2->sizeHint().width());
  for (const auto& [label, control] : rows) {
    auto* l = new QLabel(QString::fromUtf8(label), PanelAnketa);
    labelWidth = std::max(labelWidth, l->sizeHint().width());
    grid->addWidget(l, row, 0);
    grid->addWidget(control, row, 1);
    ++row;
  }
  // Both grids share one label column, so every box starts at the same place.
  grid->setColumnMinimumWidth(0, labelWidth);
  topGrid->setColumnMinimumWidth(0, labelWidth);
  grid->setColumnStretch(1, 1);
}

void TFAnketa::BuildButtonPanel() {
  Panel1 = new QWidget(this);
  Panel1->setObjectName("Panel1");
  BitBtn1 = new QPushButton(QStringLiteral("Дальше"), Panel1);
  BitBtn1->setDefault(true);
  BitBtn2 = new QPushButton(QStringLiteral("Отмена"), Panel1);
  BitBtn2->setAutoDefault(false);
  for (QPushButton* b : {BitBtn1, BitBtn2}) b->setMinimumSize(100, 30);
  auto* bar = new QHBoxLayout(Panel1);
  bar->setContentsMargins(12, 6, 12, 10);
  bar->addStretch();
  bar->addWidget(BitBtn1);
  bar->addWidget(BitBtn2);
}

void TFAnketa::showEvent(QShowEvent* event) {
  if (!event->spontaneous()) FormShow();
  QDialog::showEvent(event);
}

void TFAnketa::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  // Without the window manager's frame the form draws its own edge.
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool TFAnketa::eventFilter(QObject* watched, QEvent* event) {
  // Text committed by an input method is typed text too.
  if (watched == EAge && event->type() == QEvent::InputMethod) {
    for (QChar c : static_cast<QInputMethodEvent*>(event)->commitString()) {
      EAgeKeyPress(c);
      if (c.isNull()) return true;
    }
  }
  if (watched == EAge && event->type() == QEvent::KeyPress) {
    const QString text = static_cast<QKeyEvent*>(event)->text();
    for (QChar c : text) {
      EAgeKeyPress(c);
      if (c.isNull()) return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFAnketa::FormShow() {
  const bool questionnaire = QuestionnaireOn();
  if (EditMode) {
    setWindowTitle(QStringLiteral("Внесите изменения"));
    OldName = State.CurrentUser.Name;
    EditName->setText(Q(State.CurrentUser.Name));
    EditPasword->setText(Q(State.CurrentUser.Password));
    if (questionnaire) {
      EAge->setText(QString::number(State.CurrentUser.Age));
      SetListText(CEdic, Q(State.CurrentUser.Education));
      EProf->setText(Q(State.CurrentUser.Profession));
      SetListText(CSmog, Q(State.CurrentUser.Smoking));
      SetListText(CSpirt, Q(State.CurrentUser.Alcohol));
      SetListText(CSport, Q(State.CurrentUser.Sport));
      SetListText(CTest, Q(State.CurrentUser.TrainedBefore));
      SetListText(CBobo, Q(State.CurrentUser.BrainDisease));
    }
  } else {
    setWindowTitle(QStringLiteral("Новый пользователь"));
    EditName->clear();
    EditPasword->clear();
    if (questionnaire) {
      EAge->clear();
      EProf->clear();
      for (QComboBox* box : {CEdic, CSmog, CSpirt, CSport, CTest, CBobo})
        SetListText(box, QString());
    }
  }
  PanelAnketa->setVisible(questionnaire);
  setFixedSize(kWidth, questionnaire ? kFullHeight : kShortHeight);

  if (QScreen* s = screen()) {
    const QRect area = s->geometry();
    const QSize outer = frameGeometry().size().expandedTo(size());
    move(area.x() + (area.width() - outer.width()) / 2,
         area.y() + (area.height() - outer.height()) / 2);
  }
  EditName->setFocus();
}

void TFAnketa::EAgeKeyPress(QChar& key) {
  const ushort code = key.unicode();
  // Backspace and the other control keys; Delete too, whose key event carries "\x7f" on X11.
  if (code < 32 || code == 0x7F) return;
  // Everything from "A" up is a letter in cp1251 (and beyond it nothing numeric exists).
  if (code == 32 || code >= 65) key = QChar();
}

void TFAnketa::CEdicChange() {
  const QString text = EAge->text();
  const char* remark = nullptr;
  if (text.isEmpty()) {
    remark = "А сколько Вам лет?";
  } else {
    const int32_t age = StrToInt(text);
    if (age > 80)
      remark = "Дедушка, Вам лучше заняться чем нибудь другим!";
    else if (age < 7)
      remark = "Малыш, тебе еще рано этим заниматься!";
  }
  if (!remark) return;
  SetListText(CEdic, QString());
  MessageBox(remark, kWish, TMsgIcon::Information, TMsgButtons::Ok);
}

void TFAnketa::BitBtn1Click() {
  if (EditName->text().isEmpty()) return Refuse("Введите Ваше имя!");
  const std::string name = Fit(EditName->text(), TUserRecord::NameCapacity);
  if (NameExists(Q(name)) && !(EditMode && name == OldName))
    return Refuse("Пользователь с таким именем уже есть!");
  if (!QuestionnaireOn()) return SaveUser();
  for (QComboBox* box : {CEdic, CSmog, CSpirt, CSport, CTest, CBobo})
    if (box->currentIndex() < 0) return Refuse("Заполните анкету");
  SaveUser();
}

void TFAnketa::SaveUser() {
  // Built apart and committed only when everything converted and the store took it, so a
  // failed save leaves CurrentUser, the list and the store as they were. A new user starts
  // from an empty record, not from whoever was read last.
  TUserRecord user = EditMode ? State.CurrentUser : TUserRecord{};
  user.Name = Fit(EditName->text(), TUserRecord::NameCapacity);
  user.Password = Fit(EditPasword->text(), TUserRecord::PasswordCapacity);
  if (QuestionnaireOn()) {
    user.Age = StrToInt(EAge->text());
    user.Education = Fit(CEdic->currentText(), TUserRecord::QuestionnaireCapacity);
    user.Profession = Fit(EProf->text(), TUserRecord::QuestionnaireCapacity);
    user.Smoking = Fit(CSmog->currentText(), TUserRecord::QuestionnaireCapacity);
    user.Alcohol = Fit(CSpirt->currentText(), TUserRecord::QuestionnaireCapacity);
    user.Sport = Fit(CSport->currentText(), TUserRecord::QuestionnaireCapacity);
    user.TrainedBefore = Fit(CTest->currentText(), TUserRecord::QuestionnaireCapacity);
    user.BrainDisease = Fit(CBobo->currentText(), TUserRecord::QuestionnaireCapacity);
  }

  QListWidget* list = Names();
  if (EditMode) {
    // The record is written over the stored one, so its block count must be the stored
    // count, or the blocks behind it would be misread.
    TUserRecord stored;
    if (State.UserFile->FindUser(OldName)) {
      State.UserFile->ReadUser(OldName, stored);
      user.ExerciseCount = stored.ExerciseCount;
    }
    State.UserFile->WriteUser(user, OldName);
    State.CurrentUser = user;
    if (list && list->currentItem()) list->currentItem()->setText(Q(user.Name));
    EditMode = false;
  } else {
    user.ExerciseCount = 0;
    State.UserFile->AddUser(user);
    State.CurrentUser = user;
    if (list)
      list->insertItem(kFixedEntries + ListedPlace(*State.UserFile, user.Name), Q(user.Name));
  }
  State.CurrentUserName = State.CurrentUser.Name;
  accept();
}
