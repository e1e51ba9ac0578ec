#pragma once
// The editor's about window: what the program is for, its version and where to learn more.
#include <QDialog>
#include <QLabel>

class QFrame;
class QPushButton;

// A label that opens something when clicked: blue, underlined, with a hand cursor.
class TWebLabel : public QLabel {
  Q_OBJECT
public:
  explicit TWebLabel(const QString& text, QWidget* parent = nullptr);

signals:
  void Clicked();

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class TFAbout : public QDialog {
  Q_OBJECT
public:
  explicit TFAbout(QWidget* parent = nullptr);

  void FormShow();
  // Opens the clicked label's caption, a web address.
  void sWebLabel1Click(const TWebLabel* label);
  // Opens the programmer's e-mail address.
  void sWebLabel3Click();

  QFrame* sPanel1 = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* sLabel3 = nullptr;
  TWebLabel* sWebLabel1 = nullptr;
  TWebLabel* sWebLabel2 = nullptr;
  TWebLabel* sWebLabel3 = nullptr;
  TWebLabel* sWebLabel4 = nullptr;
  QLabel* sLabelFX1 = nullptr;
  QLabel* sLabel2 = nullptr;
  QLabel* sLabel1 = nullptr;
  QPushButton* sBitBtn1 = nullptr;

protected:
  void showEvent(QShowEvent* event) override;

private:
  void BuildPanel();
};

// The address behind "Написать программисту ".
inline constexpr const char* kProgrammerMail = "mailto:redaktor@vidolik.example.org";

extern TFAbout* FAbout;
