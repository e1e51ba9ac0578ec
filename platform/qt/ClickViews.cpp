#include "platform/qt/ClickViews.h"

#include <QMouseEvent>

TClickList::TClickList(QWidget* parent) : QListWidget(parent) {
  connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
    // Focus alone makes an entry current without choosing it; only a chosen one counts.
    if (row >= 0 && !pressing_ && item(row)->isSelected()) emit Click();
  });
}

void TClickList::mousePressEvent(QMouseEvent* event) {
  // Only the left button chooses; another one leaves the choice as it is.
  if (event->button() != Qt::LeftButton) return;
  pressing_ = true;
  QListWidget::mousePressEvent(event);
  pressing_ = false;
  if (indexAt(event->position().toPoint()).isValid() && currentRow() >= 0) emit Click();
}

TClickGrid::TClickGrid(QWidget* parent) : QTableWidget(parent) {
  connect(this, &QTableWidget::currentCellChanged, this,
          [this](int row, int, int previousRow, int) {
            if (row >= 0 && row != previousRow && !pressing_ &&
                selectionModel()->isRowSelected(row, QModelIndex()))
              emit Click();
          });
}

void TClickGrid::mousePressEvent(QMouseEvent* event) {
  // Only the left button chooses; another one leaves the choice as it is.
  if (event->button() != Qt::LeftButton) return;
  pressing_ = true;
  QTableWidget::mousePressEvent(event);
  pressing_ = false;
  if (indexAt(event->position().toPoint()).isValid() && currentRow() >= 0) emit Click();
}
