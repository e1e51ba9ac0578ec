// What a person types is compared with a stored text as the store would hold it: characters
// that cp1251 cannot hold count as "?", and only the field's first characters count. So a
// user created with such a password signs in and is deleted with the same typing, after the
// store has been written and read again, and the administrator's password behaves alike.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fixtures/MainWindow.h"
#include "platform/core/Cp1251.h"
#include "platform/core/Messages.h"
#include "trainer/data/VarVL.h"
#include "trainer/ui/AdminVL.h"
#include "trainer/ui/AnketaVL.h"
#include "trainer/ui/EditVL.h"
#include "trainer/ui/MainVL.h"
#include "trainer/ui/UserMenu.h"

namespace {

class TypedTextTest : public TMainWindowFixture {
protected:
  // Creates a user through the questionnaire, as a person does, then ends the run so that
  // the next start reads the user from Users.dat. Returns the user's list entry.
  QString Create(const QString& name, const QString& password) {
    Start();
    TFAnketa form{state};
    FAnketa = &form;
    TFAnketa::EditMode = false;
    form.show();
    form.EditName->setText(name);
    form.EditPasword->setText(password);
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    FAnketa = nullptr;
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const QString entry = main->ListNames->item(main->ListNames->count() - 1)->text();
    main.reset();
    return entry;
  }
};

struct TTypedCase {
  const char* What;
  const char* Name;      // typed into the questionnaire
  const char* Password;  // typed into the questionnaire
  const char* Typed;     // typed at sign-in and at deletion
  bool Passes;
};

// "пароль-пароль-пароль" is exactly the 20 characters a password field holds.
const TTypedCase kTypedCases[] = {
    {"umlaut, as created", "Jürgen", "Müller", "Müller", true},
    {"umlaut, as the store holds it", "Jürgen", "Müller", "M?ller", true},
    {"umlaut left out", "Jürgen", "Müller", "Muller", false},
    {"letter case still counts", "Jürgen", "Müller", "müller", false},
    {"a sign no code page holds", "Снеговик ☃", "☃ зима", "☃ зима", true},
    {"beyond the field, as created", "Ω", "пароль-пароль-пароль-Ω", "пароль-пароль-пароль-Ω", true},
    {"beyond the field, its first 20", "Ω", "пароль-пароль-пароль-Ω", "пароль-пароль-пароль", true},
    {"beyond the field, one short", "Ω", "пароль-пароль-пароль-Ω", "пароль-пароль-парол", false},
};

TEST_F(TypedTextTest, AUserSignsInAndIsDeletedWithThePasswordTypedAtCreation) {
  for (const TTypedCase& c : kTypedCases) {
    SCOPED_TRACE(c.What);
    const QString entry = Create(QString::fromUtf8(c.Name), QString::fromUtf8(c.Password));
    EXPECT_EQ(entry.toStdString(), Cp1251ToUtf8(Utf8ToCp1251(c.Name)));

    Start();
    ASSERT_GE(Row(entry), 2);
    ASSERT_TRUE(FmAdmin->CPasword->isChecked());
    sink.Clear();
    Choose(entry);
    main->EPasword->setText(QString::fromUtf8(c.Typed));
    QTest::keyClick(main->EPasword, Qt::Key_Return);
    EXPECT_EQ(!FmMenu->isHidden(), c.Passes);
    EXPECT_EQ(MessageShown(kPasswordMessage), !c.Passes);
    FmMenu->hide();

    sink.Clear();
    Choose(entry);
    main->EPasword->setText(QString::fromUtf8(c.Typed));
    sink.Answers.push_back(TMsgResult::Yes);
    QTest::mouseClick(main->BDel, Qt::LeftButton);
    EXPECT_EQ(MessageShown("Вы действительно хотите удалить пользователя " + entry.toStdString()),
              c.Passes);
    EXPECT_EQ(Row(entry) >= 0, !c.Passes);
    EXPECT_EQ(state.UserFile->FindUser(entry.toStdString()), !c.Passes);
    main.reset();
    temp.WriteFile("Users.dat", "");
    sink.Clear();
  }
}

struct TAdminCase {
  const char* What;
  const char* Stored;  // Config.ini's password, as the file holds it (cp1251)
  const char* Typed;
  bool Passes;
};

const TAdminCase kAdminCases[] = {
    {"as typed into the file", "Stra?e", "Straße", true},
    {"as the file holds it", "Stra?e", "Stra?e", true},
    {"another letter", "Stra?e", "Strasse", false},
    {"default password", nullptr, "580", true},
};

TEST_F(TypedTextTest, TheAdministratorsPasswordIsComparedAsTheFileHoldsIt) {
  for (const TAdminCase& c : kAdminCases) {
    SCOPED_TRACE(c.What);
    std::filesystem::remove(temp / "Config.ini");
    if (c.Stored)
      temp.WriteFile("Config.ini",
                     Utf8ToCp1251(std::string("[Меню]\r\nНабор=") + c.Stored + "\r\n"));
    Start();
    sink.Clear();
    Choose("Администратор");
    main->EPasword->setText(QString::fromUtf8(c.Typed));
    QTest::keyClick(main->EPasword, Qt::Key_Return);
    EXPECT_EQ(!FmAdmin->isHidden(), c.Passes);
    EXPECT_EQ(MessageShown(kPasswordMessage), !c.Passes);
    FmAdmin->hide();

    // The answers editor asks for the same password.
    sink.Clear();
    QTimer::singleShot(0, [&c] {
      QWidget* ask = QApplication::activeModalWidget();
      ASSERT_NE(ask, nullptr);
      ask->findChild<QLineEdit*>("Password")->setText(QString::fromUtf8(c.Typed));
      QTest::keyClick(ask, Qt::Key_Return);
    });
    EXPECT_EQ(AskAdministratorPassword(main.get(), FmAdmin->EAPas->text()), c.Passes);
    EXPECT_EQ(MessageShown(kPasswordMessage), !c.Passes);
    main.reset();
  }
}

}  // namespace
