#pragma once
// The editor's main window: pairs the pictures of a folder into items, types their answer
// words and saves the set's answer file.
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QTableWidget>
#include <QWidget>

#include "editor/SetItems.h"
#include "platform/qt/ClickViews.h"
#include "platform/qt/Skins.h"

class QAction;
class QLabel;
class QLayout;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QSplitter;
class QFrame;
class QToolButton;

// A picture scaled to fit its box, keeping its proportions, centred; reports clicks.
class TPictureBox : public QWidget {
  Q_OBJECT
public:
  explicit TPictureBox(QWidget* parent = nullptr);
  void SetPicture(const QImage& picture);
  const QImage& Picture() const { return picture_; }

signals:
  void Clicked();

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

private:
  QImage picture_;
};

// An edit box with a button that browses for a folder. `Edit`'s textChanged is the change
// of the folder, whether typed, browsed or set by the program.
class TDirectoryEdit : public QWidget {
  Q_OBJECT
public:
  explicit TDirectoryEdit(QWidget* parent = nullptr);
  QString text() const { return Edit->text(); }
  // Typing stops at 255 characters, but a folder set by the program (browsed, or the folder
  // of an opened file) is taken whole: a cut path would name another folder.
  void setText(const QString& text);
  void Browse();

  QLineEdit* Edit = nullptr;
  QToolButton* Button = nullptr;
};

class TForm1 : public QMainWindow {
  Q_OBJECT
public:
  explicit TForm1(QWidget* parent = nullptr);

  // Empties the item rows of the table and the three edit boxes; the items stay.
  void ClearGrid();
  // Redraws the table and the gauge from the items, emptying the three boxes.
  void ShowItems();

  // Handlers. They let errors pass; the connections show them as the application does.
  void FormCreate();
  void sDirectoryEdit1Change();
  void sListBox1Click();
  void Image1Click();
  void Image2Click();
  void sButton1Click();  // Добавить
  void StringGrid1Click();
  void sButton2Click();  // Изменить
  void sButton3Click();  // Удалить
  void sButton4Click();  // Очистить
  void sSpinEdit1Change();
  void N4Click();        // Сохранить набор
  void N3Click();        // Открыть набор
  void N2Click();        // Описание
  void sBitBtn1Click();  // Выход

  // The table as rows numbered with the heading row as row 0 and item k in row k.
  int GridRowCount() const;
  QString GridCell(int col, int row) const;
  int GridRow() const;       // the chosen row, 0 when none
  void SetGridRow(int row);  // chooses a row (runs StringGrid1Click like a key press)

  const TSetItems& Items() const { return items_; }
  // The path of a picture named in an item or in the list: the folder box's folder + name.
  QString PicturePath(const QString& name) const;

  TDirectoryEdit* sDirectoryEdit1 = nullptr;
  TClickList* sListBox1 = nullptr;
  QSpinBox* sSpinEdit1 = nullptr;
  QProgressBar* sGauge1 = nullptr;
  QRadioButton* sRadioButton1 = nullptr;
  QRadioButton* sRadioButton2 = nullptr;
  QLineEdit* sEdit1 = nullptr;
  QLineEdit* sEdit2 = nullptr;
  QLineEdit* sEdit3 = nullptr;
  TClickGrid* StringGrid1 = nullptr;
  QPushButton* sButton1 = nullptr;
  QPushButton* sButton2 = nullptr;
  QPushButton* sButton3 = nullptr;
  QPushButton* sButton4 = nullptr;
  QFrame* sPanel1 = nullptr;
  QFrame* sPanel2 = nullptr;
  QSplitter* sSplitter1 = nullptr;
  TPictureBox* Image1 = nullptr;
  TPictureBox* Image2 = nullptr;
  QPushButton* sBitBtn1 = nullptr;
  QLabel* sLabel1 = nullptr;
  QLabel* sLabel2 = nullptr;
  QLabel* sLabel3 = nullptr;
  QLabel* sLabel4 = nullptr;
  QLabel* sLabel5 = nullptr;
  QLabel* sLabel6 = nullptr;
  QLabel* sLabel7 = nullptr;
  QLabel* sLabel8 = nullptr;
  QLabel* sLabel9 = nullptr;
  QLabel* sLabel10 = nullptr;
  QLabel* sLabel11 = nullptr;
  QMenu* N1 = nullptr;    // &Файл
  QAction* N3 = nullptr;  // Открыть набор
  QAction* N4 = nullptr;  // Сохранить набор
  QAction* N5 = nullptr;  // separator
  QAction* N6 = nullptr;  // Выход
  QAction* N2 = nullptr;  // &Описание
  TSkinManager sSkinManager1;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void BuildMenu();
  void BuildPicturePanel(QWidget* central);
  QWidget* BuildItemSide(QWidget* central);
  QLayout* BuildFolderRow(QWidget* right);
  QLayout* BuildPictureList(QWidget* right);
  QLayout* BuildTargetBox(QWidget* right);
  QLayout* BuildItemBoxes(QWidget* right);
  QLayout* BuildItemButtons(QWidget* right);
  void BuildItemTable(QWidget* right);
  void BuildBottomPanel(QWidget* central);
  void ConnectHandlers();
  TRecord BoxedItem() const;
  void ShowPicture(TPictureBox* box, const QString& name);

  TSetItems items_;
};

// Fills the list with the names of the folder's ".jpg" entries (any letter case; hidden
// entries and folders too), sorted by name ignoring letter case. A missing folder leaves
// the list empty.
void ListPictures(QListWidget* list, const QString& folder);

extern TForm1* Form1;
