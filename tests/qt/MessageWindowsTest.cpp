#include <gtest/gtest.h>

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QtTest/QTest>

#include "fixtures/TempFolder.h"
#include "platform/qt/MessageWindows.h"

namespace {

// Runs `inspect` on the modal window as soon as it is up (polling, since exec() blocks).
void WhenModal(std::function<void(QWidget*)> inspect) {
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, inspect] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || !w->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    inspect(w);
  });
  timer->start();
}

QStringList ButtonTexts(QMessageBox* box) {
  QStringList texts;
  for (QAbstractButton* b : box->buttons()) texts << b->text();
  texts.sort();
  return texts;
}

QAbstractButton* ButtonNamed(QMessageBox* box, const QString& text) {
  for (QAbstractButton* b : box->buttons())
    if (b->text() == text) return b;
  return nullptr;
}

}  // namespace

TEST(MessageWindows, BoxShowsCaptionIconRussianButtonsAndReportsTheAnswer) {
  struct Case {
    TMsgButtons buttons;
    TMsgIcon icon;
    QStringList expectedButtons;  // sorted
    QMessageBox::Icon expectedIcon;
    QString press;                // empty: close the window with Escape
    TMsgResult expected;
  };
  const Case cases[] = {
      {TMsgButtons::Ok, TMsgIcon::Warning, {"OK"}, QMessageBox::Warning, "OK", TMsgResult::Ok},
      {TMsgButtons::Ok, TMsgIcon::Error, {"OK"}, QMessageBox::Critical, "", TMsgResult::Ok},
      {TMsgButtons::OkCancel, TMsgIcon::Question, {"OK", "Отмена"}, QMessageBox::Question,
       "Отмена", TMsgResult::Cancel},
      {TMsgButtons::OkCancel, TMsgIcon::None, {"OK", "Отмена"}, QMessageBox::NoIcon, "",
       TMsgResult::Cancel},
      {TMsgButtons::YesNo, TMsgIcon::Information, {"Да", "Нет"}, QMessageBox::Information, "Да",
       TMsgResult::Yes},
      {TMsgButtons::YesNo, TMsgIcon::Question, {"Да", "Нет"}, QMessageBox::Question, "",
       TMsgResult::No},
      {TMsgButtons::YesNoCancel, TMsgIcon::Warning, {"Да", "Нет", "Отмена"},
       QMessageBox::Warning, "Нет", TMsgResult::No},
      {TMsgButtons::YesNoCancel, TMsgIcon::Warning, {"Да", "Нет", "Отмена"},
       QMessageBox::Warning, "", TMsgResult::Cancel},
      {TMsgButtons::RetryCancel, TMsgIcon::Error, {"Отмена", "Повторить"},
       QMessageBox::Critical, "Повторить", TMsgResult::Retry},
      {TMsgButtons::RetryCancel, TMsgIcon::Error, {"Отмена", "Повторить"},
       QMessageBox::Critical, "", TMsgResult::Cancel},
  };
  TQtMessageSink sink;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expectedButtons.join(",").toStdString() + " press " + c.press.toStdString());
    bool seen = false;
    WhenModal([&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      ASSERT_NE(box, nullptr);
      seen = true;
      EXPECT_EQ(box->windowTitle(), "Удаление");
      EXPECT_EQ(box->text(), "Удалить пользователя\n<Иванов>?");
      EXPECT_EQ(box->textFormat(), Qt::PlainText);
      EXPECT_EQ(box->icon(), c.expectedIcon);
      EXPECT_EQ(ButtonTexts(box), c.expectedButtons);
      if (c.press.isEmpty()) {
        QTest::keyClick(box, Qt::Key_Escape);
      } else {
        QAbstractButton* b = ButtonNamed(box, c.press);
        ASSERT_NE(b, nullptr);
        b->click();
      }
      if (box->isVisible()) box->done(0);  // never leave the test hanging
    });
    EXPECT_EQ(sink.MessageBox("Удалить пользователя\r<Иванов>?", "Удаление", c.icon, c.buttons),
              c.expected);
    EXPECT_TRUE(seen);
  }
}

TEST(MessageWindows, ShowMessageHasTheApplicationTitleAndOnlyOk) {
  QApplication::setApplicationDisplayName("Видолик");
  TQtMessageSink sink;
  bool seen = false;
  WhenModal([&](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    seen = true;
    EXPECT_EQ(box->windowTitle(), "Видолик");
    EXPECT_EQ(box->text(), "Первая строка\n<b>Вася</b> & Co");
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
    EXPECT_EQ(ButtonTexts(box), QStringList{"OK"});
    box->buttons().first()->click();
    if (box->isVisible()) box->done(0);
  });
  sink.ShowMessage("Первая строка\r\n<b>Вася</b> & Co");
  EXPECT_TRUE(seen);
}

TEST(MessageWindows, FileDialogsTakeFiltersAndReportTheChosenOne) {
  TTempFolder dir;
  dir.WriteFile("Набор.txt", "x");
  TQtMessageSink sink;

  TFileDialog save;
  save.Title = "Сохранение результатов";
  save.Folder = dir.Path();
  save.FileName = "Результат";
  save.Filters = {"Exsel файлы (*.xls)", "Текстовые файлы (*.txt)", "Все файлы (*.*)"};
  save.FilterIndex = 1;
  WhenModal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Сохранение результатов");
    EXPECT_EQ(dialog->nameFilters().size(), 3);
    EXPECT_EQ(dialog->selectedNameFilter(), "Текстовые файлы (*.txt)");
    dialog->selectNameFilter("Все файлы (*.*)");
    dialog->selectFile("Итог");
    static_cast<QDialog*>(dialog)->accept();
  });
  const auto saved = sink.SaveFileName(save);
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(*saved, dir / "Итог");
  EXPECT_EQ(save.FilterIndex, 2);

  TFileDialog open;
  open.Folder = dir.Path();
  open.Filters = {"Текстовый файл (*.txt)"};
  open.FilterIndex = 0;
  WhenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  EXPECT_FALSE(sink.OpenFileName(open).has_value());
  EXPECT_EQ(open.FilterIndex, 0);
}

TEST(MessageWindows, InstalledSinkIsTheOneInUse) {
  InstallQtMessageSink();
  EXPECT_NE(dynamic_cast<TQtMessageSink*>(&Messages()), nullptr);
  SetMessageSink(nullptr);
}
