/*
 * Builds and drives the administrator's answers editor. It lists the exercise's sets on the right
 * and the chosen set's stored answers in the table, and below them shows the picked answer's
 * picture and variants with a test of the typed answer. FormShow, run on each non-spontaneous
 * show, fills the set list and calls sListBox1Click for SelSet; that loads the set folder and
 * fills the table, and GTablClick then shows one row's details. The globals EditRow, EditSetLoaded
 * and EditVerified carry state between handlers; ClearDetails resets them, so the buttons act on
 * no answer until a row is shown again. Correcting an answer or adding a variant reloads the set
 * and chooses the same row again.
 */
#include "trainer/ui/EditVL.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/core/Cp1251.h"
#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "platform/core/IniFile.h"
#include "platform/core/Messages.h"
#include "platform/qt/Application.h"
#include "platform/qt/ClickViews.h"
#include "platform/qt/Controls.h"
#include "platform/qt/Conversions.h"
#include "platform/qt/Keyboard.h"
#include "platform/qt/Picture.h"
#include "platform/qt/Regional.h"
#include "platform/qt/Shell.h"
#include "trainer/data/VarVL.h"
#include "trainer/data/WordVL.h"
#include "trainer/logic/EditLogic.h"
#include "trainer/ui/ResultVL.h"
#include "trainer/ui/UserMenu.h"

TFEdit* FEdit = nullptr;
int32_t EditSetCount = 0;
int32_t EditSetSize = 0;
int32_t EditFirstIndex = 0;
int32_t EditRow = -1;
// Records what LoadSet returned for the set on show; GTablClick, sBitBtn1Click and sListBox1Click
// pass it to LoadedItem.
bool EditSetLoaded = false;
// Set only by sBitBtn1Click's test and cleared by ClearDetails and by any edit of the answer text;
// sButton3Click writes nothing unless it is true.
bool EditVerified = false;

namespace {

constexpr int kStartRows = 10;  // answer rows below the header when created
// One caption per column of the six set in BuildAnswerTable; FormShow applies them as the header
// labels on every showing.
const char* const kHeadings[] = {" №",      " Картинка", " Время ответа",
                                 "  Ответ", "Результат", " Правильный ответ"};
}  // namespace

// Every Build step must run before LayOut, which places the widgets they create.
TFEdit::TFEdit(TSharedState& state, QWidget* parent) : QDialog(parent), State(state) {
  // Only the first editor made becomes the global FEdit; later ones leave it pointing at the
  // first.
  if (!FEdit) FEdit = this;
  setWindowTitle("Редактор результатов (Только для администратора)");

  BuildAnswerTable();
  BuildSetList();
  BuildPicture();
  BuildCheckGroup();
  BuildAnswerRow();
  LayOut();
  setFixedSize(980, 720);  // a fixed border

  // Starts the verdict panel in its neutral state.
  ShowVerdict(0);
}

// The stored answers of the set shown.
void TFEdit::BuildAnswerTable() {
  sLabel3 = new QLabel("Таблица ответов", this);
  auto* grid = new TClickGrid(this);
  GTabl = grid;
  GTabl->setColumnCount(6);
  // These rows exist from the start; sListBox1Click only ever adds rows, for a set with more
  // answers.
  GTabl->setRowCount(kStartRows);
  GTabl->setSelectionBehavior(QAbstractItemView::SelectRows);
  GTabl->setSelectionMode(QAbstractItemView::SingleSelection);
  GTabl->setEditTriggers(QAbstractItemView::NoEditTriggers);
  GTabl->verticalHeader()->hide();
  GTabl->verticalHeader()->setDefaultSectionSize(24);
  GTabl->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  // The number column fits its contents while the other five share the remaining width.
  GTabl->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  // Clicks reach GTablClick through the grid's own Click signal, which ChooseRow and UnchooseRow
  // block while they change the selection.
  ConnectGuarded(grid, &TClickGrid::Click, this, &TFEdit::GTablClick);
}

// The sets of the exercise, under where they stand.
void TFEdit::BuildSetList() {
  sLabel4 = new QLabel("Набор №", this);
  sLabel5 = new QLabel(this);
  sLabel6 = new QLabel("Упражнение №", this);
  sLabel8 = new QLabel(this);
  auto* sets = new TClickList(this);
  // Entry row r stands for set r+1; sListBox1Click maps the current row back to SelSet.
  sListBox1 = sets;
  sListBox1->setMaximumWidth(140);
  ConnectGuarded(sets, &TClickList::Click, this, &TFEdit::sListBox1Click);
}

void TFEdit::BuildPicture() {
  sPanel1 = new QFrame(this);
  sPanel1->setFrameShape(QFrame::StyledPanel);
  sPanel1->setFixedSize(260, 200);
  Image1 = new QLabel(sPanel1);
  Image1->setAlignment(Qt::AlignCenter);
  // The label sits 2 px inside the 260×200 frame; GTablClick scales each picture to this 256×196
  // size, keeping the aspect ratio.
  Image1->setGeometry(2, 2, 256, 196);
}

// The check of an answer against the set's variants, by the editor's own rules.
void TFEdit::BuildCheckGroup() {
  sGroupBox1 = new QGroupBox("Тест ", this);
  sLabel2 = new QLabel("Список ответов:", sGroupBox1);
  auto* variants = new TClickList(sGroupBox1);
  sListBox2 = variants;
  ConnectGuarded(variants, &TClickList::Click, this, &TFEdit::sListBox2Click);
  sBitBtn1 = new QPushButton("Проверить", sGroupBox1);
  // As the default button, it runs the test when Enter is pressed in the dialog.
  sBitBtn1->setDefault(true);
  ConnectGuarded(sBitBtn1, &QPushButton::clicked, this, &TFEdit::sBitBtn1Click);
  sPanel2 = new QLabel(sGroupBox1);
  sPanel2->setAlignment(Qt::AlignCenter);
  sPanel2->setMinimumHeight(28);
  sPanel2->setFrameShape(QFrame::Panel);
  sGroupBox3 = new QGroupBox("Условия проверки", sGroupBox1);
  RFul = new QRadioButton("Cтрогое совпадение", sGroupBox3);
  ROrfo = new QRadioButton("Не учитывать при сравнении:", sGroupBox3);
  // The lenient mode starts selected, with the first two ignore rules on and compound words off,
  // so the check boxes start enabled as RFulClick would leave them.
  ROrfo->setChecked(true);
  ChEnd = new QCheckBox("Множественное/Единственное число", sGroupBox3);
  ChEnd->setChecked(true);
  ChSuff = new QCheckBox("Уменьшительно-ласкательные суффиксы", sGroupBox3);
  ChSuff->setChecked(true);
  ChPril = new QCheckBox("Cложные слова (прил.+сущ.)", sGroupBox3);
  // Both radio buttons call RFulClick, which reads only ROrfo's state.
  ConnectGuarded(RFul, &QRadioButton::clicked, this, &TFEdit::RFulClick);
  ConnectGuarded(ROrfo, &QRadioButton::clicked, this, &TFEdit::RFulClick);

  auto* rules = new QVBoxLayout(sGroupBox3);
  rules->addWidget(RFul);
  rules->addWidget(ROrfo);
  rules->addWidget(ChEnd);
  rules->addWidget(ChSuff);
  rules->addWidget(ChPril);
  auto* checkColumn = new QVBoxLayout();
  checkColumn->addWidget(sBitBtn1);
  checkColumn->addWidget(sPanel2);
  checkColumn->addWidget(sGroupBox3);
  auto* variantColumn = new QVBoxLayout();
  variantColumn->addWidget(sLabel2);
  variantColumn->addWidget(sListBox2, 1);
  auto* test = new QHBoxLayout(sGroupBox1);
  test->addLayout(variantColumn, 1);
  test->addLayout(checkColumn);

  sLabel7 =
      new QLabel("Тест не учитывает при вводе символа \nстрочные/заглавные и количество пробелов",
                 this);
}

// The answer being corrected and what can be done with it.
void TFEdit::BuildAnswerRow() {
  sLabel9 = new QLabel("Ответ:", this);
  sEdit2 = new QLineEdit(this);
  // Any change of the text clears the verdict and EditVerified, including the setText calls in
  // GTablClick and sListBox2Click, so a pass counts only for the exact text tested.
  ConnectGuarded(sEdit2, &QLineEdit::textChanged, this, &TFEdit::sEdit2Change);
  sButton3 = new QPushButton("Исправить опечатку", this);
  ConnectGuarded(sButton3, &QPushButton::clicked, this, &TFEdit::sButton3Click);
  sButton2 = new QPushButton("Добавить к ответам", this);
  ConnectGuarded(sButton2, &QPushButton::clicked, this, &TFEdit::sButton2Click);
  sButton1 = new QPushButton("Открыть файл с ответами для набора", this);
  ConnectGuarded(sButton1, &QPushButton::clicked, this, &TFEdit::sButton1Click);
  sBitBtn2 = new QPushButton("Возврат", this);
  // Not auto-default, so giving it focus does not make Enter close the editor instead of running
  // the test.
  sBitBtn2->setAutoDefault(false);
  connect(sBitBtn2, &QPushButton::clicked, this, [this] { reject(); });
}

// Table and set list on top; picture, check group and answer box below.
void TFEdit::LayOut() {
  // Two rows, exercise then set, each caption beside its value label.
  auto* where = new QGridLayout();
  where->addWidget(sLabel6, 0, 0);
  where->addWidget(sLabel8, 0, 1);
  where->addWidget(sLabel4, 1, 0);
  where->addWidget(sLabel5, 1, 1);
  auto* setColumn = new QVBoxLayout();
  setColumn->addLayout(where);
  setColumn->addWidget(sListBox1, 1);
  auto* tableColumn = new QVBoxLayout();
  tableColumn->addWidget(sLabel3);
  tableColumn->addWidget(GTabl, 1);
  auto* top = new QHBoxLayout();
  // The table takes the spare width; the set column stays within the list's 140 px maximum.
  top->addLayout(tableColumn, 1);
  top->addLayout(setColumn);

  auto* answer = new QHBoxLayout();
  answer->addWidget(sLabel9);
  answer->addWidget(sEdit2, 1);
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(sButton3);
  buttons->addWidget(sButton2);
  buttons->addWidget(sButton1);
  buttons->addStretch(1);
  buttons->addWidget(sBitBtn2);

  auto* middle = new QHBoxLayout();
  // The picture frame keeps its fixed size at the top, and the check group takes the remaining
  // width.
  middle->addWidget(sPanel1, 0, Qt::AlignTop);
  middle->addWidget(sGroupBox1, 1);

  auto* outer = new QVBoxLayout(this);
  outer->addLayout(top, 1);
  outer->addLayout(middle);
  outer->addWidget(sLabel7);
  outer->addLayout(answer);
  outer->addLayout(buttons);
}

void TFEdit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Coming back from minimised is no new showing: the chosen set and answer stay.
  if (!event->spontaneous()) FormShow();
}

void TFEdit::FormShow() {
  // Details are cleared first, so EditRow is -1 and no old picture or verdict survives into the
  // new showing.
  ClearDetails();
  UnchooseRow();
  GTabl->clearContents();
  QStringList headings;
  for (const char* h : kHeadings) headings << h;
  GTabl->setHorizontalHeaderLabels(headings);
  ActivateRussianLayout();

  // The exercise chosen elsewhere is copied in; until sListBox1Click loads a set, none counts as
  // on show.
  EditExercise = SelExercise;
  ShownSet = 0;
  EditSetLoaded = false;
  EditSetCount = EditSetCountOf(State, EditExercise);
  sListBox1->clear();
  // Entries are numbered from 1, so three sets give Набор 1 to Набор 3 at rows 0 to 2.
  for (int32_t j = 1; j <= EditSetCount; ++j) sListBox1->addItem(Q("  Набор " + std::to_string(j)));

  // Centres the fixed-size dialog on its screen: a 1920×1080 screen at 0,0 puts the 980×720 window
  // at 470,180.
  if (const QScreen* s = screen()) {
    const QRect area = s->geometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  }
  sLabel8->setText(QString::number(EditExercise));
  sLabel5->setText(QString::number(SelSet));
  // An out-of-range SelSet, such as 0, selects no entry and leaves the table empty.
  if (SelSet >= 1 && SelSet <= EditSetCount) {
    {
      const QSignalBlocker quiet(sListBox1);  // shown once, just below
      sListBox1->setCurrentRow(SelSet - 1);
    }
    // Loads the selected set directly, because the blocker kept the list from reporting the
    // selection.
    sListBox1Click();
  }
}

void TFEdit::sListBox1Click() {
  ClearDetails();
  // A row chosen in the set shown before stands for no answer of this one.
  UnchooseRow();
  const int entry = sListBox1->currentRow();
  if (entry < 0) return;
  // Row 0 is set 1.
  SelSet = entry + 1;
  sLabel5->setText(QString::number(SelSet));
  EditSetSize = EditSetSizeOf(State, EditExercise);
  // The set's first answer index: with 20 answers per set, set 3 starts at (3-1)*20 = 40.
  EditFirstIndex = (SelSet - 1) * EditSetSize;
  GTabl->clearContents();
  // Grown for a set of more answers, never shrunk: the rows below the set's answers stay
  // empty and choose nothing.
  if (EditSetSize > GTabl->rowCount()) GTabl->setRowCount(EditSetSize);
  // Until the load returns, neither the items nor the answers of this set are on show: a
  // failing load leaves an empty table whose rows choose nothing.
  ShownSet = 0;
  // Cleared before the call, so an exception from LoadSet still leaves the set marked as not
  // loaded.
  EditSetLoaded = false;
  EditSetLoaded = LoadSet(State, EditSetFolder(State.ProgramFolder, EditExercise, SelSet));
  // Set whatever LoadSet returned: the stored answers still appear, and only EditSetLoaded records
  // the failure.
  ShownSet = SelSet;
  // The regional decimal separator, handed to AnswerRowCells for the numbers in the cells.
  const std::string separator = DecimalPoint();
  for (int32_t r = 0; r < EditSetSize; ++r) {
    const TAnswerRecord* a = AnswerAt(State, EditExercise, SelSet, r);
    // Stops at the first missing answer; the rows after it stay empty.
    if (!a) break;
    const auto cells =
        AnswerRowCells(r + 1, *a, LoadedItem(State, a->ItemNo, EditSetLoaded), separator);
    // One table item per cell that AnswerRowCells returns, in column order.
    for (int c = 0; c < static_cast<int>(cells.size()); ++c)
      GTabl->setItem(r, c, new QTableWidgetItem(Q(cells[static_cast<size_t>(c)])));
  }
}

void TFEdit::GTablClick() {
  ClearDetails();
  // Taken after ClearDetails reset it; a row without an answer leaves the details empty and
  // EditRow pointing at that row.
  EditRow = GTabl->currentRow();
  const TAnswerRecord* a = AnswerAt(State, EditExercise, ShownSet, EditRow);
  if (!a) return;
  // Variants and picture need the set's loaded item; without it only the stored answer text
  // appears.
  if (const TRecordN* item = LoadedItem(State, a->ItemNo, EditSetLoaded)) {
    for (const auto& v : VariantList(*item)) sListBox2->addItem(Q(v));
    // The full-size image is kept in picture_, and the label shows a scaled copy.
    picture_ = LoadPicture(
        Q(EditSetFolder(State.ProgramFolder, EditExercise, ShownSet) + item->DoublePicture));
    Image1->setPixmap(QPixmap::fromImage(
        picture_.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  }
  // Filled last; the textChanged it fires leaves the verdict neutral for this answer.
  sEdit2->setText(Q(a->AnswerText));
}

void TFEdit::sListBox2Click() {
  // Copying a variant into the answer box also clears the verdict, through sEdit2Change.
  if (const QListWidgetItem* item = sListBox2->currentItem()) sEdit2->setText(item->text());
}

void TFEdit::sEdit2Change() {
  EditVerified = false;
  ShowVerdict(0);
}

void TFEdit::RFulClick() {
  // Strict matching disables the three ignore options; their checked states are kept but go unused
  // by the test.
  const bool lenient = ROrfo->isChecked();
  ChEnd->setEnabled(lenient);
  ChSuff->setEnabled(lenient);
  ChPril->setEnabled(lenient);
}

void TFEdit::sBitBtn1Click() {
  const TAnswerRecord* a = AnswerAt(State, EditExercise, ShownSet, EditRow);
  // With no chosen answer or an empty box, the test does not run and the verdict stays as it was.
  if (!a || sEdit2->text().isEmpty()) return;
  const std::string text = sEdit2->text().toStdString();
  bool accepted = false;
  // Without the loaded item the answer is judged wrong.
  if (LoadedItem(State, a->ItemNo, EditSetLoaded)) {
    // Strict mode ignores the check boxes and passes all three rules as false.
    accepted = RFul->isChecked()
                   ? IsAnswerCorrectEx(State.Items, text, a->ItemNo, false, false, false)
                   : IsAnswerCorrectEx(State.Items, text, a->ItemNo, ChEnd->isChecked(),
                                       ChSuff->isChecked(), ChPril->isChecked());
  }
  EditVerified = accepted;
  ShowVerdict(accepted ? 1 : -1);
}

void TFEdit::sButton3Click() {
  if (!AnswerAt(State, EditExercise, ShownSet, EditRow)) return;
  // The test runs again here, so a verdict left from an earlier text cannot let a wrong answer be
  // written.
  sBitBtn1Click();
  if (!EditVerified) {
    MessageBox("Ответ должен быть верным! Проверьте еще раз!", "Внимание! Ошибка в ответе!",
               TMsgIcon::Warning, TMsgButtons::Ok);
    return;
  }
  // Saved because the reload below runs ClearDetails, which sets EditRow to -1.
  const int row = EditRow;
  // The store can refuse the correction; then nothing is reloaded and the row stays as shown.
  if (!State.UserFile->CorrectAnswer(State.CurrentUser.Name, sEdit2->text().toStdString(),
                                     EditExercise, ShownSet, row)) {
    MessageBox("В этом ответе не может быть опечатки!", "Внимание! Вы наверное ошиблись!",
               TMsgIcon::Warning, TMsgButtons::Ok);
    return;
  }
  if (FmMenu) {
    FmMenu->RefreshMenu();
  } else {
    // Without the menu the results still have to be read again from the store.
    State.UserFile->ReadUser(State.CurrentUser.Name, State.CurrentUser);
    LoadUserResults(State);
  }
  // The results tree, where that window exists, is rebuilt from the new results too.
  if (FmResult) FmResult->FillTree();
  // Reloading the set shows the corrected answer, and the same row is then chosen again.
  sListBox1Click();
  ChooseRow(row);
}

void TFEdit::sButton2Click() {
  const TAnswerRecord* a = AnswerAt(State, EditExercise, ShownSet, EditRow);
  if (!a || sEdit2->text().isEmpty()) return;
  // Adds the text as a variant of this item in the set's answer file; only TooMany counts as a
  // failure, and any other outcome reloads the set.
  if (AppendVariant(AnswerFilePath(), a->ItemNo, sEdit2->text().toStdString()) ==
      TAddVariant::TooMany) {
    MessageBox("У картинки не может быть больше " + std::to_string(kMaxItemVariants) +
                   " вариантов ответа! Этот ответ добавить нельзя.",
               "Внимание!", TMsgIcon::Warning, TMsgButtons::Ok);
    return;
  }
  // Saved for the same reason as in sButton3Click: the reload resets EditRow.
  const int row = EditRow;
  sListBox1Click();
  ChooseRow(row);
}

void TFEdit::sButton1Click() {
  const std::string path = AnswerFilePath();
  // When the desktop cannot open the file, the error tells a missing file apart from one that no
  // program opens.
  if (ShellOpen(Q(path))) return;
  // Where the desktop has no program for it, nothing would show that the click was taken.
  throw EInOutError("Не удалось открыть файл " + path + ": " +
                    (FileExists(path) ? "не найдена программа, которая открывает такие файлы"
                                      : "файл не найден"));
}

void TFEdit::ChooseRow(int row) {
  {
    const QSignalBlocker quiet(GTabl);  // shown once, just below
    GTabl->selectRow(row);
  }
  // Shows the row's details directly, since the blocker kept the grid from signalling the click.
  GTablClick();
}

void TFEdit::UnchooseRow() {
  const QSignalBlocker quiet(GTabl);
  GTabl->clearSelection();
  // Also drops the current cell, so currentRow reads -1 until the user picks a row.
  GTabl->setCurrentCell(-1, -1);
}

void TFEdit::ClearDetails() {
  // With the details goes the choice: the buttons act on no answer until one is shown.
  EditRow = -1;
  Image1->clear();
  // Releases the full-size image along with the shown copy.
  picture_ = QImage();
  sEdit2->clear();
  sListBox2->clear();
  EditVerified = false;
  ShowVerdict(0);
}

void TFEdit::ShowVerdict(int verdict) {
  // Any positive value shows Верно on green, any negative value Неверно on red, and zero the
  // neutral caption in the button colour.
  if (verdict > 0) {
    sPanel2->setText("Верно");
    sPanel2->setStyleSheet("background-color: rgb(0, 128, 0); color: white;");
  } else if (verdict < 0) {
    sPanel2->setText("Неверно");
    sPanel2->setStyleSheet("background-color: rgb(255, 0, 0); color: white;");
  } else {
    sPanel2->setText("Результат");
    sPanel2->setStyleSheet("background-color: palette(button);");
  }
}

std::string TFEdit::AnswerFilePath() const {
  // While no set is on show, the path is built from SelSet instead.
  return EditSetFolder(State.ProgramFolder, EditExercise, ShownSet > 0 ? ShownSet : SelSet) +
         kAnswerFileName;
}

bool AskAdministratorPassword(QWidget* parent, const QString& expected) {
  // Lives on the stack; the label, box and buttons made with it as parent go when the function
  // returns.
  QDialog ask(parent);
  ask.setObjectName("AdministratorPassword");
  ask.setWindowTitle("Пароль администратора");
  auto* label = new QLabel("Введите пароль администратора:", &ask);
  auto* box = new QLineEdit(&ask);
  box->setObjectName("Password");
  MakePasswordBox(box);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &ask);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
  auto* layout = new QVBoxLayout(&ask);
  layout->addWidget(label);
  layout->addWidget(box);
  layout->addWidget(buttons);
  if (ask.exec() != QDialog::Accepted) return false;
  // Compared as Config.ini holds the password, as at the administrator's sign-in.
  if (SameWhenStored(box->text().toStdString(), expected.toStdString(), kIniValueCapacity))
    return true;
  MessageBox("Вспоминайте пароль! Или обратитесь к администратору!", "Внимание!", TMsgIcon::Warning,
             TMsgButtons::Ok);
  return false;
}
