/*
 * Builds the editor's main window and ties its widgets to the set held in items_. Choosing a
 * folder lists its .jpg files. A click on the list puts that picture's name into the box picked by
 * the radio buttons and shows the picture, and the buttons add, change or delete items built from
 * those boxes. Adding, changing, deleting, retargeting and loading are each followed by ShowItems,
 * which redraws the table and the gauge from the set. Table rows count from 1 with the heading as
 * row 0, like the set's slots; GridRow, SetGridRow and GridCell convert to the widget's 0-based
 * rows.
 */
#include "editor/Umain.h"

#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "editor/UAbout.h"
#include "platform/core/DotNames.h"
#include "platform/core/Files.h"
#include "platform/core/Messages.h"
#include "platform/core/ProgramFolder.h"
#include "platform/core/SetFile.h"
#include "platform/qt/Application.h"
#include "platform/qt/Controls.h"
#include "platform/qt/Conversions.h"
#include "platform/qt/Picture.h"

// Set in main, which creates the window, shows it and deletes it after the event loop ends.
TForm1* Form1 = nullptr;

namespace {

constexpr const char* kWarningCaption = "Внимание!!!";
constexpr int kGridItemRows = 11;  // item rows shown even when the set is smaller
// The longest folder a user may type; TDirectoryEdit::setText raises this limit for a longer text
// set by code.
constexpr int kTypedFolderLength = 255;

// Every refusal uses the same warning caption, no icon and a single OK button.
void Refuse(const char* text) {
  MessageBox(text, kWarningCaption, TMsgIcon::None, TMsgButtons::Ok);
}

}  // namespace

// ---------------------------------------------------------------- TPictureBox

TPictureBox::TPictureBox(QWidget* parent) : QWidget(parent) {
  // Keeps a picture area at least 80 by 60 pixels, however the splitter is dragged.
  setMinimumSize(80, 60);
  setCursor(Qt::PointingHandCursor);
}

void TPictureBox::SetPicture(const QImage& picture) {
  // Keeps the image and only schedules a repaint; the scaling happens in paintEvent.
  picture_ = picture;
  update();
}

void TPictureBox::paintEvent(QPaintEvent*) {
  // A null image paints nothing, leaving the box blank.
  if (picture_.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  // Example: an 800 by 600 picture in a 200 by 300 box scales to 200 by 150 and is drawn 75 pixels
  // down, centred both ways.
  const QSize size = picture_.size().scaled(this->size(), Qt::KeepAspectRatio);
  const QRect target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                     size.height());
  painter.drawImage(target, picture_);
}

void TPictureBox::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
  // Fires on the press itself, not on the release as TWebLabel does.
  if (event->button() == Qt::LeftButton) emit Clicked();
}

// ---------------------------------------------------------------- TDirectoryEdit

TDirectoryEdit::TDirectoryEdit(QWidget* parent) : QWidget(parent) {
  Edit = new QLineEdit(this);
  // The starting limit for what the user types.
  Edit->setMaxLength(kTypedFolderLength);
  Button = new QToolButton(this);
  Button->setText("...");
  Button->setToolTip("Выбрать папку");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(Edit, 1);
  layout->addWidget(Button);
  ConnectGuarded(Button, &QToolButton::clicked, this, &TDirectoryEdit::Browse);
}

void TDirectoryEdit::setText(const QString& text) {
  const int limit = std::max<int>(kTypedFolderLength, text.size());
  // Raised before a longer text goes in, lowered only after a shorter one: the old text is
  // never cut, which would report a change of folder of its own.
  if (limit > Edit->maxLength()) Edit->setMaxLength(limit);
  Edit->setText(text);
  // Example: a 300-character path first raises the limit to 300. A later 20-character text goes in
  // under that limit, and only then is the limit lowered back to 255.
  if (limit < Edit->maxLength()) Edit->setMaxLength(limit);
}

void TDirectoryEdit::Browse() {
  const auto folder =
      Messages().SelectFolder("Выберите папку с картинками", Edit->text().toStdString());
  // A cancelled dialog changes nothing. A chosen folder goes through setText, whose textChanged
  // makes the main window relist the pictures.
  if (folder) setText(Q(*folder));
}

// ---------------------------------------------------------------- ListPictures

void ListPictures(QListWidget* list, const QString& folder) {
  // The list is emptied first, so a missing folder leaves it empty; an empty folder text means the
  // root folder.
  list->clear();
  QDir dir(folder.isEmpty() ? QStringLiteral("/") : folder);
  if (!dir.exists()) return;
  // Hidden and system entries count too; only names ending in .jpg in any case are kept, so .jpeg
  // files are not listed.
  const QFileInfoList entries =
      dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  QStringList names;
  for (const QFileInfo& entry : entries) {
    const QString name = entry.fileName();
    if (IsDotOrDotDot(name.toStdString())) continue;
    if (name.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive)) names << name;
  }
  // Sorted without regard to case. Names equal apart from case are ordered case-sensitively, so
  // A.jpg and a.jpg always come in the same order.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const int c = QString::compare(a, b, Qt::CaseInsensitive);
    return c != 0 ? c < 0 : a < b;
  });
  list->addItems(names);
}

// ---------------------------------------------------------------- TForm1

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle("Редактор наборов для упражнения");

  // The skin folder lies beside the executable; the current skin name is applied again once the
  // folder is known.
  sSkinManager1.SkinDirectory = Q(ExecutableFolder() + "Skins");
  sSkinManager1.SetSkinName(sSkinManager1.SkinName());

  // Each Build step creates its widgets before the layouts below place them. ConnectHandlers runs
  // only after every widget it connects exists.
  BuildMenu();
  auto* central = new QWidget(this);
  setCentralWidget(central);
  BuildPicturePanel(central);
  QWidget* right = BuildItemSide(central);
  auto* body = new QHBoxLayout;
  body->addWidget(sPanel2, 2);
  body->addWidget(right, 5);
  BuildBottomPanel(central);
  auto* mainLayout = new QVBoxLayout(central);
  mainLayout->addLayout(body, 1);
  mainLayout->addWidget(sPanel1);
  ConnectHandlers();

  // The heading and the eleven item rows of an unfilled set show without scrolling.
  StringGrid1->setMinimumHeight(StringGrid1->horizontalHeader()->sizeHint().height() +
                                kGridItemRows *
                                    StringGrid1->verticalHeader()->defaultSectionSize() +
                                2 * StringGrid1->frameWidth() + 2);
  // The window cannot be resized; only the splitter between the two pictures moves.
  setFixedSize(1000, 700);
  // The two picture halves start out equal.
  sSplitter1->setSizes({300, 300});
  // The prompt goes in before the change handler matters: the list stays empty for it.
  sDirectoryEdit1->setText("Укажите путь к папке с картинками набора");
  // FormCreate runs last, when the table, the folder box and the handlers all exist.
  FormCreate();
}

void TForm1::BuildMenu() {
  N1 = menuBar()->addMenu("&Файл");
  N3 = N1->addAction("Открыть набор");
  N4 = N1->addAction("Сохранить набор");
  N5 = N1->addSeparator();
  N6 = N1->addAction("Выход");
  // The description is a menu-bar action of its own, not an entry in a menu; it opens the about
  // dialog directly.
  N2 = menuBar()->addAction("&Описание");
}

// The left panel: the two pictures, one above the other.
void TForm1::BuildPicturePanel(QWidget* central) {
  sPanel2 = new QFrame(central);
  sPanel2->setFrameShape(QFrame::StyledPanel);
  sSplitter1 = new QSplitter(Qt::Vertical, sPanel2);
  sSplitter1->setChildrenCollapsible(false);
  // Creates one splitter half holding a bold caption above a picture box, and hands the new label
  // and box back through the references.
  auto makePictureHalf = [this](const char* caption, QLabel*& label, TPictureBox*& box) {
    auto* half = new QWidget(sSplitter1);
    auto* layout = new QVBoxLayout(half);
    layout->setContentsMargins(2, 2, 2, 2);
    label = new QLabel(caption, half);
    label->setAlignment(Qt::AlignCenter);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    box = new TPictureBox(half);
    layout->addWidget(label);
    layout->addWidget(box, 1);
    sSplitter1->addWidget(half);
  };
  // The upper half holds the double picture in Image1 and the lower half the stimulus in Image2,
  // matching the two radio buttons.
  makePictureHalf("Двойная картинка", sLabel1, Image1);
  makePictureHalf("Картинка стимул", sLabel2, Image2);
  auto* panel2Layout = new QVBoxLayout(sPanel2);
  panel2Layout->setContentsMargins(2, 2, 2, 2);
  panel2Layout->addWidget(sSplitter1);
}

// The right side: folder, list, target and gauge, the item boxes, buttons and the table.
QWidget* TForm1::BuildItemSide(QWidget* central) {
  // Each Build step returns a layout that is not yet installed. BuildItemTable creates sLabel3 and
  // StringGrid1, which are placed directly below.
  auto* right = new QWidget(central);
  QLayout* folderRow = BuildFolderRow(right);
  QLayout* listColumn = BuildPictureList(right);
  QLayout* targetBox = BuildTargetBox(right);
  QLayout* itemBoxes = BuildItemBoxes(right);
  QLayout* buttons = BuildItemButtons(right);
  BuildItemTable(right);

  auto* upper = new QHBoxLayout;
  upper->addLayout(listColumn, 1);
  upper->addSpacing(12);
  upper->addLayout(targetBox, 0);

  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->addLayout(folderRow);
  // The upper part and the table share spare height in the ratio 3 to 4.
  rightLayout->addLayout(upper, 3);
  rightLayout->addLayout(itemBoxes);
  rightLayout->addLayout(buttons);
  rightLayout->addWidget(sLabel3);
  rightLayout->addWidget(StringGrid1, 4);
  return right;
}

QLayout* TForm1::BuildFolderRow(QWidget* right) {
  sLabel5 = new QLabel("Каталог с упражнением:", right);
  sDirectoryEdit1 = new TDirectoryEdit(right);
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(sLabel5);
  folderRow->addWidget(sDirectoryEdit1, 1);
  return folderRow;
}

QLayout* TForm1::BuildPictureList(QWidget* right) {
  sLabel6 = new QLabel("Выбор картинок:", right);
  sListBox1 = new TClickList(right);
  auto* listColumn = new QVBoxLayout;
  listColumn->addWidget(sLabel6);
  listColumn->addWidget(sListBox1, 1);
  return listColumn;
}

// The number of items the set is to have, how many are in, and the gauge of the two.
QLayout* TForm1::BuildTargetBox(QWidget* right) {
  sLabel8 = new QLabel("Количество вариантов в наборе", right);
  // A number typed outside 5..30 is brought into range when the box is left; an emptied box
  // counts as 5.
  auto* target = new TDigitSpinBox(right);
  target->EmptyAsMinimum = true;
  sSpinEdit1 = target;
  // The range is set before the starting value, so the value 10 falls inside it.
  sSpinEdit1->setRange(kMinTarget, kMaxTarget);
  sSpinEdit1->setSingleStep(1);
  sSpinEdit1->setValue(kStartTarget);
  // A number typed into the box counts once typing is done (Enter or leaving the box), so a
  // passing value such as the "2" of "25" never cuts the items; arrows count at once.
  sSpinEdit1->setKeyboardTracking(false);
  sLabel10 = new QLabel(QString("Внимание!  В одном упражнении количество вариантов\n") +
                            QString(20, QChar(' ')) + "в наборах должно быть одинаковым ",
                        right);
  sLabel10->setStyleSheet("color: red;");
  sLabel9 = new QLabel("Количество введенных вариантов:", right);
  sLabel11 = new QLabel("0", right);
  sLabel7 = new QLabel("Заполнение", right);
  sGauge1 = new QProgressBar(right);
  // The gauge runs from 0 to 100 and is fed TSetItems::FillPercent.
  sGauge1->setRange(0, 100);
  sGauge1->setValue(0);
  sGauge1->setFormat("%p%");
  sGauge1->setAlignment(Qt::AlignCenter);

  auto* targetBox = new QGridLayout;
  targetBox->addWidget(sLabel8, 0, 0);
  targetBox->addWidget(sSpinEdit1, 0, 1);
  targetBox->addWidget(sLabel10, 1, 0, 1, 2);
  targetBox->addWidget(sLabel9, 2, 0);
  targetBox->addWidget(sLabel11, 2, 1);
  targetBox->addWidget(sLabel7, 3, 0, 1, 2);
  targetBox->addWidget(sGauge1, 4, 0, 1, 2);
  // The empty stretch row keeps the target rows packed at the top.
  targetBox->setRowStretch(5, 1);
  return targetBox;
}

// The item being made: its two pictures and its answer words.
QLayout* TForm1::BuildItemBoxes(QWidget* right) {
  sRadioButton1 = new QRadioButton("Двойная картинка", right);
  sRadioButton2 = new QRadioButton("Картинка стимул", right);
  // The double picture is chosen at first, so the first list click fills its box.
  sRadioButton1->setChecked(true);
  sEdit2 = new QLineEdit(right);
  // Both name boxes are read-only: only list clicks and table clicks fill them, and a click on a
  // box picks its radio button through eventFilter.
  sEdit2->setReadOnly(true);
  sEdit3 = new QLineEdit(right);
  sEdit3->setReadOnly(true);
  sEdit2->installEventFilter(this);
  sEdit3->installEventFilter(this);
  sLabel4 = new QLabel("Варианты ответов:", right);
  // The answer words are typed freely and kept whole as the item's variants.
  sEdit1 = new QLineEdit(right);

  auto* itemBoxes = new QGridLayout;
  itemBoxes->addWidget(sRadioButton1, 0, 0);
  itemBoxes->addWidget(sEdit2, 0, 1);
  itemBoxes->addWidget(sRadioButton2, 1, 0);
  itemBoxes->addWidget(sEdit3, 1, 1);
  itemBoxes->addWidget(sLabel4, 2, 0);
  itemBoxes->addWidget(sEdit1, 2, 1);
  itemBoxes->setColumnStretch(1, 1);
  return itemBoxes;
}

QLayout* TForm1::BuildItemButtons(QWidget* right) {
  sButton1 = new QPushButton("Добавить", right);
  sButton2 = new QPushButton("Изменить", right);
  sButton3 = new QPushButton("Удалить", right);
  sButton4 = new QPushButton("Очистить", right);
  auto* buttons = new QHBoxLayout;
  for (QPushButton* button : {sButton1, sButton2, sButton3, sButton4}) buttons->addWidget(button);
  buttons->addStretch(1);
  return buttons;
}

void TForm1::BuildItemTable(QWidget* right) {
  sLabel3 = new QLabel("Данные для одного набора", right);
  StringGrid1 = new TClickGrid(right);
  // The four columns are the number, the double picture, the stimulus picture and the words.
  StringGrid1->setColumnCount(4);
  StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  // Cells cannot be edited in place; every change goes through the buttons and items_.
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // With the row header hidden, column 0 carries the item numbers.
  StringGrid1->verticalHeader()->setVisible(false);
  // A row height of 22 pixels, also used by the window's minimum table height.
  StringGrid1->verticalHeader()->setDefaultSectionSize(22);
  StringGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  StringGrid1->horizontalHeader()->setSectionsClickable(false);
  StringGrid1->horizontalHeader()->setStretchLastSection(true);
  StringGrid1->setColumnWidth(0, 40);
  StringGrid1->setColumnWidth(1, 150);
  StringGrid1->setColumnWidth(2, 150);
}

void TForm1::BuildBottomPanel(QWidget* central) {
  sPanel1 = new QFrame(central);
  sPanel1->setFrameShape(QFrame::StyledPanel);
  sBitBtn1 = new QPushButton("Выход", sPanel1);
  auto* bottom = new QHBoxLayout(sPanel1);
  bottom->setContentsMargins(6, 4, 6, 4);
  bottom->addStretch(1);
  bottom->addWidget(sBitBtn1);
}

// Every handler's error is shown and the program goes on.
void TForm1::ConnectHandlers() {
  // Fires on every change of the folder text, typed or set by code, so Browse and N3Click both
  // relist the pictures through it.
  ConnectGuarded(sDirectoryEdit1->Edit, &QLineEdit::textChanged, this,
                 &TForm1::sDirectoryEdit1Change);
  ConnectGuarded(sListBox1, &TClickList::Click, this, &TForm1::sListBox1Click);
  ConnectGuarded(Image1, &TPictureBox::Clicked, this, &TForm1::Image1Click);
  ConnectGuarded(Image2, &TPictureBox::Clicked, this, &TForm1::Image2Click);
  ConnectGuarded(sButton1, &QPushButton::clicked, this, &TForm1::sButton1Click);
  ConnectGuarded(sButton2, &QPushButton::clicked, this, &TForm1::sButton2Click);
  ConnectGuarded(sButton3, &QPushButton::clicked, this, &TForm1::sButton3Click);
  ConnectGuarded(sButton4, &QPushButton::clicked, this, &TForm1::sButton4Click);
  ConnectGuarded(StringGrid1, &TClickGrid::Click, this, &TForm1::StringGrid1Click);
  // With keyboard tracking off, this fires for arrow steps, and for a typed number only once
  // typing ends.
  ConnectGuarded(sSpinEdit1, &QSpinBox::valueChanged, this, &TForm1::sSpinEdit1Change);
  ConnectGuarded(N3, &QAction::triggered, this, &TForm1::N3Click);
  ConnectGuarded(N4, &QAction::triggered, this, &TForm1::N4Click);
  // The menu's exit and the bottom exit button share the same handler.
  ConnectGuarded(N6, &QAction::triggered, this, &TForm1::sBitBtn1Click);
  ConnectGuarded(N2, &QAction::triggered, this, &TForm1::N2Click);
  ConnectGuarded(sBitBtn1, &QPushButton::clicked, this, &TForm1::sBitBtn1Click);
}

void TForm1::FormCreate() {
  StringGrid1->setHorizontalHeaderLabels({" №", "Картинка-фон", "Картинка", "   Слова синонимы"});
  // An empty set still shows eleven blank rows.
  StringGrid1->setRowCount(kGridItemRows);
  {
    // Signals from the table are held while row 1 is made current.
    const QSignalBlocker quiet(StringGrid1);
    SetGridRow(1);
  }
  // Centred on the primary screen; without one, the window stays where it is.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
  }
  // Clears the set only after the folder prompt went in, which cleared the table as well.
  items_.Clear();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    // A left press on a read-only name box picks that picture's radio button, as a click on the
    // picture does; any error is shown.
    if (watched == sEdit2) Guarded([this] { Image1Click(); });
    if (watched == sEdit3) Guarded([this] { Image2Click(); });
  }
  // The press is not swallowed: the base filter's answer decides, so the box still gets it.
  return QMainWindow::eventFilter(watched, event);
}

// ---- the table

int TForm1::GridRowCount() const { return StringGrid1->rowCount() + 1; }

QString TForm1::GridCell(int col, int row) const {
  // Row 0 is the heading, so GridCell(col, 0) reads the column's heading text.
  if (row == 0) return StringGrid1->horizontalHeaderItem(col)->text();
  const QTableWidgetItem* cell = StringGrid1->item(row - 1, col);
  // A row that never held an item has no cell, which reads as empty.
  return cell ? cell->text() : QString();
}

// With no current row the widget gives -1, so this returns 0, which Change, Delete and
// StringGrid1Click all treat as no item.
int TForm1::GridRow() const { return StringGrid1->currentRow() + 1; }

void TForm1::SetGridRow(int row) { StringGrid1->setCurrentCell(row - 1, 0); }

void TForm1::ClearGrid() {
  // Empties the cell texts but keeps the cells. Resetting to eleven rows drops the rows that a
  // larger set added. The item boxes are cleared too, but the pictures and items_ stay.
  const QSignalBlocker quiet(StringGrid1);
  for (int r = 0; r < StringGrid1->rowCount(); ++r)
    for (int c = 0; c < StringGrid1->columnCount(); ++c)
      if (QTableWidgetItem* cell = StringGrid1->item(r, c)) cell->setText(QString());
  StringGrid1->setRowCount(kGridItemRows);
  sEdit1->clear();
  sEdit2->clear();
  sEdit3->clear();
}

void TForm1::ShowItems() {
  // ClearGrid runs first, so rows beyond a smaller set are left blank and the item boxes are
  // emptied after each change.
  ClearGrid();
  sGauge1->setValue(items_.FillPercent());
  const QSignalBlocker quiet(StringGrid1);
  // Example: 15 items give 15 rows, while 4 items give 11 rows with 7 of them blank.
  StringGrid1->setRowCount(std::max(kGridItemRows, items_.Count()));
  // Creates a cell only where none exists yet, then sets its text.
  auto put = [this](int row, int col, const QString& text) {
    QTableWidgetItem* cell = StringGrid1->item(row - 1, col);
    if (!cell) {
      cell = new QTableWidgetItem;
      StringGrid1->setItem(row - 1, col, cell);
    }
    cell->setText(text);
  };
  for (int k = 1; k <= items_.Count(); ++k) {
    const TRecord& item = items_.Item(k);
    put(k, 0, QString::number(k));
    put(k, 1, Q(item.DoublePicture));
    put(k, 2, Q(item.StimulusPicture));
    put(k, 3, Q(item.VariantsText));
  }
}

// ---- the folder and the pictures

QString TForm1::PicturePath(const QString& name) const {
  QString folder = sDirectoryEdit1->text();
  // A separator is added only when missing; an empty folder gives "/" followed by the name.
  if (!folder.endsWith('/')) folder += '/';
  return folder + name;
}

void TForm1::ShowPicture(TPictureBox* box, const QString& name) {
  // A big photo is decoded only as large as the picture panel can ever show it.
  const QSize bound = sPanel2->size().expandedTo(QSize(400, 600));
  box->SetPicture(LoadPictureFor(PicturePath(name), bound));
}

void TForm1::sDirectoryEdit1Change() {
  // A folder change empties the table view and the boxes but leaves the set in items_.
  ClearGrid();
  ListPictures(sListBox1, sDirectoryEdit1->text());
}

void TForm1::sListBox1Click() {
  const QListWidgetItem* chosen = sListBox1->currentItem();
  // Without a current list item nothing happens.
  if (!chosen) return;
  const QString name = chosen->text();
  // The name goes into its box first: a picture that cannot be read leaves it there.
  if (sRadioButton1->isChecked()) {
    sEdit2->setText(name);
    ShowPicture(Image1, name);
  } else {
    sEdit3->setText(name);
    ShowPicture(Image2, name);
  }
}

// Picking the picture's radio button sends the next list choice to this picture.
void TForm1::Image1Click() { sRadioButton1->setChecked(true); }

void TForm1::Image2Click() { sRadioButton2->setChecked(true); }

// ---- the items

TRecord TForm1::BoxedItem() const {
  // The boxes' texts go in as UTF-8 strings, the encoding that FileLines keeps and FileBytes
  // converts to cp1251.
  return {sEdit2->text().toStdString(), sEdit3->text().toStdString(), sEdit1->text().toStdString()};
}

void TForm1::sButton1Click() {
  switch (items_.Add(BoxedItem())) {
    case TAddResult::Full: Refuse("Набор заполнен! Незабудьте сохранить."); return;
    case TAddResult::Missing:
      Refuse("При добавлении должны быть выбраны картинки и введена слова!");
      return;
    // After a successful add, ShowItems empties the item boxes but leaves both pictures on show.
    case TAddResult::Added: ShowItems(); return;
  }
}

void TForm1::StringGrid1Click() {
  const int row = GridRow();
  // No current row: nothing to show.
  if (row < 1) return;
  // A click on a blank filler row empties the boxes instead.
  if (row > items_.Count()) {
    ClearGrid();
    return;
  }
  const TRecord& item = items_.Item(row);
  sEdit1->setText(Q(item.VariantsText));
  sEdit2->setText(Q(item.DoublePicture));
  sEdit3->setText(Q(item.StimulusPicture));
  // Only pictures present in the folder are shown; a missing one leaves its box as it was.
  const std::string doublePath = PicturePath(Q(item.DoublePicture)).toStdString();
  if (FileExists(doublePath)) ShowPicture(Image1, Q(item.DoublePicture));
  const std::string stimulusPath = PicturePath(Q(item.StimulusPicture)).toStdString();
  if (FileExists(stimulusPath)) ShowPicture(Image2, Q(item.StimulusPicture));
}

void TForm1::sButton2Click() {
  // Replaces the current row's item with the boxes as they are, empty texts included; with no item
  // row selected nothing changes.
  if (items_.Change(GridRow(), BoxedItem())) ShowItems();
}

void TForm1::sButton3Click() {
  // Deletes the current row's item; later items move up and the table is renumbered.
  if (items_.Delete(GridRow())) ShowItems();
}

void TForm1::sButton4Click() {
  // Empties both the table view and the set; the target stays as it was.
  ClearGrid();
  items_.Clear();
}

void TForm1::sSpinEdit1Change() {
  // A lower target drops the items above it at once; ShowItems then redraws the table and the
  // gauge.
  items_.SetTarget(sSpinEdit1->value());
  ShowItems();
}

// ---- the answer file

void TForm1::N4Click() {
  // A number still being typed into the target box counts as shown: the menu takes no focus
  // from the box, so nothing else would apply it first.
  sSpinEdit1->interpretText();
  // Saving needs exactly the target count of items.
  if (!items_.Complete()) {
    Refuse("Заполните полностью набор!");
    return;
  }
  TFileDialog dialog;
  // The proposed file name; the dialog may add a folder to it.
  dialog.FileName = "Набор.txt";
  dialog.Filters = {" файл (*.txt)", "Картинки (*.jpg)", "Все файлы (*)"};
  // The set belongs beside its pictures: the dialog starts in the folder box's folder, that
  // of the set opened or of the pictures chosen, so its proposal is the set's own file.
  const std::string folder = sDirectoryEdit1->text().toStdString();
  // The folder text is used only when it names an existing folder.
  if (DirectoryExists(folder)) dialog.Folder = folder;
  const auto path = Messages().SaveFileName(dialog);
  // A cancelled dialog writes nothing.
  if (!path) return;
  // Written beside the old file and renamed over it: a failed save leaves the old set whole.
  WriteFileAtomic(*path, items_.FileBytes());
}

void TForm1::N3Click() {
  TFileDialog dialog;
  dialog.FileName = "Набор.txt";
  dialog.Filters = {"Текстовый файл (*.txt)", "Все файлы (*)"};
  const auto path = Messages().OpenFileName(dialog);
  if (!path) return;
  const std::size_t slash = path->rfind('/');
  // The folder keeps its trailing slash. A bare name without any slash gives an empty folder,
  // which lists the root folder.
  const std::string folder =
      slash == std::string::npos ? std::string() : path->substr(0, slash + 1);
  // Setting the folder relists its pictures and empties the table view through
  // sDirectoryEdit1Change before the file is read.
  sDirectoryEdit1->setText(Q(folder));
  // A file that cannot be read ends here: the items stay as they were.
  std::vector<std::string> lines = SetFileLines(ReadWholeFile(*path), TSetReader::Editor);
  // The first line holds the caption and the target; it is dropped, and Load derives the target
  // from the number of items.
  if (!lines.empty()) lines.erase(lines.begin());
  items_.Load(lines);
  // When the value changes, this runs sSpinEdit1Change with the same target, which keeps the
  // items. ShowItems follows anyway for the case where the value stays the same and no signal
  // comes.
  sSpinEdit1->setValue(items_.Target());
  ShowItems();
}

// Shows the about dialog modally; the main window waits until it closes.
void TForm1::N2Click() { FAbout->exec(); }

// The menu's exit and the bottom button both end up here.
void TForm1::sBitBtn1Click() { close(); }
