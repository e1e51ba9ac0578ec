// The results frame with its real widgets: the tree, the table and the chart per node, the
// check box, the copies, the saved table and the export with its file names and the state
// it leaves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedBarSeries>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "fixtures/DialogPerson.h"
#include "fixtures/Looks.h"
#include "fixtures/TempFolder.h"
#include "fixtures/UsersFixture.h"
#include "platform/core/Cp1251.h"
#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "platform/qt/Conversions.h"
#include "platform/qt/MessageWindows.h"
#include "platform/qt/Regional.h"
#include "platform/qt/Skins.h"
#include "trainer/data/VarVL.h"
#include "trainer/logic/ResultTables.h"
#include "trainer/ui/AdminVL.h"
#include "trainer/ui/ResultVL.h"

namespace {

struct TBarSeen {
  double Value;
  QColor Colour;
};

class ResultViewTest : public ::testing::Test {
protected:
  TTempFolder folder;
  TUserFile store;
  TScopedRecordingSink sink;
  TSharedState state;
  TFmAdmin admin{state};
  TFmResult frame{state};

  void SetUp() override {
    SetDecimalPoint(",");
    FmResult = &frame;
    store.LoadFromBytes(BuildUsersDat(ResultsSampleUsers()));
    state.UserFile = &store;
    store.ReadUser("Иванов", state.CurrentUser);
    LoadUserResults(state);
    frame.resize(1000, 700);
  }
  void TearDown() override {
    FmResult = nullptr;
    SetDecimalPoint("");
    SelExercise = SelSet = 0;
  }

  QTreeWidgetItem* Node(int exercise, int set = 0) {
    QTreeWidgetItem* item = frame.TreeU->topLevelItem(0);
    if (exercise > 0) item = item->child(exercise - 1);
    if (set > 0) item = item->child(set - 1);
    return item;
  }
  void Click(QTreeWidgetItem* item) {
    frame.TreeU->setCurrentItem(item);
    frame.TreeUClick();
  }
  std::vector<QString> Row(int r) {
    std::vector<QString> cells;
    for (int c = 0; c < frame.ColumnCount(); ++c) cells.push_back(frame.Cell(c, r));
    return cells;
  }
  // Each bar stands in the stacked set of its colour; a zero bar is found in none.
  QBarCategoryAxis* AxisX() {
    for (QAbstractAxis* axis : frame.Series1->attachedAxes())
      if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis)) return categories;
    return nullptr;
  }
  std::vector<TBarSeen> Bars() {
    auto* axis = AxisX();
    std::vector<TBarSeen> bars(static_cast<size_t>(axis->count()), TBarSeen{0, QColor()});
    for (QBarSet* set : frame.Series1->barSets())
      for (int i = 0; i < set->count(); ++i)
        if (set->at(i) != 0) bars[static_cast<size_t>(i)] = {set->at(i), set->color()};
    return bars;
  }
  QStringList Categories() { return AxisX()->categories(); }
  std::string File(const std::string& name) { return folder / name; }
  // What the last change left to do (layouts, resizes of the table's viewport) done.
  static void Settle() { QCoreApplication::processEvents(); }

  // The table as shown fits its frame: nothing lies out of sight sideways, every heading is
  // whole, the columns of numbers, times, dates and verdicts are never cut, and a cell that
  // is cut short carries its whole text as its tooltip.
  void ExpectTableFits() {
    QTableWidget* grid = frame.SGrid;
    QHeaderView* header = grid->horizontalHeader();
    const int room = grid->viewport()->width();
    EXPECT_EQ(header->offset(), 0);
    EXPECT_LE(header->length(), room);
    const int last = grid->columnCount() - 1;
    EXPECT_LE(header->sectionViewportPosition(last) + header->sectionSize(last), room);
    // The room for a cell's text: its width less the item's margins and the grid line.
    const int margins =
        2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 1;
    for (int c = 0; c <= last; ++c) {
      const QString heading = frame.Cell(c, 0);
      QStyleOptionHeader option;
      option.initFrom(header);
      option.orientation = Qt::Horizontal;
      option.text = heading;
      option.rect = QRect(0, 0, header->sectionSize(c), header->height());
      const QRect label = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
      // Whole, on one line or broken into lines at blanks.
      const QRect needed =
          header->fontMetrics().boundingRect(QRect(0, 0, label.width(), 1000),
                                             Qt::AlignCenter | Qt::TextWordWrap, heading);
      EXPECT_LE(needed.width(), label.width()) << "heading " << heading.toStdString();
      EXPECT_LE(needed.height(), label.height()) << "heading " << heading.toStdString();
      const bool text = heading == "Картинка" || heading == "Стимул" || heading == " Ответ";
      for (int r = 0; r < grid->rowCount(); ++r) {
        const QTableWidgetItem* item = grid->item(r, c);
        if (!item || item->text().isEmpty()) continue;
        // As the view lays the text out: in fractions of a pixel.
        const bool whole =
            std::ceil(QFontMetricsF(grid->font()).horizontalAdvance(item->text())) + margins <=
            grid->columnWidth(c);
        if (!text) {
          EXPECT_TRUE(whole) << "column " << c << " row " << r << ": "
                             << item->text().toStdString();
        }
        if (!whole) {
          EXPECT_EQ(item->toolTip(), item->text()) << "column " << c << " row " << r;
        }
      }
    }
  }
};

TEST_F(ResultViewTest, TreeListsBlocksAndCompleteSetsAndShowsTheLastBlock) {
  frame.FillTree();
  ASSERT_EQ(frame.TreeU->topLevelItemCount(), 1);
  QTreeWidgetItem* root = frame.TreeU->topLevelItem(0);
  EXPECT_EQ(root->text(0), "Иванов");
  ASSERT_EQ(root->childCount(), 3);
  EXPECT_EQ(root->child(0)->text(0), " Упражнение 1");
  EXPECT_EQ(root->child(0)->childCount(), 2);  // the broken-off third set is no node
  EXPECT_EQ(root->child(0)->child(1)->text(0), "Набор 2");
  EXPECT_EQ(root->child(1)->childCount(), 1);
  EXPECT_EQ(root->child(2)->childCount(), 0);  // broken off in its first set
  EXPECT_TRUE(root->child(0)->isExpanded());

  // The last block was broken off in its first set: an empty table of 8 rows, no bars.
  EXPECT_EQ(frame.TreeU->currentItem(), root->child(2));
  EXPECT_EQ(SelExercise, 3);
  EXPECT_EQ(SelSet, 1);
  EXPECT_EQ(frame.RowCount(), 9);
  EXPECT_EQ(frame.Cell(1, 0), " Набор");
  for (int r = 1; r <= 8; ++r) EXPECT_EQ(frame.Cell(1, r), "") << r;
  EXPECT_TRUE(Categories().isEmpty());
  EXPECT_EQ(frame.Chart1->title(), "Время затраченное на ответ");
}

TEST_F(ResultViewTest, EachKindOfNodeFillsTableAndChart) {
  frame.FillTree();

  // A real click on the user node.
  QTreeWidgetItem* root = Node(0);
  QTest::mouseClick(frame.TreeU->viewport(), Qt::LeftButton, {},
                    frame.TreeU->visualItemRect(root).center());
  EXPECT_EQ(frame.ColumnCount(), 6);
  EXPECT_EQ(frame.Cell(3, 0), "  Дата и время");
  EXPECT_EQ(Row(1), (std::vector<QString>{"1", "Упражнение 1", "2", "01.12.2026 9:00:00", "311,00",
                                          "3 (из 5)"}));
  EXPECT_EQ(Row(3)[5], "1 (из 1)");
  EXPECT_EQ(Categories(), (QStringList{"Упражнение 1", "Упражнение 2", "Упражнение 3"}));
  EXPECT_DOUBLE_EQ(Bars()[0].Value, 311);
  EXPECT_EQ(Bars()[0].Colour, QColor(0, 128, 128));
  EXPECT_EQ(SelExercise, 1);
  EXPECT_EQ(SelSet, 1);

  Click(Node(1));
  EXPECT_EQ(frame.Cell(4, 0), "Cр. время ответа");
  EXPECT_EQ(Row(2), (std::vector<QString>{"2", "Набор 2", "2", "8,00", "3,80", "1"}));
  EXPECT_EQ(frame.Chart1->title(), "Количество правильных ответов");
  EXPECT_EQ(Bars()[1].Colour, QColor(239, 16, 0));  // 1 correct answer: 4335
  EXPECT_EQ(SelExercise, 1);

  Click(Node(1, 2));
  EXPECT_EQ(frame.ColumnCount(), 7);
  EXPECT_EQ(Row(1),
            (std::vector<QString>{"1", "d1.jpg", "s1.jpg", "4,00", "3,10", "дом", "Верно"}));
  EXPECT_EQ(Categories(), (QStringList{"Ответ 1", "Ответ 2"}));
  EXPECT_EQ(Bars()[0].Colour, QColor(0, 255, 0));
  EXPECT_EQ(Bars()[1].Colour, QColor(255, 0, 0));
  EXPECT_DOUBLE_EQ(Bars()[1].Value, 4.5);
  EXPECT_EQ(frame.Chart1->title(), "Время затраченное на ответ");
  EXPECT_EQ(SelExercise, 1);
  EXPECT_EQ(SelSet, 2);

  // Twelve pictures: a row per answer; then back to 8 rows for a smaller node.
  Click(Node(2, 1));
  EXPECT_EQ(frame.RowCount(), 13);
  EXPECT_EQ(frame.Cell(0, 12), "12");
  Click(Node(1, 1));
  EXPECT_EQ(frame.RowCount(), 9);
  EXPECT_EQ(frame.Cell(1, 3), "");
}

// The frame covers the main window's client area: every kind of node fits it, twelve
// answers and long user node rows included, with nothing pushed out of sight.
TEST_F(ResultViewTest, FitsTheMainWindowOnEveryNode) {
  frame.resize(716, 552);
  frame.show();
  frame.FillTree();
  for (QTreeWidgetItem* node : {Node(0), Node(1), Node(1, 1), Node(2, 1), Node(3)}) {
    Click(node);
    const QSize least = frame.minimumSizeHint();
    EXPECT_LE(least.width(), 716) << node->text(0).toStdString();
    EXPECT_LE(least.height(), 552) << node->text(0).toStdString();
    for (QWidget* w :
         {static_cast<QWidget*>(frame.TreeU), static_cast<QWidget*>(frame.SGrid),
          static_cast<QWidget*>(frame.ChartView), static_cast<QWidget*>(frame.Bback),
          static_cast<QWidget*>(frame.sButton1), static_cast<QWidget*>(frame.CheckNil)})
      EXPECT_TRUE(frame.rect().contains(w->geometry())) << w->metaObject()->className();
  }
  EXPECT_GE(frame.ChartView->width(), 489);
  EXPECT_GE(frame.ChartView->height(), 225);

  // Twenty blocks with two-digit hours: the rows scroll, and the columns still fit.
  std::vector<TFixtureBlock> blocks;
  for (int k = 1; k <= 20; ++k)
    blocks.push_back({MakeHeader(1, "14.12.2026 10:00:00"), {MakeAnswer(1, "x", true, 10)}});
  store.LoadFromBytes(BuildUsersDat({{MakeUser("Гость"), blocks}}));
  store.ReadUser("Гость", state.CurrentUser);
  LoadUserResults(state);
  frame.FillTree();
  for (QTreeWidgetItem* node : {Node(0), Node(1), Node(1, 1)}) {
    SCOPED_TRACE(node->text(0).toStdString());
    Click(node);
    Settle();
    ExpectTableFits();
  }
}

// Blocks for the table at its tightest: a set of thirty pictures with long answers, the same
// with long picture names, an exercise of ten sets, and twelve blocks for the user node.
void LoadLongResults(TSharedState& state, TUserFile& store, const std::string& longAnswer) {
  std::vector<TAnswerRecord> thirty;  // one set of thirty pictures with long answers
  for (int i = 1; i <= 30; ++i) thirty.push_back(MakeAnswer(i, longAnswer, i % 3 == 0, 12345));
  std::vector<TAnswerRecord> named = thirty;  // and with picture names of 30 characters
  for (TAnswerRecord& a : named) {
    a.DoublePicture = "картинка_с_длинным_именем_1.jp";
    a.StimulusPicture = "стимул_с_длинным_именем_номер2";
  }
  std::vector<TAnswerRecord> tenSets;  // ten sets of twelve: an exercise node with ten rows
  for (int i = 0; i < 120; ++i) tenSets.push_back(MakeAnswer(i % 12 + 1, "кот", true, 20));
  std::vector<TFixtureBlock> blocks = {{MakeHeader(30), thirty},
                                       {MakeHeader(30), named},
                                       {MakeHeader(12), tenSets}};
  for (int k = 4; k <= 12; ++k) blocks.push_back({MakeHeader(1), {MakeAnswer(1, "x", true)}});
  store.LoadFromBytes(BuildUsersDat({{MakeUser("Иванов"), blocks}}));
  store.ReadUser("Иванов", state.CurrentUser);
  LoadUserResults(state);
}

const std::string kLongAnswer = "длинный ответ из тридцати букв";  // 30 characters

// The table fits its frame with a vertical scroll bar only, on every kind of node, with
// long answers, long picture names and many rows: no column is out of sight sideways, every
// heading is whole (on two lines where need be), numbers, times, dates and verdicts are never
// cut, and a text cut short (an answer, a picture name) shows whole in its tooltip.
TEST_F(ResultViewTest, TableFitsItsFrameWithAVerticalScrollBarOnly) {
  ASSERT_EQ(QString::fromStdString(kLongAnswer).size(), 30);
  LoadLongResults(state, store, kLongAnswer);
  frame.resize(716, 552);
  frame.show();
  frame.FillTree();
  for (QTreeWidgetItem* node : {Node(0), Node(1), Node(3), Node(1, 1), Node(2, 1)}) {
    SCOPED_TRACE(node->text(0).toStdString());
    Click(node);
    Settle();
    ExpectTableFits();
  }
  // Thirty answers scroll up and down. Beside short picture names a long answer has the
  // room to stand whole; beside long ones it is cut, and whole in its tooltip, as they are.
  Click(Node(1, 1));
  Settle();
  EXPECT_TRUE(frame.SGrid->verticalScrollBar()->isVisible());
  EXPECT_FALSE(frame.SGrid->horizontalScrollBar()->isVisible());
  EXPECT_EQ(frame.Cell(6, 0), "Результат");
  EXPECT_GE(frame.SGrid->columnWidth(5),
            frame.SGrid->fontMetrics().horizontalAdvance(Q(kLongAnswer)));
  EXPECT_EQ(frame.SGrid->item(0, 5)->toolTip(), "");
  Click(Node(2, 1));
  Settle();
  EXPECT_LT(frame.SGrid->columnWidth(5),
            frame.SGrid->fontMetrics().horizontalAdvance(Q(kLongAnswer)));
  EXPECT_EQ(frame.SGrid->item(0, 5)->toolTip().toStdString(), kLongAnswer);
  EXPECT_EQ(frame.SGrid->item(0, 1)->toolTip(), "картинка_с_длинным_именем_1.jp");
  EXPECT_EQ(frame.SGrid->item(0, 6)->toolTip(), "");  // "Неверно" stands whole
}

// The same under every shipped skin: their headings have wider padding, which the frame
// measures before it shares the room out.
TEST_F(ResultViewTest, TableFitsItsFrameUnderEveryLook) {
  LoadLongResults(state, store, kLongAnswer);
  frame.resize(716, 552);
  frame.show();
  frame.FillTree();
  TPlainLookAtEnd plain;
  for (const char* look : kLooks) {
    ASSERT_TRUE(ApplyLook(look));
    for (QTreeWidgetItem* node : {Node(0), Node(1), Node(3), Node(1, 1), Node(2, 1)}) {
      SCOPED_TRACE(std::string(look) + " " + node->text(0).toStdString());
      Click(node);
      Settle();
      ExpectTableFits();
    }
  }
}

// A row selected (by a click, or by the right click that opens the table's menu) leaves the
// headings as they were fitted, under every look: none turns bold and outgrows its place.
TEST_F(ResultViewTest, SelectingARowLeavesTheHeadingsAsFitted) {
  frame.resize(716, 552);
  frame.show();
  frame.FillTree();
  QHeaderView* header = frame.SGrid->horizontalHeader();
  TPlainLookAtEnd plain;
  for (const char* look : kLooks) {
    ASSERT_TRUE(ApplyLook(look));
    for (QTreeWidgetItem* node : {Node(0), Node(1), Node(1, 1)}) {
      SCOPED_TRACE(std::string(look) + " " + node->text(0).toStdString());
      Click(node);
      Settle();
      const QImage fitted = header->grab().toImage();
      const QRect row = frame.SGrid->visualItemRect(frame.SGrid->item(0, 1));
      QTest::mouseClick(frame.SGrid->viewport(), Qt::LeftButton, {}, row.center());
      ASSERT_TRUE(frame.SGrid->selectionModel()->isRowSelected(0, QModelIndex()));
      EXPECT_TRUE(header->grab().toImage() == fitted);
      ExpectTableFits();
    }
  }
}

TEST_F(ResultViewTest, EachBarIsMarkedWithTheTextOfItsRow) {
  frame.FillTree();
  struct Case {
    QTreeWidgetItem* node;
    int column;  // the column the bar's value comes from
  };
  // User node: averages (311,00, 6,50 and 0,70); exercise nodes: correct answers, one with
  // twelve sets of small marks; set nodes: answer times, a skipped one's 0,00 included.
  const Case cases[] = {{Node(0), 4},    {Node(1), 5},    {Node(1, 1), 4},
                        {Node(1, 2), 4}, {Node(2, 1), 4}, {Node(3), 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.node->text(0).toStdString());
    Click(c.node);
    const auto bars = Bars();
    ASSERT_EQ(frame.BarMarks.size(), bars.size());
    for (size_t i = 0; i < bars.size(); ++i) {
      SCOPED_TRACE(i);
      const QGraphicsSimpleTextItem* mark = frame.BarMarks[i];
      EXPECT_EQ(mark->text(), frame.Cell(c.column, static_cast<int>(i) + 1));
      // Over its own bar: centred on it, just above its top.
      const QPointF top = frame.Chart1->mapToScene(
          frame.Chart1->mapToPosition(QPointF(static_cast<qreal>(i), bars[i].Value),
                                      frame.Series1));
      const QRectF box = mark->sceneBoundingRect();
      EXPECT_NEAR(box.center().x(), top.x(), 1.0);
      EXPECT_NEAR(box.bottom(), top.y() - 2, 1.0);
    }
  }
  Click(Node(0));
  EXPECT_EQ(frame.BarMarks[1]->text(), "6,50");  // not 6.5: the table's own text
  EXPECT_EQ(frame.BarMarks[2]->text(), "0,70");
}

TEST_F(ResultViewTest, MarksOfManyBarsStayApartAndInsideThePlot) {
  // Twenty blocks of rising averages up to 15,00: the marks no longer fit side by side.
  std::vector<TFixtureBlock> blocks;
  for (int k = 1; k <= 20; ++k)
    blocks.push_back(
        {MakeHeader(2), {MakeAnswer(1, "x", true, 7 * k + 10), MakeAnswer(2, "x", false, 7 * k)}});
  store.LoadFromBytes(BuildUsersDat({{MakeUser("Гость"), blocks}}));
  store.ReadUser("Гость", state.CurrentUser);
  LoadUserResults(state);
  frame.resize(716, 552);  // the main window's client area
  frame.show();
  frame.FillTree();
  Click(Node(0));
  ASSERT_EQ(frame.BarMarks.size(), 20u);
  // The chart places the marks as it lays itself out.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    const QRectF plot = frame.Chart1->mapRectToScene(frame.Chart1->plotArea());
    for (size_t i = 0; i < frame.BarMarks.size(); ++i) {
      const QRectF box = frame.BarMarks[i]->sceneBoundingRect();
      if (box.top() < plot.top() ||
          (i > 0 && box.intersects(frame.BarMarks[i - 1]->sceneBoundingRect())))
        return false;
    }
    return true;
  }));
  const QRectF plot = frame.Chart1->mapRectToScene(frame.Chart1->plotArea());
  for (size_t i = 0; i < frame.BarMarks.size(); ++i) {
    SCOPED_TRACE(i);
    const QRectF box = frame.BarMarks[i]->sceneBoundingRect();
    EXPECT_EQ(frame.BarMarks[i]->text(), frame.Cell(4, static_cast<int>(i) + 1));
    EXPECT_GE(box.top(), plot.top());
    if (i > 0) {
      EXPECT_FALSE(box.intersects(frame.BarMarks[i - 1]->sceneBoundingRect()));
    }
  }
}

TEST_F(ResultViewTest, EveryBarOfAFullSetKeepsItsLabel) {
  // A set of as many pictures as a set may hold: the labels stand upright and close, and
  // the first and the last must not be dropped for touching the plot's edges.
  for (int pictures : {12, 24, 30}) {
    SCOPED_TRACE(pictures);
    std::vector<TAnswerRecord> answers;
    // Times of "1,23E03" seconds: the value axis's numbers are wide, the plot narrow.
    for (int k = 1; k <= pictures; ++k)
      answers.push_back(MakeAnswer(k, "кот", k % 3 == 0, 12300 + k));
    store.LoadFromBytes(BuildUsersDat({{MakeUser("Гость"), {{MakeHeader(pictures), answers}}}}));
    store.ReadUser("Гость", state.CurrentUser);
    LoadUserResults(state);
    frame.resize(716, 552);  // the main window's client area
    frame.show();
    frame.FillTree();
    Click(Node(1, 1));
    std::set<QString> shown;
    auto allShown = [&] {
      shown.clear();
      for (QGraphicsItem* item : frame.ChartView->scene()->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
          shown.insert(text->toPlainText());
      for (int k = 1; k <= pictures; ++k)
        if (!shown.count(QString("Ответ %1").arg(k))) return false;
      return true;
    };
    // The axis drops the labels that would touch as the chart lays itself out.
    EXPECT_TRUE(QTest::qWaitFor(allShown));
    for (int k = 1; k <= pictures; ++k)
      EXPECT_TRUE(shown.count(QString("Ответ %1").arg(k))) << "Ответ " << k;
  }
}

TEST_F(ResultViewTest, CheckNilCountsSkippedAnswersAtOnce) {
  frame.FillTree();
  Click(Node(1, 1));
  EXPECT_EQ(frame.Cell(4, 2), "0,00");
  EXPECT_DOUBLE_EQ(Bars()[1].Value, 0);
  // A bar of height 0 still shows its value as its mark, over its own place on the axis.
  ASSERT_EQ(frame.BarMarks.size(), 2u);
  EXPECT_EQ(frame.BarMarks[1]->text(), "0,00");
  const QPointF foot = frame.Chart1->mapToPosition(QPointF(1, 0), frame.Series1);
  EXPECT_NEAR(frame.BarMarks[1]->sceneBoundingRect().center().x(),
              frame.Chart1->mapToScene(foot).x(), 1.0);
  QTest::mouseClick(frame.CheckNil, Qt::LeftButton);
  ASSERT_TRUE(frame.CheckNil->isChecked());
  EXPECT_EQ(frame.Cell(4, 2), "9,00");
  EXPECT_DOUBLE_EQ(Bars()[1].Value, 9);
  EXPECT_EQ(frame.BarMarks[1]->text(), "9,00");
  EXPECT_EQ(SelSet, 1);

  int32_t first = 0;
  EXPECT_DOUBLE_EQ(AverageAnswerTime(state, first, 0, 2),
                   55);  // the unit's function follows it too
  EXPECT_EQ(first, 1);
}

TEST_F(ResultViewTest, EditItemFollowsTheAdministratorsSettingAtTheLastFill) {
  admin.ChEdit->setChecked(false);
  frame.FillTree();
  EXPECT_FALSE(frame.N2->isVisible());
  admin.ChEdit->setChecked(true);
  EXPECT_FALSE(frame.N2->isVisible());
  frame.FillTree();
  EXPECT_TRUE(frame.N2->isVisible());
  const auto actions = frame.PopupMenu1->actions();
  ASSERT_EQ(actions.size(), 4);
  EXPECT_EQ(actions[0]->text(), "Редактировать ответы");
  EXPECT_TRUE(actions[2]->isSeparator());
  EXPECT_EQ(actions[3]->text(), "Сохранить таблицу в файл");
}

TEST_F(ResultViewTest, CopiesGoToTheClipboard) {
  frame.FillTree();
  Click(Node(1));
  frame.N5Click();
  EXPECT_EQ(QApplication::clipboard()->text(),
            "Пользователь: Иванов     Упражнение 1\r\n"
            " №\t Набор\tКол-во картинок\tВремя показа картинок\tCр. время ответа\tПравильно\t\r\n"
            "1\tНабор 1\t2\t6,00\t2,00\t1\t\r\n"
            "2\tНабор 2\t2\t8,00\t3,80\t1\t\r\n");

  frame.show();
  frame.N1Click();
  const QImage image = QApplication::clipboard()->image();
  EXPECT_FALSE(image.isNull());
  EXPECT_EQ(image.size() / image.devicePixelRatio(), frame.ChartView->size());
}

TEST_F(ResultViewTest, SavedTableAlwaysGetsTxtAndHasNoUserLine) {
  frame.FillTree();
  Click(Node(1, 1));
  sink.Files = {File("Итог"), File("Итог.txt"), std::nullopt};
  frame.N6Click();
  ASSERT_EQ(sink.Shown.size(), 1u);
  EXPECT_EQ(sink.Shown[0].Kind, "save");
  EXPECT_EQ(sink.Shown[0].Caption, "Сохранение результатов тестирования пользователей");
  EXPECT_EQ(sink.Shown[0].Text, "Результат");
  EXPECT_EQ(frame.sSaveDialog1.Filters,
            (std::vector<std::string>{"Exsel файлы (*.xls)", "Текстовые файлы (*.txt)",
                                      "Все файлы (*)"}));
  EXPECT_EQ(ReadWholeFile(File("Итог.txt")),
            Utf8ToCp1251(" №\tКартинка\tСтимул\tВремя показа\tВремя ответа\t Ответ\tРезультат\t\r\n"
                         "1\td1.jpg\ts1.jpg\t3,00\t2,00\tкот\tВерно\t\r\n"
                         "2\td2.jpg\ts2.jpg\t3,00\t0,00\t\tНеверно\t\r\n"));
  frame.N6Click();
  EXPECT_EQ(sink.Shown[1].Text, File("Итог"));  // the last name returned is proposed
  EXPECT_TRUE(FileExists(File("Итог.txt.txt")));
  frame.N6Click();  // cancelled
  EXPECT_EQ(QDir(QString::fromStdString(folder.Path())).entryList(QDir::Files).size(), 2);
}

TEST_F(ResultViewTest, ExportAddsXlsAndLeavesTheCurrentUserInPlace) {
  frame.FillTree();
  sink.Files = {File("Итог"), File("Итог.txt")};
  frame.sButton1Click();
  const std::string bytes = ReadWholeFile(File("Итог.xls"));
  EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")), Utf8ToCp1251("   Пользователь Анна"));
  EXPECT_NE(bytes.find(Utf8ToCp1251("   Пользователь Иванов\r\n")), std::string::npos);
  EXPECT_EQ(frame.sSaveDialog1.FileName, File("Итог.xls"));
  frame.sButton1Click();
  EXPECT_EQ(sink.Shown[1].Text, File("Итог.xls"));
  EXPECT_EQ(ReadWholeFile(File("Итог.txt")), bytes);

  // Everything after the export works on Иванов again.
  EXPECT_EQ(state.CurrentUser.Name, "Иванов");
  ASSERT_EQ(state.ExerciseHeaders.size(), 3u);
  Click(Node(1, 1));
  EXPECT_EQ(frame.Cell(5, 1), "кот");
  EXPECT_EQ(SelExercise, 1);
}

// With Qt's own dialog, as a person saves: the name typed, Enter, and Да or Нет to the
// question before a file is replaced. The question names the file that is then written,
// suffix included, and Нет leaves the dialog open for another name.
TEST_F(ResultViewTest, SavingOverAFileAsksAboutTheFileThatIsWritten) {
  struct TCase {
    const char* Name;
    bool Export;
    std::vector<const char*> Typed;
    std::vector<bool> Replies;
    std::vector<const char*> Asked;  // the files the questions named
    const char* Written;             // nullptr: nothing written
  };
  // Итог.txt, Итог.xls and Итог.txt.txt are there before each save.
  const TCase cases[] = {
      {"table as Итог, Нет", false, {"Итог"}, {false}, {"Итог.txt"}, nullptr},
      {"table as Итог, Да", false, {"Итог"}, {true}, {"Итог.txt"}, "Итог.txt"},
      {"table as Итог, Нет, then another name",
       false,
       {"Итог", "Новый"},
       {false},
       {"Итог.txt"},
       "Новый.txt"},
      {"table as Итог.txt, Нет", false, {"Итог.txt"}, {false}, {"Итог.txt.txt"}, nullptr},
      {"table as Итог.txt, Да", false, {"Итог.txt"}, {true}, {"Итог.txt.txt"}, "Итог.txt.txt"},
      {"table as Новый.txt: a new file", false, {"Новый.txt"}, {}, {}, "Новый.txt.txt"},
      {"export as Итог, Нет", true, {"Итог"}, {false}, {"Итог.xls"}, nullptr},
      {"export as Итог, Да", true, {"Итог"}, {true}, {"Итог.xls"}, "Итог.xls"},
      {"export as Итог.txt, Да", true, {"Итог.txt"}, {true}, {"Итог.txt"}, "Итог.txt"},
      {"export as Новый: a new file", true, {"Новый"}, {}, {}, "Новый.xls"},
  };
  frame.FillTree();
  Click(Node(1, 1));
  InstallQtMessageSink();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TTempFolder place;
    const std::string old = "старое";
    for (const char* name : {"Итог.txt", "Итог.xls", "Итог.txt.txt"}) place.WriteFile(name, old);
    TDialogPerson person;
    for (const char* typed : c.Typed) person.Names.push_back(Q(place / typed));
    person.Replies.assign(c.Replies.begin(), c.Replies.end());
    if (c.Export)
      frame.sButton1Click();
    else
      frame.N6Click();

    std::vector<std::string> asked, expected;
    for (const auto& question : person.Questions) {
      asked.push_back(question.Text.toStdString());
      EXPECT_EQ(question.Icon, QMessageBox::Warning);
    }
    for (const char* name : c.Asked)
      expected.push_back(std::string(name) + " уже существует.\nЗаменить его?");
    EXPECT_EQ(asked, expected);
    for (const auto& entry : std::filesystem::directory_iterator(place.Path())) {
      const std::string name = entry.path().filename().string();
      const bool written = ReadWholeFile(entry.path().string()) != old;
      EXPECT_EQ(written, c.Written && name == c.Written) << name;
    }
    if (c.Written) {
      EXPECT_TRUE(FileExists(place / c.Written)) << c.Written;
    }
  }
  SetMessageSink(&sink);
}

TEST_F(ResultViewTest, UnwritableExportIsReportedWithTheCurrentUserInPlace) {
  frame.FillTree();
  const std::string target = File("нет такой папки/Итог");
  sink.Files = {target};
  frame.show();
  // Through a real click the default handler shows the error and the program goes on.
  QTest::mouseClick(frame.sButton1, Qt::LeftButton);
  ASSERT_EQ(sink.Shown.size(), 2u);
  EXPECT_EQ(sink.Shown[1].Kind, "message");
  EXPECT_NE(sink.Shown[1].Text.find(target + ".xls"), std::string::npos) << sink.Shown[1].Text;
  EXPECT_EQ(state.CurrentUser.Name, "Иванов");
  EXPECT_EQ(state.ExerciseHeaders.size(), 3u);

  sink.Files = {target};
  EXPECT_THROW(frame.N6Click(), EInOutError);
}

// A save that fails is shown however its signal comes, also when the program itself clicks
// the button or triggers the menu entry: the error never leaves the signal's emission.
TEST_F(ResultViewTest, AFailedSaveReachedThroughItsSignalIsShownThere) {
  frame.FillTree();
  const std::string target = File("нет такой папки/Итог");
  for (QAction* action : {frame.N6, static_cast<QAction*>(nullptr)}) {
    SCOPED_TRACE(action ? "table" : "export");
    sink.Clear();
    sink.Files = {target};
    bool escaped = false;
    try {
      if (action)
        action->trigger();
      else
        frame.sButton1->click();
    } catch (...) {
      escaped = true;
    }
    EXPECT_FALSE(escaped);
    ASSERT_EQ(sink.Shown.size(), 2u);  // the file dialog, then the error
    EXPECT_EQ(sink.Shown[1].Kind, "message");
    EXPECT_NE(sink.Shown[1].Text.find(target), std::string::npos) << sink.Shown[1].Text;
  }
  EXPECT_EQ(state.CurrentUser.Name, "Иванов");
}

TEST_F(ResultViewTest, ExportOfALabStoreCutInsideOneUserWritesTheOthersAndNamesIt) {
  store.LoadFromBytes(CutLabScaleUsersDat(100));
  store.ReadUser("Пользователь 1", state.CurrentUser);
  LoadUserResults(state);
  frame.FillTree();
  frame.show();
  sink.Files = {File("Итог")};
  QTest::mouseClick(frame.sButton1, Qt::LeftButton);

  const std::string text = Cp1251ToUtf8(ReadWholeFile(File("Итог.xls")));
  size_t users = 0;
  for (size_t at = text.find("   Пользователь "); at != std::string::npos;
       at = text.find("   Пользователь ", at + 1))
    ++users;
  EXPECT_EQ(users, 100u);
  // The 99 whole users with all their answers; user 100 marked in place of its results.
  EXPECT_NE(text.find("   Пользователь Пользователь 99\r\nУпражнение №1\t"), std::string::npos);
  const std::string marked =
      "   Пользователь Пользователь 100\r\n"
      "Данные пользователя Пользователь 100 не удалось прочитать: файл с данными пользователей "
      "поврежден!\r\n" +
      std::string(57, '_') + "\r\n\r\n";
  ASSERT_GE(text.size(), marked.size());
  EXPECT_EQ(text.substr(text.size() - marked.size()), marked);
  size_t answers = 0;
  for (size_t at = text.find("\tкошка\t"); at != std::string::npos;
       at = text.find("\tкошка\t", at + 1))
    ++answers;
  EXPECT_EQ(answers, 99u * 30 * 100);

  // Said once, after the file is written, naming the user and the file.
  ASSERT_EQ(sink.Shown.size(), 2u);
  EXPECT_EQ(sink.Shown[1].Kind, "box");
  EXPECT_EQ(sink.Shown[1].Text,
            "Данные пользователя Пользователь 100 не удалось прочитать: файл с данными "
            "пользователей поврежден! Результаты остальных пользователей сохранены в файле " +
                File("Итог.xls") + ".");
  EXPECT_EQ(sink.Shown[1].Caption, "Внимание!");
  EXPECT_EQ(sink.Shown[1].Icon, TMsgIcon::Warning);
  // The view goes on with the user shown before.
  EXPECT_EQ(state.CurrentUser.Name, "Пользователь 1");
  EXPECT_EQ(state.ExerciseHeaders.size(), 30u);
}

}  // namespace
