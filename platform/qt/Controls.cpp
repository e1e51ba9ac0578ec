#include "platform/qt/Controls.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include <algorithm>

// ---------------------------------------------------------------- TDigitSpinBox

namespace {
// Nine digits always make an int: the number typed never overflows.
constexpr int kMostDigits = 9;

bool AllDigits(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}
}  // namespace

QValidator::State TDigitSpinBox::validate(QString& text, int&) const {
  if (text.isEmpty()) return QValidator::Intermediate;
  if (text.size() > kMostDigits || !AllDigits(text)) return QValidator::Invalid;
  const int value = text.toInt();
  return value >= minimum() && value <= maximum() ? QValidator::Acceptable
                                                  : QValidator::Intermediate;
}

void TDigitSpinBox::fixup(QString& text) const {
  if (text.isEmpty()) {
    if (EmptyAsMinimum) text = QString::number(minimum());
    return;
  }
  if (text.size() > kMostDigits || !AllDigits(text)) return;
  text = QString::number(std::clamp(text.toInt(), minimum(), maximum()));
}

// ---------------------------------------------------------------- ShowWholeEntries

namespace {
// Entries a line of text high with a margin above and below, for the item's frame.
class TWholeEntryDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), option.fontMetrics.height() + 6));
    return size;
  }
};
}  // namespace

void ShowWholeEntries(QComboBox* box) { box->setItemDelegate(new TWholeEntryDelegate(box)); }

void MakePasswordBox(QLineEdit* box) {
  box->setEchoMode(QLineEdit::Password);
  // Polished first: under an application style sheet (a skin) the box's own sheet is then
  // applied at once, where it would otherwise leave the mark the box was made with.
  box->ensurePolished();
  box->setStyleSheet("QLineEdit { lineedit-password-character: 42; }");
}

// ---------------------------------------------------------------- TWrapCheckBox

TWrapCheckBox::TWrapCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
  // Narrower than its caption where need be, then taller: the height follows the width.
  QSizePolicy policy = sizePolicy();
  policy.setHorizontalPolicy(QSizePolicy::Preferred);
  policy.setVerticalPolicy(QSizePolicy::Minimum);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

QSize TWrapCheckBox::SizeFor(const QString& caption) const {
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text = caption;
  const QSize text = fontMetrics().size(Qt::TextShowMnemonic, caption);
  return style()->sizeFromContents(QStyle::CT_CheckBox, &option, text, this);
}

namespace {
// A line never runs right up to the box's edge, where the frame's border may stand.
constexpr int kCaptionGap = 6;
}  // namespace

QString TWrapCheckBox::ShownCaption(int width) const {
  // The room for text: the width less the mark, the spacing beside it and the gap.
  auto textWidth = [this](const QString& caption) {
    return fontMetrics().size(Qt::TextShowMnemonic, caption).width();
  };
  const int room = width - (SizeFor(text()).width() - textWidth(text())) - kCaptionGap;
  QString shown;
  QString line;
  for (const QString& word : text().split(u' ', Qt::SkipEmptyParts)) {
    const QString longer = line.isEmpty() ? word : line + u' ' + word;
    if (!line.isEmpty() && textWidth(longer) > room) {
      shown += line + u'\n';
      line = word;
    } else {
      line = longer;
    }
  }
  return shown + line;
}

QSize TWrapCheckBox::sizeHint() const { return SizeFor(text()) + QSize(kCaptionGap, 0); }

QSize TWrapCheckBox::minimumSizeHint() const {
  const QFontMetrics metrics = fontMetrics();
  QString widest;
  for (const QString& word : text().split(u' ', Qt::SkipEmptyParts))
    if (metrics.horizontalAdvance(word) > metrics.horizontalAdvance(widest)) widest = word;
  return SizeFor(widest) + QSize(kCaptionGap, 0);
}

int TWrapCheckBox::heightForWidth(int width) const { return SizeFor(ShownCaption(width)).height(); }

bool TWrapCheckBox::hitButton(const QPoint& pos) const {
  // The style's click area is that of one line: every line of the caption takes clicks.
  return rect().contains(pos);
}

void TWrapCheckBox::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text = ShownCaption(width());
  painter.drawControl(QStyle::CE_CheckBox, option);
}

// ---------------------------------------------------------------- TFixedColumnGrid

TFixedColumnGrid::TFixedColumnGrid(int rows, int columns, QWidget* parent)
    : QTableWidget(rows, columns, parent) {
  // By the pixel: a column scrolled partly under the fixed one can be brought out whole.
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

  fixed_ = new QTableView(this);
  fixed_->setObjectName("FixedColumn");
  fixed_->setModel(model());
  fixed_->setSelectionModel(selectionModel());
  fixed_->setFocusPolicy(Qt::NoFocus);
  fixed_->setFrameShape(QFrame::NoFrame);
  fixed_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fixed_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fixed_->verticalHeader()->hide();
  for (int c = 1; c < columns; ++c) fixed_->setColumnHidden(c, true);
  viewport()->stackUnder(fixed_);

  // Widening the column on either header widens it on both.
  connect(horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int section, int, int size) {
            if (section != 0) return;
            if (fixed_->columnWidth(0) != size) fixed_->setColumnWidth(0, size);
            PlaceFixedColumn();
          });
  connect(fixed_->horizontalHeader(), &QHeaderView::sectionResized, this,
          [this](int section, int, int size) {
            if (section == 0 && columnWidth(0) != size) setColumnWidth(0, size);
          });
  connect(verticalHeader(), &QHeaderView::sectionResized, this,
          [this](int row, int, int size) { fixed_->setRowHeight(row, size); });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, fixed_->verticalScrollBar(),
          &QScrollBar::setValue);
  connect(fixed_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
          &QScrollBar::setValue);
  fixed_->setColumnWidth(0, columnWidth(0));
  PlaceFixedColumn();
}

void TFixedColumnGrid::PlaceFixedColumn() {
  if (!fixed_) return;
  // Settings given to the grid after it was made hold for the fixed column too.
  if (fixed_->selectionBehavior() != selectionBehavior())
    fixed_->setSelectionBehavior(selectionBehavior());
  if (fixed_->selectionMode() != selectionMode()) fixed_->setSelectionMode(selectionMode());
  if (fixed_->editTriggers() != editTriggers()) fixed_->setEditTriggers(editTriggers());
  QHeaderView* rows = fixed_->verticalHeader();
  if (rows->defaultSectionSize() != verticalHeader()->defaultSectionSize())
    rows->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
  QHeaderView* heading = fixed_->horizontalHeader();
  if (heading->defaultAlignment() != horizontalHeader()->defaultAlignment())
    heading->setDefaultAlignment(horizontalHeader()->defaultAlignment());
  if (heading->height() != horizontalHeader()->height())
    heading->setFixedHeight(horizontalHeader()->height());
  const int left = frameWidth() + (verticalHeader()->isVisible() ? verticalHeader()->width() : 0);
  fixed_->setGeometry(left, frameWidth(), columnWidth(0),
                      viewport()->height() + horizontalHeader()->height());
  fixed_->verticalScrollBar()->setValue(verticalScrollBar()->value());
}

void TFixedColumnGrid::resizeEvent(QResizeEvent* event) {
  QTableWidget::resizeEvent(event);
  PlaceFixedColumn();
}

void TFixedColumnGrid::updateGeometries() {
  QTableWidget::updateGeometries();
  PlaceFixedColumn();
}

void TFixedColumnGrid::scrollTo(const QModelIndex& index, ScrollHint hint) {
  // The first column is always in sight: for it only the rows scroll.
  const int sideways = horizontalScrollBar()->value();
  QTableWidget::scrollTo(index, hint);
  if (index.column() == 0) {
    horizontalScrollBar()->setValue(sideways);
    return;
  }
  // A cell brought to the left edge would lie under the fixed column: bring it out.
  const int hidden = columnWidth(0) - columnViewportPosition(index.column());
  if (hidden > 0) horizontalScrollBar()->setValue(horizontalScrollBar()->value() - hidden);
}
