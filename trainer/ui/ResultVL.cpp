#include "trainer/ui/ResultVL.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QFontMetrics>
#include <QGraphicsSimpleTextItem>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <map>

#include "platform/core/Files.h"
#include "trainer/data/VarVL.h"
#include "trainer/ui/AdminVL.h"
#include "trainer/ui/EditVL.h"
#include "trainer/ui/ResultTables.h"

TFmResult* FmResult = nullptr;
int32_t SelExercise = 0;
int32_t SelSet = 0;

double AverageAnswerTime(int32_t& first, int32_t exercise, int32_t count) {
  const bool countEmpty = FmResult && FmResult->CheckNil->isChecked();
  return AverageAnswerTime(first, exercise, count, countEmpty);
}

QColor WindowsColour(uint32_t value) {
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }

int Depth(const QTreeWidgetItem* item) {
  int depth = 0;
  for (auto* p = item->parent(); p; p = p->parent()) ++depth;
  return depth;
}

int Number(const QTreeWidgetItem* item) { return item->data(0, Qt::UserRole).toInt(); }
}  // namespace

TFmResult::TFmResult(QWidget* parent) : QWidget(parent) {
  sLabel1 = new QLabel("Результаты тестирования", this);
  QFont big = sLabel1->font();
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  sLabel1->setFont(big);

  // The frame covers the whole main window: it paints its own background.
  setAutoFillBackground(true);

  TreeU = new QTreeWidget(this);
  TreeU->setHeaderHidden(true);
  TreeU->setColumnCount(1);
  TreeU->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeU->setFixedWidth(190);
  connect(TreeU, &QTreeWidget::itemClicked, this, [this] { TreeUClick(); });

  SGrid = new QTableWidget(this);
  SGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  SGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  SGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Columns as wide as their headings and cells, so no heading is cut; a table wider than
  // the frame scrolls sideways rather than hiding a column.
  SGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  SGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  SGrid->verticalHeader()->hide();
  SGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  SGrid->horizontalHeader()->setStretchLastSection(true);
  QFont small = SGrid->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  SGrid->horizontalHeader()->setFont(small);
  SGrid->setFont(small);
  SGrid->verticalHeader()->setDefaultSectionSize(QFontMetrics(small).height() + 6);
  SGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  SGrid->viewport()->installEventFilter(this);

  PopupMenu1 = new QMenu(this);
  N2 = PopupMenu1->addAction("Редактировать ответы");
  N5 = PopupMenu1->addAction("Копировать таблицу");
  N7 = PopupMenu1->addSeparator();
  N6 = PopupMenu1->addAction("Сохранить таблицу в файл");
  connect(N2, &QAction::triggered, this, [this] { N2Click(); });
  connect(N5, &QAction::triggered, this, [this] { N5Click(); });
  connect(N6, &QAction::triggered, this, [this] { N6Click(); });
  connect(SGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PopupMenu1->exec(SGrid->viewport()->mapToGlobal(at));
  });

  Chart1 = new QChart();
  Chart1->setTitle(kAnswerTimeTitle);
  Chart1->legend()->hide();
  Chart1->setAnimationOptions(QChart::NoAnimation);
  Chart1->setMargins(QMargins(4, 2, 4, 2));
  Series1 = new QStackedBarSeries();
  Series1->setLabelsVisible(true);
  Series1->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
  Series1->setBarWidth(0.6);
  Chart1->addSeries(Series1);
  auto* axisY = new QValueAxis();
  axisY->setLabelFormat("%g");
  Chart1->addAxis(axisY, Qt::AlignLeft);
  Series1->attachAxis(axisY);
  connect(Chart1, &QChart::plotAreaChanged, this, [this] { PlaceZeroMarks(); });
  ChartView = new QChartView(Chart1, this);
  ChartView->setRenderHint(QPainter::Antialiasing);
  ChartView->setMinimumSize(489, 225);
  ChartView->setContextMenuPolicy(Qt::CustomContextMenu);
  PopupMenu2 = new QMenu(this);
  N1 = PopupMenu2->addAction("Копировать диаграмму");
  connect(N1, &QAction::triggered, this, [this] { N1Click(); });
  connect(ChartView, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PopupMenu2->exec(ChartView->mapToGlobal(at));
  });

  CheckNil = new QCheckBox("Учитывать \"пустые\" ответы", this);
  connect(CheckNil, &QCheckBox::clicked, this, [this] { CheckNilClick(); });
  Bback = new QPushButton("   Назад  ", this);
  connect(Bback, &QPushButton::clicked, this, [this] { BbackClick(); });
  sButton1 = new QPushButton("Сохранить результаты всех пользователей", this);
  connect(sButton1, &QPushButton::clicked, this, [this] { sButton1Click(); });

  sSaveDialog1.Title = "Сохранение результатов тестирования пользователей";
  sSaveDialog1.FileName = "Результат";
  // "*" for every file: "*.*" would hide the names without an extension.
  sSaveDialog1.Filters = {"Exsel файлы (*.xls)", "Текстовые файлы (*.txt)", "Все файлы (*)"};
  sSaveDialog1.FilterIndex = 0;

  // The tree on the left, the table over the chart on the right, the buttons along the
  // bottom: everything fits the main window's client area.
  auto* right = new QVBoxLayout();
  // The table's eight rows are kept low so that the chart has the height for upright labels.
  right->addWidget(SGrid, 2);
  right->addWidget(ChartView, 3);
  auto* body = new QHBoxLayout();
  body->setSpacing(6);
  body->addWidget(TreeU, 0);
  body->addLayout(right, 1);
  auto* bottom = new QHBoxLayout();
  bottom->addWidget(CheckNil);
  bottom->addStretch(1);
  bottom->addWidget(sButton1);
  bottom->addWidget(Bback);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 4, 6, 6);
  outer->setSpacing(4);
  outer->addWidget(sLabel1, 0, Qt::AlignHCenter);
  outer->addLayout(body, 1);
  outer->addLayout(bottom);

  ShowView(TResultView{});
}

void TFmResult::FillTree() {
  N2->setVisible(FmAdmin && FmAdmin->ChEdit && FmAdmin->ChEdit->isChecked());
  TreeU->clear();
  auto* root = new QTreeWidgetItem(TreeU, QStringList{Q(CurrentUser.Name)});
  QTreeWidgetItem* last = root;
  const int32_t blocks =
      std::min<int32_t>(CurrentUser.ExerciseCount, static_cast<int32_t>(ExerciseHeaders.size()));
  for (int32_t k = 1; k <= blocks; ++k) {
    auto* exercise = new QTreeWidgetItem(root, QStringList{Q(" Упражнение " + std::to_string(k))});
    exercise->setData(0, Qt::UserRole, k);
    for (int32_t j = 1; j <= CompleteSets(k); ++j) {
      auto* set = new QTreeWidgetItem(exercise, QStringList{Q("Набор " + std::to_string(j))});
      set->setData(0, Qt::UserRole, j);
    }
    last = exercise;
  }
  TreeU->setCurrentItem(last);
  TreeU->expandAll();
  TreeUClick();
}

void TFmResult::TreeUClick() {
  const QTreeWidgetItem* node = TreeU->currentItem();
  if (!node) return;
  const bool countEmpty = CheckNil->isChecked();
  TResultView view;
  switch (Depth(node)) {
    case 0: view = UserView(countEmpty); break;
    case 1: view = ExerciseView(Number(node), countEmpty); break;
    default: view = SetView(Number(node->parent()), Number(node), countEmpty); break;
  }
  ShowView(view);
  SelExercise = view.SelExercise;
  SelSet = view.SelSet;
}

void TFmResult::CheckNilClick() { TreeUClick(); }

void TFmResult::BbackClick() { hide(); }

void TFmResult::ShowView(const TResultView& view) {
  const auto cells = GridCells(view);
  SGrid->clear();
  SGrid->setColumnCount(static_cast<int>(view.Headings.size()));
  SGrid->setRowCount(static_cast<int>(cells.size()) - 1);
  QStringList headings;
  for (const auto& h : view.Headings) headings << Q(h);
  SGrid->setHorizontalHeaderLabels(headings);
  SGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  for (size_t r = 1; r < cells.size(); ++r)
    for (size_t c = 0; c < cells[r].size(); ++c)
      SGrid->setItem(static_cast<int>(r - 1), static_cast<int>(c), new QTableWidgetItem(Q(cells[r][c])));

  FitColumns();

  // One stacked set per colour: each bar stands in the set of its colour, zero elsewhere.
  Series1->clear();
  std::map<uint32_t, QBarSet*> sets;
  const auto n = static_cast<qsizetype>(view.Bars.size());
  QStringList categories;
  double top = 0;
  for (qsizetype i = 0; i < n; ++i) {
    const TResultBar& bar = view.Bars[static_cast<size_t>(i)];
    QBarSet*& set = sets[bar.Colour];
    if (!set) {
      set = new QBarSet(QString::number(bar.Colour));
      set->setColor(WindowsColour(bar.Colour));
      set->setBorderColor(Qt::black);
      set->setLabelColor(Qt::black);
      if (n > 12) {  // many bars: smaller marks, so that neighbours do not run together
        QFont marks = set->labelFont();
        marks.setPointSize(7);
        set->setLabelFont(marks);
      }
      set->append(QList<qreal>(n, 0.0));
    }
    set->replace(i, bar.Value);
    categories << Q(bar.Label);
    top = std::max(top, bar.Value);
  }
  for (auto& [colour, set] : sets) Series1->append(set);
  // A fresh category axis each time: an emptied one goes on drawing its old labels.
  QValueAxis* axisY = nullptr;
  for (QAbstractAxis* axis : Series1->attachedAxes()) {
    if (auto* values = qobject_cast<QValueAxis*>(axis)) {
      axisY = values;
    } else {
      Series1->detachAxis(axis);
      Chart1->removeAxis(axis);
      delete axis;
    }
  }
  auto* axisX = new QBarCategoryAxis();
  QFont small = axisX->labelsFont();
  small.setPointSize(8);
  axisX->setLabelsFont(small);
  // Labels are never cut short: where they would not stand side by side they turn upright
  // (the chart is tall enough for the longest, "Упражнение" with a two-digit number).
  axisX->setTruncateLabels(false);
  const QFontMetrics metrics(small);
  int widest = 0;
  for (const QString& label : categories) widest = std::max(widest, metrics.horizontalAdvance(label));
  const int room = std::max(ChartView->width(), ChartView->minimumWidth()) - 80;
  axisX->setLabelsAngle(n > 8 || n * (widest + 10) > room ? -90 : 0);
  axisX->append(categories);
  Chart1->addAxis(axisX, Qt::AlignBottom);
  Series1->attachAxis(axisX);
  if (axisY) {
    axisY->setRange(0, top > 0 ? top * 1.15 : 1);
    axisY->applyNiceNumbers();
  }
  Chart1->setTitle(Q(view.Title));

  for (auto* mark : ZeroMarks) delete mark;
  ZeroMarks.clear();
  zeroBars_.clear();
  for (qsizetype i = 0; i < n; ++i)
    if (view.Bars[static_cast<size_t>(i)].Value == 0) {
      auto* mark = new QGraphicsSimpleTextItem("0", Chart1);
      mark->setFont(Series1->barSets().isEmpty() ? mark->font()
                                                 : Series1->barSets().first()->labelFont());
      mark->setZValue(10);
      ZeroMarks.push_back(mark);
      zeroBars_.push_back(static_cast<int>(i));
    }
  PlaceZeroMarks();
}

void TFmResult::PlaceZeroMarks() {
  for (size_t m = 0; m < ZeroMarks.size(); ++m) {
    const QPointF foot = Chart1->mapToPosition(QPointF(zeroBars_[m], 0), Series1);
    const QRectF box = ZeroMarks[m]->boundingRect();
    ZeroMarks[m]->setPos(foot.x() - box.width() / 2, foot.y() - box.height() - 2);
  }
}

// Every column as wide as its heading and cells; the last one takes the room left over, but
// only where there is some: stretched into too little room it would cut its heading short.
void TFmResult::FitColumns() {
  QHeaderView* header = SGrid->horizontalHeader();
  header->setStretchLastSection(false);
  header->resizeSections(QHeaderView::ResizeToContents);
  header->setStretchLastSection(header->length() < SGrid->viewport()->width());
}

bool TFmResult::eventFilter(QObject* watched, QEvent* event) {
  if (SGrid && watched == SGrid->viewport() && event->type() == QEvent::Resize) FitColumns();
  return QWidget::eventFilter(watched, event);
}

QString TFmResult::Cell(int column, int row) const {
  if (row == 0) {
    const QTableWidgetItem* h = SGrid->horizontalHeaderItem(column);
    return h ? h->text() : QString();
  }
  const QTableWidgetItem* item = SGrid->item(row - 1, column);
  return item ? item->text() : QString();
}

int TFmResult::RowCount() const { return SGrid->rowCount() + 1; }
int TFmResult::ColumnCount() const { return SGrid->columnCount(); }

QImage TFmResult::ChartImage() const { return ChartView->grab().toImage(); }

namespace {
std::vector<std::vector<std::string>> GridOf(const TFmResult& frame) {
  std::vector<std::vector<std::string>> cells;
  for (int r = 0; r < frame.RowCount(); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < frame.ColumnCount(); ++c) row.push_back(frame.Cell(c, r).toStdString());
    cells.push_back(std::move(row));
  }
  return cells;
}
}  // namespace

void TFmResult::N5Click() {
  const QTreeWidgetItem* node = TreeU->currentItem();
  const std::string nodeText = node ? node->text(0).toStdString() : std::string();
  QApplication::clipboard()->setText(Q(TableCopyText(CurrentUser.Name, nodeText, GridOf(*this))));
}

void TFmResult::N6Click() {
  const auto chosen = Messages().SaveFileName(sSaveDialog1);
  if (!chosen) return;
  sSaveDialog1.FileName = *chosen;
  WriteFileAtomic(SavedTableFileName(*chosen), TextFileBytes(TableLines(GridOf(*this))));
}

void TFmResult::N1Click() { QApplication::clipboard()->setImage(ChartImage()); }

void TFmResult::sButton1Click() {
  const auto chosen = Messages().SaveFileName(sSaveDialog1);
  if (!chosen) return;
  sSaveDialog1.FileName = *chosen;
  const std::string text = AllUsersResultsText();
  const std::string file = ExportFileName(*chosen);
  sSaveDialog1.FileName = file;
  WriteFileAtomic(file, text);
}

void TFmResult::N2Click() {
  // The editor rewrites stored answers and the sets' answer files: with password protection
  // on, only the administrator opens it.
  if (FmAdmin && FmAdmin->CPasword->isChecked() &&
      !AskAdministratorPassword(window(), FmAdmin->EAPas->text()))
    return;
  if (!FEdit) FEdit = new TFEdit(window());
  FEdit->exec();
}
