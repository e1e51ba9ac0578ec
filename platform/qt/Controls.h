#pragma once
// Controls that behave as the windows need where Qt's own differ.
#include <QCheckBox>
#include <QSpinBox>
#include <QTableWidget>

class QComboBox;
class QLineEdit;

// A spin edit into which any run of digits can be typed, also a number outside its range;
// when typing ends (Enter, leaving the box) the number is brought into the range. An emptied
// box then counts as the minimum with EmptyAsMinimum, and shows its last value otherwise.
class TDigitSpinBox : public QSpinBox {
public:
  using QSpinBox::QSpinBox;
  bool EmptyAsMinimum = false;

protected:
  QValidator::State validate(QString& text, int& pos) const override;
  void fixup(QString& text) const override;
};

// Gives the entries of the box's drop-down list the height of a line of text and a margin,
// so that no entry, the first one with its highlight frame included, is cut.
void ShowWholeEntries(QComboBox* box);

// Makes the box a password box that shows "*" for every typed character, whatever mark the
// style or a skin would draw: every password box of the programs shows the same mark.
void MakePasswordBox(QLineEdit* box);

// A check box whose caption breaks into lines, at blanks, where its room is narrower than
// the caption; text() stays the caption as given.
class TWrapCheckBox : public QCheckBox {
public:
  explicit TWrapCheckBox(const QString& text, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  // The caption as shown in a box of that width, its lines joined by "\n".
  QString ShownCaption(int width) const;

protected:
  bool hitButton(const QPoint& pos) const override;
  void paintEvent(QPaintEvent* event) override;

private:
  QSize SizeFor(const QString& caption) const;
};

// A grid whose first column stays in place while the other columns scroll sideways: a second
// view over the same model and selection shows only that column, laid over the grid's left
// edge and scrolled up and down with it; widening either widens both.
class TFixedColumnGrid : public QTableWidget {
public:
  TFixedColumnGrid(int rows, int columns, QWidget* parent = nullptr);
  QTableView* FixedColumn() const { return fixed_; }
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void updateGeometries() override;

private:
  void PlaceFixedColumn();
  QTableView* fixed_ = nullptr;
};
