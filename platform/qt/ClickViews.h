#pragma once
// A list and a table whose Click stands for "an entry was chosen", whether by the mouse or
// by the keyboard, as a click handler of the windows expects it.
#include <QListWidget>
#include <QTableWidget>

// A list whose Click comes once per mouse press on an entry and once per change of the
// chosen entry by the keyboard or the program.
class TClickList : public QListWidget {
  Q_OBJECT
public:
  explicit TClickList(QWidget* parent = nullptr);

signals:
  void Click();

protected:
  void mousePressEvent(QMouseEvent* event) override;

private:
  bool pressing_ = false;
};

// The same for whole rows of a table.
class TClickGrid : public QTableWidget {
  Q_OBJECT
public:
  explicit TClickGrid(QWidget* parent = nullptr);

signals:
  void Click();

protected:
  void mousePressEvent(QMouseEvent* event) override;

private:
  bool pressing_ = false;
};
