#include "trainer/ui/AdminVL.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "platform/core/IniFile.h"
#include "platform/qt/Application.h"
#include "platform/qt/Conversions.h"
#include "platform/qt/Picture.h"
#include "platform/qt/Shell.h"
#include "trainer/data/FileVL.h"
#include "trainer/data/VarVL.h"
#include "trainer/data/WordVL.h"
#include "trainer/ui/MainVL.h"

TFmAdmin* FmAdmin = nullptr;

namespace {

const char* const kMenu = "Меню";
const char* const kTest = "Тест памяти";
const char* const kEditorName = "Редактор";

const char* const kGridHeadings[11] = {" №",           "     Имя (ник)", " Пароль",    " Возраст",
                                       " Образование", " Профессия",     " Курит",     " Выпивает",
                                       " Обучался",    " Спорт",         " Отклонения"};

// How a control holds its setting.
enum class THolder {
  Check,       // a check box or radio button: a Boolean, written "1"/"0"
  Radio,       // a radio button loaded so that both of its group may end up unchecked
  Track,       // a track bar's position: an Integer, clamped to the bar's range
  Background,  // the background's name, applied to the main window when it loads
  Password,    // the administrator's password: loaded, never written
  Skin,        // the skin's name, applied when it loads; OK writes the skin in use
};

// A background is a plain file of the program folder, named without any path: a name that
// leads elsewhere ("../../etc/passwd", an absolute path, a link, a sub-folder) counts as
// missing, so that Config.ini never has the program open a file outside its folder.
bool IsBackgroundFile(const std::string& folder, const std::string& name) {
  if (name.empty() || IsDotOrDotDot(name) || name.find_first_of("/\\") != std::string::npos)
    return false;
  struct stat st {};
  return ::lstat((folder + name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A spin edit's text as a whole number, as the track bar takes it.
int SpinText(QSpinBox* box) {
  const QString text = static_cast<TSpinEdit*>(box)->Editor()->text();
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  if (!ok) throw EConvertError("'" + text.toStdString() + "' is not a valid integer value");
  return value;
}

// The combo box's list replaced, its text kept.
void ReplaceList(QComboBox* box, const QStringList& items) {
  const QSignalBlocker quiet(box);
  const QString text = box->currentText();
  box->clear();
  box->addItems(items);
  box->setCurrentIndex(-1);
  box->setEditText(text);
}

QSlider* MakeTrackBar(int maximum, QWidget* parent) {
  auto* bar = new QSlider(Qt::Horizontal, parent);
  bar->setRange(0, maximum);
  bar->setTickPosition(QSlider::TicksBelow);
  bar->setTickInterval(1);
  bar->setPageStep(1);
  return bar;
}

TSpinEdit* MakeSpinEdit(QWidget* parent) {
  auto* box = new TSpinEdit(parent);
  box->setRange(0, 20);
  box->setFixedWidth(64);
  return box;
}

}  // namespace

struct TFmAdmin::TSetting {
  const char* Section;
  const char* Key;
  const char* Default;  // as Config.ini would hold it
  THolder Holder;
  QWidget* Control;
};

TFmAdmin::TFmAdmin(TSharedState& state, QWidget* parent) : QWidget(parent), State(state) {
  if (!FmAdmin) FmAdmin = this;
  BuildControls();
  // Every setting of Config.ini, in the order LoadSettings loads them. OK writes them in the
  // same order, which, since a new key goes to the end of its own section, lays out a new
  // file as "Меню" with its seven keys and then "Тест памяти" with its nine.
  settings_ = {
      {kMenu, "Анкета", "0", THolder::Check, CAnketa},
      {kMenu, "Пароль", "1", THolder::Check, CPasword},
      {kMenu, "Заставка", "1", THolder::Check, ChAbout},
      {kMenu, "Закрытие", "0", THolder::Check, ChClick},
      {kMenu, "Появление", "10", THolder::Track, Track},
      {kMenu, "Фон", "", THolder::Background, CBFon},
      {kTest, "Сравнение", "0", THolder::Radio, RFul},
      {kTest, "Морфология", "1", THolder::Radio, ROrfo},
      {kTest, "Число_М/Е", "0", THolder::Check, ChEnd},
      {kTest, "Суффиксы", "0", THolder::Check, ChSuff},
      {kTest, "Прилагательные", "1", THolder::Check, ChPril},
      {kTest, "Время начала", "10", THolder::Track, TMax},
      {kTest, "Время Шаг", "10", THolder::Track, TMin},
      {kTest, "Индикация", "0", THolder::Check, ChInfo},
      {kTest, "Редактирование", "0", THolder::Check, ChEdit},
      {kMenu, "Набор", "580", THolder::Password, EAPas},
      {kMenu, "Скин", "", THolder::Skin, CBScin},
  };
  // Until the first LoadSettings, and for good without a settings file, every control
  // shows its default.
  for (const TSetting& setting : settings_) LoadSetting(setting, nullptr);
  TMaxChange();
  TMinChange();
  // The answer matching reads the comparison settings straight from the frame's controls,
  // through the program-wide instance (never a frame that may be gone).
  SetCompareSettingsSource([] {
    TCompareSettings s;
    if (!FmAdmin) return s;
    s.RFul = FmAdmin->RFul->isChecked();
    s.ROrfo = FmAdmin->ROrfo->isChecked();
    s.ChEnd = FmAdmin->ChEnd->isChecked();
    s.ChSuff = FmAdmin->ChSuff->isChecked();
    s.ChPril = FmAdmin->ChPril->isChecked();
    return s;
  });
}

TFmAdmin::~TFmAdmin() {
  if (FmAdmin == this) {
    SetCompareSettingsSource(nullptr);
    FmAdmin = nullptr;
  }
}

void TFmAdmin::BuildControls() {
  setAutoFillBackground(true);
  auto* frameLayout = new QVBoxLayout(this);
  frameLayout->setContentsMargins(2, 4, 2, 4);
  PageControl = new QTabWidget(this);
  frameLayout->addWidget(PageControl, 1);
  PageControl->addTab(BuildGeneralPage(), " Общие ");
  PageControl->addTab(BuildUsersPage(), "Пользователи");
  PageControl->addTab(BuildTestPage(), "Параметры теста");
  frameLayout->addLayout(BuildButtonBar());
  ConnectHandlers();
  for (int c = 0; c < 11; ++c)
    GridUser->setHorizontalHeaderItem(c, new QTableWidgetItem(kGridHeadings[c]));
}

QWidget* TFmAdmin::BuildGeneralPage() {
  auto* general = new QWidget;
  auto* generalLayout = new QVBoxLayout(general);
  generalLayout->addWidget(BuildSplashBox(general));
  generalLayout->addWidget(BuildAccessBox(general));
  generalLayout->addStretch(1);
  return general;
}

// The about window shown at the start.
QGroupBox* TFmAdmin::BuildSplashBox(QWidget* page) {
  auto* splash = new QGroupBox("Заставка", page);
  auto* splashLayout = new QGridLayout(splash);
  ChAbout = new QCheckBox("Показывать перед запуском программы", splash);
  ChClick = new QCheckBox("Закрывать только по щелчку мышки", splash);
  Track = MakeTrackBar(15, splash);
  splashLayout->addWidget(ChAbout, 0, 0, 1, 2);
  splashLayout->addWidget(ChClick, 1, 0, 1, 2);
  splashLayout->addWidget(new QLabel("Скорость появления и исчезания", splash), 2, 0, 1, 2);
  splashLayout->addWidget(Track, 3, 0, 1, 2);
  splashLayout->addWidget(new QLabel("Медлено", splash), 4, 0, Qt::AlignLeft);
  splashLayout->addWidget(new QLabel("Быстро", splash), 4, 1, Qt::AlignRight);
  return splash;
}

// The password, the menu's background, the skin and the editing of results.
QGroupBox* TFmAdmin::BuildAccessBox(QWidget* page) {
  auto* access = new QGroupBox(page);
  auto* accessLayout = new QVBoxLayout(access);
  CPasword = new QCheckBox("Использовать защиту паролем", access);
  EAPas = new QLineEdit(access);
  CBFon = new QComboBox(access);
  CBFon->setEditable(true);
  CBScin = new QComboBox(access);
  CBScin->setEditable(true);
  ShowWholeEntries(CBFon);
  ShowWholeEntries(CBScin);
  // A typed name is only text: the lists hold what was found on disk.
  CBFon->setInsertPolicy(QComboBox::NoInsert);
  CBScin->setInsertPolicy(QComboBox::NoInsert);
  ChEdit = new QCheckBox("Разрешить редактирование результатов", access);
  accessLayout->addWidget(CPasword);
  accessLayout->addWidget(new QLabel("Пароль администратора:", access));
  accessLayout->addWidget(EAPas);
  accessLayout->addWidget(new QLabel("Сменить фоновую картинку меню:", access));
  accessLayout->addWidget(CBFon);
  accessLayout->addWidget(new QLabel("Сменить скин :", access));
  accessLayout->addWidget(CBScin);
  accessLayout->addWidget(ChEdit);
  return access;
}

QWidget* TFmAdmin::BuildUsersPage() {
  auto* users = new QWidget;
  auto* usersLayout = new QVBoxLayout(users);
  CAnketa = new QCheckBox("Анкетирование пользователей", users);
  // " №" stays in sight while the questionnaire's columns scroll sideways.
  GridUser = new TFixedColumnGrid(kGridRows - 1, 11, users);
  GridUser->verticalHeader()->hide();
  GridUser->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  GridUser->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  GridUser->setSelectionBehavior(QAbstractItemView::SelectRows);
  GridUser->setSelectionMode(QAbstractItemView::SingleSelection);
  GridUser->setEditTriggers(QAbstractItemView::NoEditTriggers);
  GridUser->verticalHeader()->setDefaultSectionSize(22);
  GridUser->setColumnWidth(0, 32);
  auto* title = new QLabel("Список пользователей", users);
  QFont titleFont = title->font();
  titleFont.setBold(true);
  title->setFont(titleFont);
  usersLayout->addWidget(CAnketa);
  usersLayout->addWidget(title);
  usersLayout->addWidget(GridUser, 1);
  return users;
}

QWidget* TFmAdmin::BuildTestPage() {
  auto* test = new QWidget;
  auto* testLayout = new QVBoxLayout(test);
  testLayout->setContentsMargins(4, 6, 4, 6);
  testLayout->addWidget(BuildComparisonBox(test));
  BEdit = new QPushButton("Редактировать файл с упражнением", test);
  BEdit->setEnabled(false);
  testLayout->addWidget(BEdit);
  // A caption wider than the frame breaks into lines.
  ChInfo = new TWrapCheckBox("Показывать текущую информацию об упражнении", test);
  ChInfo->setEnabled(false);
  testLayout->addWidget(ChInfo);
  testLayout->addWidget(BuildSpeedBox(test));
  testLayout->addStretch(1);
  return test;
}

// How an answer is compared with the set's variants.
QGroupBox* TFmAdmin::BuildComparisonBox(QWidget* page) {
  auto* check = new QGroupBox("Проверка ответа", page);
  auto* checkLayout = new QVBoxLayout(check);
  // Narrow side margins: the longest option has to fit the frame's width under every look.
  const QMargins margins = checkLayout->contentsMargins();
  checkLayout->setContentsMargins(8, margins.top(), 8, margins.bottom());
  RFul = new QRadioButton("Cтрогое совпадение", check);
  ROrfo = new QRadioButton("Не учитывать при сравнении:", check);
  ChEnd = new QCheckBox("Множественное/Единственное число", check);
  ChSuff = new QCheckBox("Уменьшительно-ласкательные суффиксы", check);
  ChPril = new QCheckBox("Cложные слова (прил.+сущ.)", check);
  auto* note =
      new QLabel("Тест не учитывает при вводе символа \nстрочные/заглавные и количество пробелов",
                 check);
  checkLayout->addWidget(RFul);
  checkLayout->addWidget(ROrfo);
  auto* options = new QVBoxLayout;
  options->setContentsMargins(16, 0, 0, 0);
  for (QCheckBox* option : {ChEnd, ChSuff, ChPril}) options->addWidget(option);
  checkLayout->addLayout(options);
  checkLayout->addWidget(note);
  return check;
}

// The display time of the first set and its step down from set to set.
QGroupBox* TFmAdmin::BuildSpeedBox(QWidget* page) {
  auto* speed = new QGroupBox("Установка скорости показа картинок", page);
  auto* speedLayout = new QGridLayout(speed);
  TMax = MakeTrackBar(20, speed);
  EStart = MakeSpinEdit(speed);
  TMin = MakeTrackBar(20, speed);
  EStep = MakeSpinEdit(speed);
  auto* startLabel = new QLabel("Время показа картинок первого набора, сек.", speed);
  startLabel->setWordWrap(true);
  auto* stepLabel = new QLabel("Шаг уменьшения времени показа, (х0,1) сек.", speed);
  stepLabel->setWordWrap(true);
  speedLayout->addWidget(startLabel, 0, 0, 1, 2);
  speedLayout->addWidget(TMax, 1, 0);
  speedLayout->addWidget(EStart, 1, 1);
  speedLayout->addWidget(stepLabel, 2, 0, 1, 2);
  speedLayout->addWidget(TMin, 3, 0);
  speedLayout->addWidget(EStep, 3, 1);
  return speed;
}

// The bar below the tabs.
QLayout* TFmAdmin::BuildButtonBar() {
  auto* bar = new QHBoxLayout;
  sBitBtn1 = new QPushButton("Отмена", this);
  sBitBtn2 = new QPushButton("OK", this);
  sBitBtn2->setDefault(true);
  bar->addWidget(sBitBtn1);
  bar->addStretch(1);
  bar->addWidget(sBitBtn2);
  return bar;
}

void TFmAdmin::ConnectHandlers() {
  ConnectGuarded(sBitBtn2, &QPushButton::clicked, this, &TFmAdmin::sBitBtn2Click);
  ConnectGuarded(sBitBtn1, &QPushButton::clicked, this, &TFmAdmin::sBitBtn1Click);
  ConnectGuarded(TMax, &QSlider::valueChanged, this, &TFmAdmin::TMaxChange);
  ConnectGuarded(TMin, &QSlider::valueChanged, this, &TFmAdmin::TMinChange);
  // The editor reports what is typed (an emptied text too); the spin box reports the changes
  // made by its arrows and by the program, which its editor does not signal.
  ConnectGuarded(static_cast<TSpinEdit*>(EStart)->Editor(), &QLineEdit::textChanged, this,
                 &TFmAdmin::EStartChange);
  ConnectGuarded(EStart, &QSpinBox::valueChanged, this, &TFmAdmin::EStartChange);
  ConnectGuarded(static_cast<TSpinEdit*>(EStep)->Editor(), &QLineEdit::textChanged, this,
                 &TFmAdmin::EStepChange);
  ConnectGuarded(EStep, &QSpinBox::valueChanged, this, &TFmAdmin::EStepChange);
  ConnectGuarded(RFul, &QRadioButton::clicked, this, &TFmAdmin::RFulClick);
  ConnectGuarded(ROrfo, &QRadioButton::clicked, this, &TFmAdmin::RFulClick);
  ConnectGuarded(CBScin, &QComboBox::editTextChanged, this, &TFmAdmin::CBScinChange);
  ConnectGuarded(BEdit, &QPushButton::clicked, this, &TFmAdmin::BEditClick);
}

void TFmAdmin::LoadSettings() {
  BEdit->setEnabled(FileExists(State.ProgramFolder + kEditorName));
  for (int c = 0; c < 11; ++c) GridUser->horizontalHeaderItem(c)->setText(kGridHeadings[c]);
  FillBackgroundList(Q(State.ProgramFolder));

  for (const TSetting& setting : settings_) LoadSetting(setting, State.IniFile);
  if (MainForm) ReplaceList(CBScin, MainForm->sSkinManager1.AvailableSkins());

  TMaxChange();
  TMinChange();
  FillUsersGrid();
}

void TFmAdmin::LoadSetting(const TSetting& setting, const TIniFile* ini) {
  const auto text = [&] {
    return ini ? ini->ReadString(setting.Section, setting.Key, setting.Default)
               : std::string(setting.Default);
  };
  const auto number = [&] {
    const int def = std::atoi(setting.Default);
    return ini ? ini->ReadInteger(setting.Section, setting.Key, def) : def;
  };
  switch (setting.Holder) {
    case THolder::Check:
      static_cast<QAbstractButton*>(setting.Control)->setChecked(number() != 0);
      break;
    case THolder::Radio: {
      // A plain check mark while loading, so that both may end up unchecked; one that becomes
      // checked unchecks the other and updates the options' enabling.
      auto* button = static_cast<QRadioButton*>(setting.Control);
      QRadioButton* other = button == RFul ? ROrfo : RFul;
      const bool value = number() != 0;
      const bool was = button->isChecked();
      button->setAutoExclusive(false);
      other->setAutoExclusive(false);
      button->setChecked(value);
      if (value) other->setChecked(false);
      button->setAutoExclusive(true);
      other->setAutoExclusive(true);
      if (value && !was) RFulClick();
      break;
    }
    case THolder::Track: static_cast<QSlider*>(setting.Control)->setValue(number()); break;
    case THolder::Background:
      // A picture that cannot be loaded is reported; every other setting still loads.
      Guarded([&] { ApplyBackground(text()); });
      break;
    case THolder::Password: static_cast<QLineEdit*>(setting.Control)->setText(Q(text())); break;
    case THolder::Skin: ApplySkin(text()); break;
  }
}

void TFmAdmin::ApplySkin(const std::string& name) {
  const QString skin = Q(name);
  {
    const QSignalBlocker quiet(CBScin);
    CBScin->setEditText(skin);
  }
  if (MainForm && !skin.isEmpty() && DirectoryExists(State.ProgramFolder + "Skins/" + name))
    MainForm->sSkinManager1.SetSkinName(skin);
}

// A background that is not applied leaves the box as it was (empty at start-up), so that
// the next OK stores what the box shows.
void TFmAdmin::ApplyBackground(const std::string& name) {
  if (!IsBackgroundFile(State.ProgramFolder, name) || !MainForm) return;
  // The picture first: a failed load leaves the window, its button, the box and the title as
  // they are.
  MainForm->SetPicture(LoadPictureFor(Q(State.ProgramFolder + name), MainForm->Image1->size()));
  MainForm->BAbout->setText("О программе...");
  MainForm->BAbout->setGeometry(605, MainForm->BAbout->y(), 100, MainForm->BAbout->height());
  {
    const QSignalBlocker quiet(CBFon);
    CBFon->setEditText(Q(name));
  }
  MainForm->Label1->setText("Выбор пользователя");
  MainForm->Label1->move(40, MainForm->Label1->y());
}

void TFmAdmin::FillUsersGrid() {
  GridUser->clearContents();
  GridUser->setRowCount(kGridRows - 1);
  if (!State.UserFile) return;
  State.UserFile->Rewind();
  int r = 0;
  while (State.UserFile->ReadNextUser(State.ListedUser)) {
    ++r;
    if (GridUser->rowCount() < r) GridUser->setRowCount(r);
    const TUserRecord& u = State.ListedUser;
    const std::string cells[11] = {
        std::to_string(r), u.Name,
        u.Password,        u.Age > 0 ? std::to_string(u.Age) : std::string(),
        u.Education,       u.Profession,
        u.Smoking,         u.Alcohol,
        u.TrainedBefore,   u.Sport,
        u.BrainDisease};
    for (int c = 0; c < 11; ++c) GridUser->setItem(r - 1, c, new QTableWidgetItem(Q(cells[c])));
  }
  GridUser->setRowCount(std::max(kGridRows - 1, r));
}

void TFmAdmin::FillBackgroundList(const QString& folder) {
  const QSignalBlocker quiet(CBFon);
  const QString text = CBFon->currentText();
  CBFon->clear();
  // Every "*.jpg" entry, sub-folders and links among them.
  for (const std::string& name : FindEntries(folder.toStdString(), "", ".jpg", TSearchAttr::Any))
    if (!IsDotOrDotDot(name)) CBFon->addItem(Q(name));
  CBFon->setCurrentIndex(-1);
  CBFon->setEditText(text);
}

void TFmAdmin::sBitBtn2Click() {
  if (State.IniFile) {
    std::vector<TIniValue> values;
    for (const TSetting& setting : settings_) {
      std::string value;
      switch (setting.Holder) {
        case THolder::Check:
        case THolder::Radio:
          value = static_cast<QAbstractButton*>(setting.Control)->isChecked() ? "1" : "0";
          break;
        case THolder::Track:
          value = std::to_string(static_cast<QSlider*>(setting.Control)->value());
          break;
        case THolder::Background:
          value = static_cast<QComboBox*>(setting.Control)->currentText().toStdString();
          break;
        // Changed only by editing Config.ini.
        case THolder::Password: continue;
        case THolder::Skin:
          // The skin in use, not the box's text: a name whose folder is missing never took
          // effect.
          value =
              (MainForm ? MainForm->sSkinManager1.SkinName() : CBScin->currentText()).toStdString();
          break;
      }
      values.push_back({setting.Section, setting.Key, value});
    }
    // One save for all: a failure leaves Config.ini as it was, never half written.
    State.IniFile->WriteValues(values);
  }
  hide();
  LoadSettings();
}

void TFmAdmin::sBitBtn1Click() { hide(); }

void TFmAdmin::keyPressEvent(QKeyEvent* event) {
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
    auto* focused = qobject_cast<QPushButton*>(focusWidget());
    (focused && isAncestorOf(focused) ? focused : sBitBtn2)->click();
    return;
  }
  if (plain && event->key() == Qt::Key_Escape) {
    sBitBtn1->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TFmAdmin::TMaxChange() {
  if (EStart->value() != TMax->value() ||
      static_cast<TSpinEdit*>(EStart)->Editor()->text() != QString::number(TMax->value()))
    EStart->setValue(TMax->value());
}

void TFmAdmin::TMinChange() {
  if (EStep->value() != TMin->value() ||
      static_cast<TSpinEdit*>(EStep)->Editor()->text() != QString::number(TMin->value()))
    EStep->setValue(TMin->value());
}

void TFmAdmin::EStartChange() { TMax->setValue(SpinText(EStart)); }

void TFmAdmin::EStepChange() { TMin->setValue(SpinText(EStep)); }

void TFmAdmin::RFulClick() {
  const bool lenient = ROrfo->isChecked();
  ChEnd->setEnabled(lenient);
  ChSuff->setEnabled(lenient);
  ChPril->setEnabled(lenient);
}

void TFmAdmin::CBScinChange() {
  const QString name = CBScin->currentText();
  if (MainForm && DirectoryExists(State.ProgramFolder + "Skins/" + name.toStdString()))
    MainForm->sSkinManager1.SetSkinName(name);
}

void TFmAdmin::BEditClick() {
  // The set editor runs on its own; its start is not waited for and its result not looked at.
  ShellOpen(Q(State.ProgramFolder + kEditorName));
}
