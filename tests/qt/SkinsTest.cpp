/*
 * Tests TSkinManager, which lists the folders under SkinDirectory that hold a skin.qss and applies
 * the chosen one as the application style sheet. It also applies the colours of a palette.ini to
 * the application palette and drops them again for a skin without one. Every shipped skin must
 * apply, style a sample form and a menu, and raise no style warnings.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QStyle>

#include "fixtures/Looks.h"
#include "fixtures/SampleForm.h"
#include "fixtures/TempFolder.h"
#include "platform/qt/Skins.h"

namespace {

// Style sheet problems reach Qt's message handler only as warnings ("Could not parse
// application stylesheet"); catch those, not the platform plugin's chatter.
QStringList* warnings = nullptr;
// Collects only while warnings points at a list. Debug and info messages and texts without "style"
// are dropped, and none of them are passed on to the previous handler.
void CollectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (warnings && type != QtDebugMsg && type != QtInfoMsg &&
      text.contains(QLatin1String("style"), Qt::CaseInsensitive))
    *warnings << text;
}

}  // namespace

TEST(Skins, ListsFoldersWithASheetAndAppliesTheChosenOne) {
  TTempFolder dir;
  dir.WriteFile("Skins/Zeta/skin.qss", "QPushButton { color: #123456; }");
  dir.WriteFile("Skins/Alpha/skin.qss", "QPushButton { color: #654321; }");
  dir.WriteFile("Skins/Empty/readme.txt", "no sheet here");
  dir.WriteFile("Skins/skin.qss", "");  // a file, not a folder
  TPlainLookAtEnd restore;

  TSkinManager skins;
  EXPECT_TRUE(skins.AvailableSkins().isEmpty());  // no skin folder given yet
  skins.SkinDirectory = QString::fromStdString(dir / "Skins");
  // The list is sorted by name, not by creation order. Empty lacks a sheet and Skins/skin.qss is a
  // file, so neither is listed.
  EXPECT_EQ(skins.AvailableSkins(), (QStringList{"Alpha", "Zeta"}));
  // The name reads BlueIce before any skin has been set.
  EXPECT_EQ(skins.SkinName(), "BlueIce");

  struct Step {
    QString set;
    QString nameAfter;
    QString sheetAfter;
  };
  // A rejected name keeps both the previous name and its sheet. Empty is accepted although it is
  // not listed, and it clears the sheet.
  const Step steps[] = {
      {"Zeta", "Zeta", "QPushButton { color: #123456; }"},
      {"Нет такого", "Zeta", "QPushButton { color: #123456; }"},  // missing folder: no change
      {"", "Zeta", "QPushButton { color: #123456; }"},            // empty name: no change
      {"..", "Zeta", "QPushButton { color: #123456; }"},          // no way out of the folder
      {"../Skins/Alpha", "Zeta", "QPushButton { color: #123456; }"},
      {"Alpha", "Alpha", "QPushButton { color: #654321; }"},
      {"Empty", "Empty", ""},  // a folder without a sheet: the plain look
  };
  for (const auto& s : steps) {
    skins.SetSkinName(s.set);
    EXPECT_EQ(skins.SkinName(), s.nameAfter) << s.set.toStdString();
    EXPECT_EQ(qApp->styleSheet(), s.sheetAfter) << s.set.toStdString();
  }
}

TEST(Skins, ThePaletteOfASkinLeavesWindowsWithTheirOwnPaletteAlone) {
  TTempFolder dir;
  dir.WriteFile("Skins/Warm/skin.qss", "QPushButton { color: #111111; }");
  // The ';' line and the spaces around '=' must be tolerated. The unknown role and the unparseable
  // colour are skipped while the valid lines still apply.
  dir.WriteFile(
      "Skins/Warm/palette.ini",
      "; comment\nWindow = #f3ead9\nText=#3a2a18\nNoSuchRole=#000000\nBase=not a colour\n");
  dir.WriteFile("Skins/Plain/skin.qss", "QPushButton { color: #222222; }");
  TPlainLookAtEnd restore;
  const QPalette standard = QApplication::style()->standardPalette();

  QWidget plain;
  QWidget cream;
  QPalette own = cream.palette();
  own.setColor(QPalette::Window, QColor(255, 251, 240));
  cream.setPalette(own);

  TSkinManager skins;
  skins.SkinDirectory = QString::fromStdString(dir / "Skins");
  plain.show();
  cream.show();
  skins.SetSkinName("Warm");
  // Lets the palette change reach the shown widgets before they are checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor("#f3ead9"));
  // A colour set in palette.ini holds for the inactive group too.
  EXPECT_EQ(QApplication::palette().color(QPalette::Inactive, QPalette::Text), QColor("#3a2a18"));
  // A role whose colour is rejected keeps the style's standard colour.
  EXPECT_EQ(QApplication::palette().color(QPalette::Base), standard.color(QPalette::Base));
  // A widget with no palette of its own follows the skin, while cream keeps the Window colour it
  // set itself.
  EXPECT_EQ(plain.palette().color(QPalette::Window), QColor("#f3ead9"));
  EXPECT_EQ(cream.palette().color(QPalette::Window), QColor(255, 251, 240));

  skins.SetSkinName("Plain");  // no palette.ini: the style's own colours come back
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), standard.color(QPalette::Window));
  EXPECT_EQ(plain.palette().color(QPalette::Window), standard.color(QPalette::Window));
  // Switching skins must not overwrite cream's own Window colour either.
  EXPECT_EQ(cream.palette().color(QPalette::Window), QColor(255, 251, 240));
}

TEST(Skins, ShippedSkinsParseAndStyleTheSampleForm) {
  TSkinManager skins;
  skins.SkinDirectory = ShippedSkins();
  const QStringList names = skins.AvailableSkins();
  // The default BlueIce must be shipped, along with at least two other skins.
  ASSERT_TRUE(names.contains("BlueIce"));
  ASSERT_GE(names.size(), 3);
  TPlainLookAtEnd restore;

  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    QStringList caught;
    warnings = &caught;
    // The handler is installed only around applying and painting one skin, and the previous
    // handler is restored before the checks run.
    QtMessageHandler previous = qInstallMessageHandler(CollectWarnings);
    skins.SetSkinName(name);
    EXPECT_EQ(skins.SkinName(), name);
    EXPECT_FALSE(qApp->styleSheet().isEmpty());
    QWidget* form = SampleForm();
    form->show();
    // Painted here, so that a problem of the sheet shows while the warnings are caught.
    form->grab();
    QMenu menu;
    menu.addAction("Сохранить таблицу в файл");
    menu.addSeparator();
    menu.addAction("Удалить")->setEnabled(false);
    // Polishing and grabbing the menu makes the sheet style its separator and disabled item while
    // warnings are still being caught.
    menu.ensurePolished();
    menu.grab();
    qInstallMessageHandler(previous);
    warnings = nullptr;
    EXPECT_TRUE(caught.isEmpty()) << caught.join("\n").toStdString();
    // SampleForm's widget is deleted each time round, so no form from one skin remains under the
    // next.
    delete form;
  }
}
