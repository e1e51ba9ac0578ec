/*
 * Checks the Qt message sink: its message boxes, file dialogs and folder chooser, the Russian
 * texts in them, and that windows are at least as wide as their captions. Each sink call blocks in
 * a modal loop until its window closes, so every test first arms WhenModal, whose timer polls for
 * the active modal window, inspects it and closes it so that the call returns. Where the save
 * dialog asks before replacing a file, the inspector arms a second WhenModal before accepting,
 * because accept() itself blocks until the question is answered. QApplication's display name is
 * set in some tests and stays set for the tests that run after them.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QtTest/QTest>

#include "fixtures/LocaleVariables.h"
#include "fixtures/Looks.h"
#include "fixtures/TempFolder.h"
#include "platform/core/Files.h"
#include "platform/qt/MessageWindows.h"

// Texts in the failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

// Runs `inspect` on the modal window as soon as it is up (polling, since exec() blocks).
void WhenModal(std::function<void(QWidget*)> inspect) {
  // The timer has no parent, so it stays alive after this function returns while the caller blocks
  // in exec(); it deletes itself through deleteLater once it has found a window.
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, inspect] {
    QWidget* w = QApplication::activeModalWidget();
    // Until exec() has shown the window there may be no active modal widget, or it may still be
    // hidden, so the timer keeps polling every 20 ms.
    if (!w || !w->isVisible()) return;
    // Stopping comes before inspect because inspect can run a nested modal loop, for instance Qt's
    // replace question opened by accept(); a running timer would fire inside that loop and call
    // inspect again on the question.
    timer->stop();
    timer->deleteLater();
    inspect(w);
  });
  timer->start();
}

QStringList ButtonTexts(QMessageBox* box) {
  QStringList texts;
  for (QAbstractButton* b : box->buttons()) texts << b->text();
  // The list is sorted so that comparisons do not depend on the order the box lays its buttons out
  // in; "OK" sorts before the Cyrillic captions, and "Отмена" before "Повторить".
  texts.sort();
  return texts;
}

// Types a name into a file dialog's name box, as a person would. (selectFile leaves the box
// alone while it has the focus.)
void TypeFileName(QFileDialog* dialog, const QString& name) {
  // The name is looked up by object name in Qt's own, non-native dialog; a failed ASSERT here
  // returns only from this helper, not from the test.
  auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(edit, nullptr);
  edit->setText(name);
}

// Matches the caption exactly, mnemonic marks included, and returns the first match, or nullptr
// when no button has that text.
QAbstractButton* ButtonNamed(QMessageBox* box, const QString& text) {
  for (QAbstractButton* b : box->buttons())
    if (b->text() == text) return b;
  return nullptr;
}

}  // namespace

// The cases with an empty press show what Escape gives for each button set: Ok for Ok alone,
// Cancel for OkCancel, YesNoCancel and RetryCancel, and No for YesNo.
TEST(MessageWindows, BoxShowsCaptionIconRussianButtonsAndReportsTheAnswer) {
  struct Case {
    TMsgButtons buttons;
    TMsgIcon icon;
    QStringList expectedButtons;  // sorted
    QMessageBox::Icon expectedIcon;
    QString press;  // empty: close the window with Escape
    TMsgResult expected;
  };
  const Case cases[] = {
      {TMsgButtons::Ok, TMsgIcon::Warning, {"OK"}, QMessageBox::Warning, "OK", TMsgResult::Ok},
      {TMsgButtons::Ok, TMsgIcon::Error, {"OK"}, QMessageBox::Critical, "", TMsgResult::Ok},
      {TMsgButtons::OkCancel,
       TMsgIcon::Question,
       {"OK", "Отмена"},
       QMessageBox::Question,
       "Отмена",
       TMsgResult::Cancel},
      {TMsgButtons::OkCancel,
       TMsgIcon::None,
       {"OK", "Отмена"},
       QMessageBox::NoIcon,
       "",
       TMsgResult::Cancel},
      {TMsgButtons::YesNo,
       TMsgIcon::Information,
       {"Да", "Нет"},
       QMessageBox::Information,
       "Да",
       TMsgResult::Yes},
      {TMsgButtons::YesNo,
       TMsgIcon::Question,
       {"Да", "Нет"},
       QMessageBox::Question,
       "",
       TMsgResult::No},
      {TMsgButtons::YesNoCancel,
       TMsgIcon::Warning,
       {"Да", "Нет", "Отмена"},
       QMessageBox::Warning,
       "Нет",
       TMsgResult::No},
      {TMsgButtons::YesNoCancel,
       TMsgIcon::Warning,
       {"Да", "Нет", "Отмена"},
       QMessageBox::Warning,
       "",
       TMsgResult::Cancel},
      {TMsgButtons::RetryCancel,
       TMsgIcon::Error,
       {"Отмена", "Повторить"},
       QMessageBox::Critical,
       "Повторить",
       TMsgResult::Retry},
      {TMsgButtons::RetryCancel,
       TMsgIcon::Error,
       {"Отмена", "Повторить"},
       QMessageBox::Critical,
       "",
       TMsgResult::Cancel},
  };
  TQtMessageSink sink;
  for (const auto& c : cases) {
    // For example, the Escape case for YesNo is traced as "Да,Нет press ".
    SCOPED_TRACE(c.expectedButtons.join(",").toStdString() + " press " + c.press.toStdString());
    bool seen = false;
    // The inspector is armed before MessageBox is called, because that call does not return until
    // the box is closed.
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
      // If an expectation failed or the press left the box open, done(0) closes it so that
      // MessageBox returns and the loop goes on.
      if (box->isVisible()) box->done(0);  // never leave the test hanging
    });
    // The "\r" sent here reaches the box as "\n", and the angle brackets are shown as they are,
    // since the box uses plain text.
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
  // The "\r\n" becomes a single "\n", while the tags and the ampersand stay literal.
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
  // FilterIndex counts from zero: 1 selects the second filter, the .txt one, and after the dialog
  // the chosen "Все файлы (*.*)" is written back as 2.
  save.FilterIndex = 1;
  WhenModal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Сохранение результатов");
    EXPECT_EQ(dialog->nameFilters().size(), 3);
    EXPECT_EQ(dialog->selectedNameFilter(), "Текстовые файлы (*.txt)");
    dialog->selectNameFilter("Все файлы (*.*)");
    TypeFileName(dialog, "Итог");
    static_cast<QDialog*>(dialog)->accept();
  });
  const auto saved = sink.SaveFileName(save);
  ASSERT_TRUE(saved.has_value());
  // The result is the folder joined with the typed name as it is: no extension from the chosen
  // filter is added to "Итог".
  EXPECT_EQ(*saved, dir / "Итог");
  EXPECT_EQ(save.FilterIndex, 2);

  TFileDialog open;
  open.Folder = dir.Path();
  open.Filters = {"Текстовый файл (*.txt)"};
  open.FilterIndex = 0;
  // A rejected dialog gives no file name and leaves FilterIndex as it was.
  WhenModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
  EXPECT_FALSE(sink.OpenFileName(open).has_value());
  EXPECT_EQ(open.FilterIndex, 0);
}

// Qt's own texts in its file dialogs: the labels, the buttons, the columns and the captions.
QStringList DialogTexts(QFileDialog* dialog) {
  // Buttons without text are skipped, and each view contributes the horizontal header of every
  // column of its model.
  QStringList texts{dialog->windowTitle()};
  for (QLabel* label : dialog->findChildren<QLabel*>()) texts << label->text();
  for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
    if (!button->text().isEmpty()) texts << button->text().remove('&');  // mnemonics aside
  for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>())
    if (QAbstractItemModel* model = view->model())
      for (int c = 0; c < model->columnCount(); ++c)
        texts << model->headerData(c, Qt::Horizontal).toString();
  return texts;
}

TEST(MessageWindows, QtsOwnDialogTextsAreRussian) {
  TTempFolder dir;
  dir.WriteFile("Итог.txt", "старое");
  TQtMessageSink sink;

  // The save dialog without a title of its own, and its question before it replaces a file.
  TFileDialog save;
  save.Folder = dir.Path();
  QStringList seen;
  QString prompt;
  QStringList promptButtons;
  WhenModal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    seen = DialogTexts(dialog);
    TypeFileName(dialog, "Итог.txt");
    // The question is modal over the dialog: answer it "No" and give up.
    WhenModal([&, dialog](QWidget* q) {
      auto* box = qobject_cast<QMessageBox*>(q);
      if (!box) {
        static_cast<QDialog*>(dialog)->reject();
        return;
      }
      prompt = box->text();
      promptButtons = ButtonTexts(box);
      if (QAbstractButton* no = box->button(QMessageBox::No)) no->click();
      if (box->isVisible()) box->done(0);
      // After "No" the dialog stays open waiting for another name, so it is rejected; SaveFileName
      // then returns nothing and the old file keeps "старое".
      static_cast<QDialog*>(dialog)->reject();
    });
    static_cast<QDialog*>(dialog)->accept();
  });
  EXPECT_FALSE(sink.SaveFileName(save).has_value());
  EXPECT_EQ(ReadWholeFile(dir / "Итог.txt"), "старое");
  EXPECT_EQ(prompt, "Итог.txt уже существует.\nЗаменить его?");
  // The buttons of Qt's question are compared with their mnemonic marks, since ButtonTexts does
  // not remove them.
  EXPECT_EQ(promptButtons, (QStringList{"&Да", "&Нет"}));
  for (const char* english : {"Save As", "Look in:", "File name:", "Files of type:", "Name", "Size",
                              "Type", "Date Modified", "Computer", "Cancel"})
    EXPECT_FALSE(seen.contains(english)) << english << " in " << seen.join("|").toStdString();
  for (const char* russian : {"Сохранить как", "Имя", "Размер", "Тип", "Дата изменения"})
    EXPECT_TRUE(seen.contains(russian)) << russian << " not in " << seen.join("|").toStdString();

  // The folder chooser: a start that names no folder (the set editor's prompt text) is not
  // put into its "Directory:" field.
  QString typed;
  WhenModal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    seen = DialogTexts(dialog);
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>()) typed += edit->text();
    static_cast<QDialog*>(dialog)->reject();
  });
  // The second argument is prompt text rather than a folder, and the chooser must open with every
  // line edit empty.
  EXPECT_FALSE(
      sink.SelectFolder("Выберите папку с картинками", "Укажите путь к папке с картинками набора")
          .has_value());
  EXPECT_EQ(typed, "");
  for (const char* english : {"Look in:", "Directory:", "Files of type:", "Choose", "Cancel"})
    EXPECT_FALSE(seen.contains(english)) << english << " in " << seen.join("|").toStdString();
  EXPECT_TRUE(seen.contains("Выбрать")) << seen.join("|").toStdString();
  EXPECT_TRUE(seen.contains("Отмена")) << seen.join("|").toStdString();

  // A start that is a folder still opens the chooser there.
  QString opened;
  WhenModal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    opened = dialog->directory().absolutePath();
    static_cast<QDialog*>(dialog)->reject();
  });
  EXPECT_FALSE(sink.SelectFolder("Выберите папку с картинками", dir.Path()).has_value());
  // dir.Path() ends with a slash and absolutePath() does not, hence the "/" appended before
  // comparing.
  EXPECT_EQ(opened + "/", QString::fromStdString(dir.Path()));
}

// The cells of the row named `name` in a file dialog's list, once the folder is read.
QStringList ListedRow(QFileDialog* dialog, const QString& name) {
  // This is the detail view of Qt's own dialog; without it the row comes back empty and the
  // expectations below fail.
  auto* view = dialog->findChild<QTreeView*>();
  if (!view) return {};
  QAbstractItemModel* model = view->model();
  QStringList cells;
  (void)QTest::qWaitFor(
      [&] {
        for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
          if (model->index(r, 0, view->rootIndex()).data().toString() != name) continue;
          for (int c = 0; c < model->columnCount(view->rootIndex()); ++c)
            cells << model->index(r, c, view->rootIndex()).data().toString();
          // Only the first row with the given name is read.
          return true;
        }
        return false;
      },
      5000);
  return cells;
}

TEST(MessageWindows, FileListsShowRussianTypesAndRegionalSizesAndDates) {
  TLocaleVariables variables;
  variables.Use(nullptr, nullptr, nullptr, "C.UTF-8");  // no regional settings: Russian ones
  TTempFolder dir;
  // 1536 bytes is 1.5 × 1024, listed as "1,50 KiB" with a decimal comma; the 224-byte file checks
  // the byte count with its Russian plural, "224 байта".
  dir.WriteFile("Итог.txt", std::string(1536, 'x'));
  dir.WriteFile("Набор.txt", std::string(224, 'x'));
  std::filesystem::create_directory(dir / "Набор1");
  const QDateTime stamp(QDate(2026, 12, 14), QTime(9, 5));
  for (const char* name : {"Итог.txt", "Набор1"}) {
    // Access and modification times are both set to the stamp, with zero nanoseconds, so the
    // listed date is exactly "14.12.2026 09:05".
    const timespec times[2] = {{stamp.toSecsSinceEpoch(), 0}, {stamp.toSecsSinceEpoch(), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir / name).c_str(), times, 0), 0);
  }
  TQtMessageSink sink;
  QStringList folder, file, small;
  TFileDialog open;
  open.Folder = dir.Path();
  WhenModal([&](QWidget* w) {
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    folder = ListedRow(dialog, "Набор1");
    file = ListedRow(dialog, "Итог.txt");
    small = ListedRow(dialog, "Набор.txt");
    static_cast<QDialog*>(dialog)->reject();
  });
  EXPECT_FALSE(sink.OpenFileName(open).has_value());
  // Name, size, type, date modified.
  EXPECT_EQ(folder, (QStringList{"Набор1", "", "Папка", "14.12.2026 09:05"}));
  EXPECT_EQ(file, (QStringList{"Итог.txt", "1,50 KiB", "Текстовый документ", "14.12.2026 09:05"}));
  EXPECT_EQ(small.value(1), "224 байта");
}

// A message or question is at least as wide as its caption, under every look: its own text
// may be short, and the window manager cuts a caption that does not fit its title bar
// ("Сохранение результа… вания пользователей"). Qt's own question before a file is replaced
// too, which takes the file dialog's title.
TEST(MessageWindows, MessagesAndQuestionsAreAsWideAsTheirCaptions) {
  TTempFolder dir;
  dir.WriteFile("Результат.xls", "старое");
  const QString title = "Сохранение результатов тестирования пользователей";
  QApplication::setApplicationDisplayName("Тест на видолик");
  TQtMessageSink sink;
  TPlainLookAtEnd plain;
  for (const char* look : kLooks) {
    SCOPED_TRACE(look);
    ASSERT_TRUE(ApplyLook(look));
    QStringList captions;
    // Each window's title is recorded, so the order of windows can be checked, and its width is
    // compared with the width its caption needs.
    auto measure = [&captions](QWidget* w) {
      captions << w->windowTitle();
      EXPECT_GE(w->width(), CaptionTextWidth(w->windowTitle())) << w->windowTitle().toStdString();
    };
    WhenModal([&](QWidget* w) {
      measure(w);
      qobject_cast<QDialog*>(w)->done(0);
    });
    sink.ShowMessage("Готово.");
    WhenModal([&](QWidget* w) {
      measure(w);
      qobject_cast<QDialog*>(w)->done(0);
    });
    sink.MessageBox("Да?", title.toStdString(), TMsgIcon::Question, TMsgButtons::YesNo);
    WhenModal([&](QWidget* w) {
      measure(w);
      qobject_cast<QDialog*>(w)->done(0);
    });
    sink.MessageBox("Ошибка.", "Внимание! Вы наверное ошиблись!", TMsgIcon::Warning,
                    TMsgButtons::Ok);

    TFileDialog save;
    save.Title = title.toStdString();
    save.Folder = dir.Path();
    WhenModal([&](QWidget* w) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      ASSERT_NE(dialog, nullptr);
      TypeFileName(dialog, "Результат.xls");
      WhenModal([&, dialog](QWidget* q) {
        // If the active modal is still the file dialog itself, nothing is measured and the dialog
        // is only rejected.
        if (q != dialog) {
          measure(q);
          qobject_cast<QDialog*>(q)->done(0);
        }
        static_cast<QDialog*>(dialog)->reject();
      });
      static_cast<QDialog*>(dialog)->accept();
    });
    EXPECT_FALSE(sink.SaveFileName(save).has_value());
    // The four captions per look come in call order: the application's display name for
    // ShowMessage, the given title, the warning's caption, then Qt's replace question, which takes
    // the file dialog's title.
    EXPECT_EQ(captions,
              (QStringList{"Тест на видолик", title, "Внимание! Вы наверное ошиблись!", title}));
  }
}

TEST(MessageWindows, StandardButtonsAreRussian) {
  QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                       QDialogButtonBox::No | QDialogButtonBox::Save | QDialogButtonBox::Close);
  const auto text = [&box](QDialogButtonBox::StandardButton which) {
    // Removing the mnemonic marks lets "&Да" compare equal to "Да".
    return box.button(which)->text().remove('&');  // the mnemonic marks aside
  };
  EXPECT_EQ(text(QDialogButtonBox::Cancel), "Отмена");
  EXPECT_EQ(text(QDialogButtonBox::Yes), "Да");
  EXPECT_EQ(text(QDialogButtonBox::No), "Нет");
  EXPECT_EQ(text(QDialogButtonBox::Save), "Сохранить");
  EXPECT_EQ(text(QDialogButtonBox::Close), "Закрыть");
}

TEST(MessageWindows, InstalledSinkIsTheOneInUse) {
  InstallQtMessageSink();
  // The sink returned by Messages() must be the Qt one just installed; SetMessageSink(nullptr)
  // follows so that the Qt sink installed here is not left in place after the test.
  EXPECT_NE(dynamic_cast<TQtMessageSink*>(&Messages()), nullptr);
  SetMessageSink(nullptr);
}
