#pragma once
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Messages.h"
#include "trainer/data/VarVL.h"

class QLabel;
class QTreeWidget;
class QTableWidget;
class QCheckBox;
class QPushButton;
class QMenu;
class QAction;
class QImage;
class QChart;
class QChartView;
class QStackedBarSeries;
class QValueAxis;
class QGraphicsSimpleTextItem;

struct TResultView;
struct TResultBar;

// The results view: tree, table, chart and exports, over the whole main window.
class TFmResult : public QWidget {
public:
  explicit TFmResult(TSharedState& state, QWidget* parent = nullptr);

  // The program's shared state; the application owns it.
  TSharedState& State;
  void FillTree();

  void TreeUClick();
  void CheckNilClick();
  void BbackClick();
  void N2Click();
  void N5Click();
  void N6Click();
  void N1Click();
  void sButton1Click();

  // The grid as a string grid reads: row 0 the headings, column 0 the row numbers.
  QString Cell(int column, int row) const;
  int RowCount() const;  // the heading row included
  int ColumnCount() const;
  // The chart's pixels as they stand (what "Копировать диаграмму" copies).
  QImage ChartImage() const;

  QLabel* sLabel1 = nullptr;
  QTreeWidget* TreeU = nullptr;
  QTableWidget* SGrid = nullptr;
  QChartView* ChartView = nullptr;
  QChart* Chart1 = nullptr;
  QStackedBarSeries* Series1 = nullptr;
  QCheckBox* CheckNil = nullptr;
  QPushButton* Bback = nullptr;
  QPushButton* sButton1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* N2 = nullptr;
  QAction* N5 = nullptr;
  QAction* N7 = nullptr;
  QAction* N6 = nullptr;
  QMenu* PopupMenu2 = nullptr;
  QAction* N1 = nullptr;
  TFileDialog sSaveDialog1;
  std::string sSaveDialog1DefaultExt = "txt";

  // One mark over each bar, with the text of the bar's row in the table: the series' own
  // labels would write its value as a number (6.5 for "6,50") and leave a bar of 0 bare.
  std::vector<QGraphicsSimpleTextItem*> BarMarks;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildTree();
  void BuildTable();
  void BuildChart();
  void BuildButtons();
  void LayOut();
  void ShowView(const TResultView& view);
  void ShowTable(const TResultView& view);
  void FitColumns();
  void RemoveBarMarks();
  void ShowBars(const std::vector<TResultBar>& bars);
  void ShowCategories(const std::vector<TResultBar>& bars);
  QValueAxis* ValueAxis() const;
  void AddBarMarks(const std::vector<TResultBar>& bars);
  double PlaceBarMarks();
  void RaiseForMarks();
  std::vector<double> markedValues_;
  bool raisePending_ = false;
};

extern TFmResult* FmResult;
// Exercise and set of the results node shown last (0 when none); the answers editor reads
// both and writes SelSet.
extern int32_t SelExercise;
extern int32_t SelSet;

// The average answer time (tenths) of a range of block `exercise` (from 0) of the current
// user's results, counting empty answers as the view's CheckNil says; `first` returns the
// number of correct answers.
double AverageAnswerTime(const TSharedState& state, int32_t& first, int32_t exercise,
                         int32_t count);
