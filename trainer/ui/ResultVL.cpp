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
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/core/Files.h"
#include "platform/core/Messages.h"
#include "platform/qt/Application.h"
#include "platform/qt/Conversions.h"
#include "platform/qt/Regional.h"
#include "trainer/data/VarVL.h"
#include "trainer/logic/ColumnFit.h"
#include "trainer/logic/ResultTables.h"
#include "trainer/ui/AdminVL.h"
#include "trainer/ui/EditVL.h"

TFmResult* FmResult = nullptr;
int32_t SelExercise = 0;
int32_t SelSet = 0;

double AverageAnswerTime(const TSharedState& state, int32_t& first, int32_t exercise,
                         int32_t count) {
  const bool countEmpty = FmResult && FmResult->CheckNil->isChecked();
  return AverageAnswerTime(state, first, exercise, count, countEmpty);
}

namespace {

int Depth(const QTreeWidgetItem* item) {
  int depth = 0;
  for (auto* p = item->parent(); p; p = p->parent()) ++depth;
  return depth;
}

int Number(const QTreeWidgetItem* item) { return item->data(0, Qt::UserRole).toInt(); }
}  // namespace

TFmResult::TFmResult(TSharedState& state, QWidget* parent) : QWidget(parent), State(state) {
  sLabel1 = new QLabel("Результаты тестирования", this);
  QFont big = sLabel1->font();
  big.setPointSize(big.pointSize() + 4);
  big.setBold(true);
  sLabel1->setFont(big);

  // The frame covers the whole main window: it paints its own background.
  setAutoFillBackground(true);

  BuildTree();
  BuildTable();
  BuildChart();
  BuildButtons();

  sSaveDialog1.Title = "Сохранение результатов тестирования пользователей";
  sSaveDialog1.FileName = "Результат";
  // "*" for every file: "*.*" would hide the names without an extension.
  sSaveDialog1.Filters = {"Exsel файлы (*.xls)", "Текстовые файлы (*.txt)", "Все файлы (*)"};
  sSaveDialog1.FilterIndex = 0;

  LayOut();
  ShowView(TResultView{});
}

void TFmResult::BuildTree() {
  TreeU = new QTreeWidget(this);
  TreeU->setHeaderHidden(true);
  TreeU->setColumnCount(1);
  TreeU->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeU->setFixedWidth(190);
  ConnectGuarded(TreeU, &QTreeWidget::itemClicked, this, &TFmResult::TreeUClick);
}

// The table with its menu.
void TFmResult::BuildTable() {
  SGrid = new QTableWidget(this);
  SGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  SGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  SGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The table fits its frame with a vertical scroll bar only: FitColumns shares the width
  // out, and a long text in a cell is cut short with "…".
  SGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  SGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  SGrid->setTextElideMode(Qt::ElideRight);
  SGrid->verticalHeader()->hide();
  SGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  SGrid->horizontalHeader()->setMinimumSectionSize(1);  // " №" is narrower than the default
  // A long heading may break into two lines (not "…"): FitColumns makes the room for them.
  SGrid->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
  SGrid->horizontalHeader()->setTextElideMode(Qt::ElideNone);
  // Headings stay as FitColumns measured them: Qt would draw them bold over a selected row,
  // wider than their columns, broken into lines the header has no height for.
  SGrid->horizontalHeader()->setHighlightSections(false);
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
  ConnectGuarded(N2, &QAction::triggered, this, &TFmResult::N2Click);
  ConnectGuarded(N5, &QAction::triggered, this, &TFmResult::N5Click);
  ConnectGuarded(N6, &QAction::triggered, this, &TFmResult::N6Click);
  connect(SGrid, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu1->exec(SGrid->viewport()->mapToGlobal(at)); });
}

// The bar chart with its value axis and its menu.
void TFmResult::BuildChart() {
  Chart1 = new QChart();
  Chart1->setTitle(kAnswerTimeTitle);
  Chart1->legend()->hide();
  Chart1->setAnimationOptions(QChart::NoAnimation);
  Chart1->setMargins(QMargins(4, 2, 4, 2));
  // The value axis writes its numbers as the table does, with the regional separator.
  Chart1->setLocalizeNumbers(true);
  Chart1->setLocale(NumberLocale());
  Series1 = new QStackedBarSeries();
  Series1->setBarWidth(0.6);
  Chart1->addSeries(Series1);
  auto* axisY = new QValueAxis();
  axisY->setLabelFormat("%.6g");  // a precision, which localised numbers need
  Chart1->addAxis(axisY, Qt::AlignLeft);
  Series1->attachAxis(axisY);
  // The chart reports a new plot area from inside its own layout, where the axis must not be
  // changed: the marks follow at once, the axis once the layout is done.
  connect(Chart1, &QChart::plotAreaChanged, this, [this] {
    if (PlaceBarMarks() > 0 && !raisePending_) {
      raisePending_ = true;
      QTimer::singleShot(0, this, [this] {
        raisePending_ = false;
        RaiseForMarks();
      });
    }
  });
  ChartView = new QChartView(Chart1, this);
  ChartView->setRenderHint(QPainter::Antialiasing);
  ChartView->setMinimumSize(489, 225);
  ChartView->setContextMenuPolicy(Qt::CustomContextMenu);
  PopupMenu2 = new QMenu(this);
  N1 = PopupMenu2->addAction("Копировать диаграмму");
  ConnectGuarded(N1, &QAction::triggered, this, &TFmResult::N1Click);
  connect(ChartView, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { PopupMenu2->exec(ChartView->mapToGlobal(at)); });
}

void TFmResult::BuildButtons() {
  CheckNil = new QCheckBox("Учитывать \"пустые\" ответы", this);
  ConnectGuarded(CheckNil, &QCheckBox::clicked, this, &TFmResult::CheckNilClick);
  Bback = new QPushButton("   Назад  ", this);
  ConnectGuarded(Bback, &QPushButton::clicked, this, &TFmResult::BbackClick);
  sButton1 = new QPushButton("Сохранить результаты всех пользователей", this);
  ConnectGuarded(sButton1, &QPushButton::clicked, this, &TFmResult::sButton1Click);
}

// The tree on the left, the table over the chart on the right, the buttons along the
// bottom: everything fits the main window's client area.
void TFmResult::LayOut() {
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
}

void TFmResult::FillTree() {
  N2->setVisible(FmAdmin && FmAdmin->ChEdit && FmAdmin->ChEdit->isChecked());
  TreeU->clear();
  auto* root = new QTreeWidgetItem(TreeU, QStringList{Q(State.CurrentUser.Name)});
  QTreeWidgetItem* last = root;
  const int32_t blocks = std::min<int32_t>(State.CurrentUser.ExerciseCount,
                                           static_cast<int32_t>(State.ExerciseHeaders.size()));
  for (int32_t k = 1; k <= blocks; ++k) {
    auto* exercise = new QTreeWidgetItem(root, QStringList{Q(" Упражнение " + std::to_string(k))});
    exercise->setData(0, Qt::UserRole, k);
    for (int32_t j = 1; j <= CompleteSets(State, k); ++j) {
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
  const std::string separator = DecimalPoint();
  TResultView view;
  switch (Depth(node)) {
    case 0: view = UserView(State, countEmpty, separator); break;
    case 1: view = ExerciseView(State, Number(node), countEmpty, separator); break;
    default:
      view = SetView(State, Number(node->parent()), Number(node), countEmpty, separator);
      break;
  }
  ShowView(view);
  SelExercise = view.SelExercise;
  SelSet = view.SelSet;
}

void TFmResult::CheckNilClick() { TreeUClick(); }

void TFmResult::BbackClick() { hide(); }

void TFmResult::ShowView(const TResultView& view) {
  ShowTable(view);
  // The old marks go first: the chart reports its changes below while the new bars are not
  // all there yet.
  RemoveBarMarks();
  ShowBars(view.Bars);
  ShowCategories(view.Bars);
  double top = 0;
  for (const TResultBar& bar : view.Bars) top = std::max(top, bar.Value);
  if (QValueAxis* axisY = ValueAxis()) {
    axisY->setRange(0, top > 0 ? top * 1.15 : 1);
    axisY->applyNiceNumbers();
  }
  Chart1->setTitle(Q(view.Title));
  AddBarMarks(view.Bars);
  RaiseForMarks();
}

void TFmResult::ShowTable(const TResultView& view) {
  const auto cells = GridCells(view);
  SGrid->clear();
  SGrid->setColumnCount(static_cast<int>(view.Headings.size()));
  SGrid->setRowCount(static_cast<int>(cells.size()) - 1);
  QStringList headings;
  for (const auto& h : view.Headings) headings << Q(h);
  SGrid->setHorizontalHeaderLabels(headings);
  for (size_t r = 1; r < cells.size(); ++r)
    for (size_t c = 0; c < cells[r].size(); ++c)
      SGrid->setItem(static_cast<int>(r - 1), static_cast<int>(c),
                     new QTableWidgetItem(Q(cells[r][c])));
  FitColumns();
}

void TFmResult::RemoveBarMarks() {
  for (auto* mark : BarMarks) delete mark;
  BarMarks.clear();
  markedValues_.clear();
}

// One stacked set per colour: each bar stands in the set of its colour, zero elsewhere.
void TFmResult::ShowBars(const std::vector<TResultBar>& bars) {
  Series1->clear();
  std::map<uint32_t, QBarSet*> sets;
  const auto n = static_cast<qsizetype>(bars.size());
  for (qsizetype i = 0; i < n; ++i) {
    const TResultBar& bar = bars[static_cast<size_t>(i)];
    QBarSet*& set = sets[bar.Colour];
    if (!set) {
      set = new QBarSet(QString::number(bar.Colour));
      set->setColor(WindowsColour(bar.Colour));
      set->setBorderColor(Qt::black);
      set->append(QList<qreal>(n, 0.0));
    }
    set->replace(i, bar.Value);
  }
  for (auto& [colour, set] : sets) Series1->append(set);
}

// A fresh category axis each time: an emptied one goes on drawing its old labels.
void TFmResult::ShowCategories(const std::vector<TResultBar>& bars) {
  for (QAbstractAxis* axis : Series1->attachedAxes()) {
    if (!qobject_cast<QValueAxis*>(axis)) {
      Series1->detachAxis(axis);
      Chart1->removeAxis(axis);
      delete axis;
    }
  }
  QStringList categories;
  for (const TResultBar& bar : bars) categories << Q(bar.Label);
  const auto n = static_cast<qsizetype>(bars.size());
  auto* axisX = new QBarCategoryAxis();
  const int room = std::max(ChartView->width(), ChartView->minimumWidth()) - 80;
  QFont small = axisX->labelsFont();
  // An upright label needs its line's height beside its bar, or the chart drops it (the
  // first and the last go first, at the plot's edges): the many bars of a full set get a
  // smaller font. The value axis's numbers take up to about 40 pixels of the room.
  const double perBar = n > 0 ? double(room - 40) / double(n) : room;
  for (int points = 8; points >= 6; --points) {
    small.setPointSize(points);
    if (QFontMetrics(small).height() + 2 <= perBar) break;
  }
  axisX->setLabelsFont(small);
  // Labels are never cut short: where they would not stand side by side they turn upright
  // (the chart is tall enough for the longest, "Упражнение" with a two-digit number).
  axisX->setTruncateLabels(false);
  const QFontMetrics metrics(small);
  int widest = 0;
  for (const QString& label : categories)
    widest = std::max(widest, metrics.horizontalAdvance(label));
  axisX->setLabelsAngle(n > 8 || n * (widest + 10) > room ? -90 : 0);
  axisX->append(categories);
  Chart1->addAxis(axisX, Qt::AlignBottom);
  Series1->attachAxis(axisX);
}

QValueAxis* TFmResult::ValueAxis() const {
  for (QAbstractAxis* axis : Series1->attachedAxes())
    if (auto* values = qobject_cast<QValueAxis*>(axis)) return values;
  return nullptr;
}

void TFmResult::AddBarMarks(const std::vector<TResultBar>& bars) {
  for (const TResultBar& bar : bars) {
    auto* mark = new QGraphicsSimpleTextItem(Q(bar.Mark), Chart1);
    if (bars.size() > 12) {  // many bars: smaller marks, so that neighbours do not run together
      QFont small = mark->font();
      small.setPointSize(7);
      mark->setFont(small);
    }
    mark->setZValue(10);
    BarMarks.push_back(mark);
    markedValues_.push_back(bar.Value);
  }
}

// Each mark centred just above the top of its bar: side by side while every mark fits
// over its own bar, else upright (reading upwards). The result is the value axis's maximum
// at which the highest mark stays inside the plot (0 when nothing needs room).
double TFmResult::PlaceBarMarks() {
  if (BarMarks.empty()) return 0;
  const qreal spacing = BarMarks.size() > 1 ? Chart1->mapToPosition(QPointF(1, 0), Series1).x() -
                                                  Chart1->mapToPosition(QPointF(0, 0), Series1).x()
                                            : Chart1->plotArea().width();
  qreal widest = 0, tallest = 0;
  for (const auto* mark : BarMarks) {
    widest = std::max(widest, mark->boundingRect().width());
    tallest = std::max(tallest, mark->boundingRect().height());
  }
  const bool upright = widest + 2 > spacing;
  for (size_t m = 0; m < BarMarks.size(); ++m) {
    const QPointF top =
        Chart1->mapToPosition(QPointF(static_cast<qreal>(m), markedValues_[m]), Series1);
    const QRectF box = BarMarks[m]->boundingRect();
    BarMarks[m]->setRotation(upright ? -90 : 0);
    if (upright)
      BarMarks[m]->setPos(top.x() - box.height() / 2, top.y() - 2);
    else
      BarMarks[m]->setPos(top.x() - box.width() / 2, top.y() - box.height() - 2);
  }
  const qreal highest = *std::max_element(markedValues_.begin(), markedValues_.end());
  const qreal height = Chart1->plotArea().height();
  const qreal room = (upright ? widest : tallest) + 4;
  if (highest <= 0 || height <= room) return 0;
  return highest * height / (height - room);
}

// Places the marks and raises the value axis where the highest one would stand above the
// plot; the raised axis moves the bars, so the marks are placed again.
void TFmResult::RaiseForMarks() {
  QValueAxis* axisY = ValueAxis();
  for (int pass = 0; pass < 3; ++pass) {
    const double needed = PlaceBarMarks();
    if (!axisY || axisY->max() >= needed) break;
    axisY->setRange(0, needed);
    axisY->applyNiceNumbers();
  }
}

namespace {
// Text widths as the views lay text out: in fractions of a pixel, rounded up.
int Width(const QFontMetricsF& font, const QString& text) {
  return static_cast<int>(std::ceil(font.horizontalAdvance(text)));
}

// The narrowest width in which a heading stands on at most two lines, broken at a blank.
int TwoLineWidth(const QFontMetricsF& font, const QString& heading) {
  int narrowest = Width(font, heading);
  for (qsizetype i = 0; i < heading.size(); ++i)
    if (heading[i] == u' ' && !heading.left(i).trimmed().isEmpty())
      narrowest = std::min(narrowest,
                           std::max(Width(font, heading.left(i)), Width(font, heading.mid(i + 1))));
  return narrowest;
}
}  // namespace

// The table fits its frame (FitColumnWidths shares the room out), and a cell cut short shows
// its whole text as its tooltip.
void TFmResult::FitColumns() {
  QHeaderView* header = SGrid->horizontalHeader();
  const int columns = SGrid->columnCount();
  if (columns == 0) return;
  // Beyond its text a heading needs the section's padding and border as the style has them,
  // a cell the item's margins and the grid line.
  QStyleOptionHeader option;
  option.initFrom(header);
  option.orientation = Qt::Horizontal;
  option.rect = QRect(0, 0, 1000, header->height());
  // (And a pixel either side for letters that reach past their advance.)
  const int headingExtra =
      option.rect.width() -
      header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header).width() + 2;
  const int cellExtra =
      2 * (SGrid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, SGrid) + 1) +
      (SGrid->showGrid() ? 1 : 0);
  const QFontMetricsF headingFont(header->font());
  const QFontMetricsF cellFont(SGrid->font());
  std::vector<TColumnNeeds> needs(static_cast<size_t>(columns));
  for (int c = 0; c < columns; ++c) {
    TColumnNeeds& need = needs[static_cast<size_t>(c)];
    const QTableWidgetItem* heading = SGrid->horizontalHeaderItem(c);
    const QString text = heading ? heading->text() : QString();
    need.OneLine = Width(headingFont, text) + headingExtra;
    need.TwoLines = TwoLineWidth(headingFont, text) + headingExtra;
    for (int r = 0; r < SGrid->rowCount(); ++r)
      if (const QTableWidgetItem* item = SGrid->item(r, c))
        need.Cells = std::max(need.Cells, Width(cellFont, item->text()) + cellExtra);
  }

  const TColumnFit fit = FitColumnWidths(needs, SGrid->viewport()->width());
  for (int c = 0; c < columns; ++c) header->resizeSection(c, fit.Widths[static_cast<size_t>(c)]);
  // Two lines of heading where any heading is broken.
  const bool broken = std::find(fit.Broken.begin(), fit.Broken.end(), true) != fit.Broken.end();
  const int height = header->sizeHint().height() +
                     (broken ? static_cast<int>(std::ceil(headingFont.lineSpacing())) + 2 : 0);
  if (header->height() != height) header->setFixedHeight(height);

  for (int c = 0; c < columns; ++c)
    for (int r = 0; r < SGrid->rowCount(); ++r)
      if (QTableWidgetItem* item = SGrid->item(r, c)) {
        const bool cut =
            Width(cellFont, item->text()) + cellExtra > fit.Widths[static_cast<size_t>(c)];
        item->setToolTip(cut ? item->text() : QString());
      }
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
  QApplication::clipboard()->setText(
      Q(TableCopyText(State.CurrentUser.Name, nodeText, GridOf(*this))));
}

void TFmResult::N6Click() {
  // The table always gets ".txt"; the name chosen is proposed the next time.
  sSaveDialog1.SavedAs = SavedTableFileName;
  const auto file = Messages().SaveFileName(sSaveDialog1);
  if (!file) return;
  WriteFileAtomic(*file, TextFileBytes(TableLines(GridOf(*this))));
}

void TFmResult::N1Click() { QApplication::clipboard()->setImage(ChartImage()); }

void TFmResult::sButton1Click() {
  // ".xls" for a name without an extension; the name written is proposed the next time.
  sSaveDialog1.SavedAs = ExportFileName;
  const auto file = Messages().SaveFileName(sSaveDialog1);
  if (!file) return;
  std::vector<std::string> unread;
  const std::string text = AllUsersResultsText(*State.UserFile, DecimalPoint(), &unread);
  sSaveDialog1.FileName = *file;
  WriteFileAtomic(*file, text);
  if (!unread.empty())
    MessageBox(UnreadUsersMessage(unread, *file), "Внимание!", TMsgIcon::Warning, TMsgButtons::Ok);
}

void TFmResult::N2Click() {
  // The editor rewrites stored answers and the sets' answer files: with password protection
  // on, only the administrator opens it.
  if (FmAdmin && FmAdmin->CPasword->isChecked() &&
      !AskAdministratorPassword(window(), FmAdmin->EAPas->text()))
    return;
  if (!FEdit) FEdit = new TFEdit(State, window());
  FEdit->exec();
}
