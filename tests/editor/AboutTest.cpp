// The set editor's about window: its texts, its place on the screen and its modal showing.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "editor/UAbout.h"
#include "editor/Umain.h"
#include "fixtures/OpenedUrls.h"
#include "platform/core/Messages.h"

TEST(EditorAbout, ShowsTheProgramsTexts) {
  TFAbout about;
  EXPECT_EQ(about.windowTitle(), "About");
  EXPECT_TRUE(about.windowFlags().testFlag(Qt::Tool));
  EXPECT_NE(about.minimumSize(), about.maximumSize());  // a sizable border
  EXPECT_EQ(about.sLabelFX1->text(), "Редактор набора для упражнения");
  EXPECT_EQ(about.sLabel2->text(), "Версия 1.1");
  EXPECT_EQ(about.sLabel3->text(), "О нас:");
  EXPECT_EQ(about.sWebLabel3->text(), "Написать программисту ");
  // The last line is padded with forty spaces from QString(40, ' '), so any change in that padding
  // fails the comparison.
  EXPECT_EQ(about.sLabel1->text(),
            "Программа предназначена для составления файла с набором ответов\n"
            "к картинкам для упражнения на видолик. Является дополнением к\n"
            "программе \"Видолик\" и поставляется совместно с ней.\n"
            " \n" +
                QString(40, ' ') + "Пользуйтесь на здоровье! ");
  for (const QLabel* link : {about.sWebLabel1, about.sWebLabel2, about.sWebLabel4})
    EXPECT_TRUE(link->text().startsWith("https://")) << link->text().toStdString();
  // The programmer's address is the constant kProgrammerMail rather than a label's text; the click
  // test below expects sWebLabel3 to open it.
  EXPECT_TRUE(QString(kProgrammerMail).startsWith("mailto:"));
  EXPECT_FALSE(about.Image1->pixmap().isNull());
}

// The zero-delay timer fires inside the modal loop that triggering N2 starts. It records
// visibility, modality and position, then presses sBitBtn1, so trigger() can return.
TEST(EditorAbout, DescriptionOpensItModallyAndCentredEveryTime) {
  TScopedRecordingSink sink;
  TForm1 form;
  FAbout = new TFAbout(&form);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  for (int round = 0; round < 2; ++round) {
    // Moving the window away before each showing proves it is centred anew every time rather than
    // left where it was.
    FAbout->move(3, 5);
    bool wasModal = false;
    QPoint shownAt;
    QTimer::singleShot(0, [&] {
      wasModal = FAbout->isVisible() && FAbout->isModal();
      shownAt = FAbout->pos();
      FAbout->sBitBtn1->click();
    });
    form.N2->trigger();
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(FAbout->isVisible());
    // Halves are rounded down by integer division, e.g. a 1920x1080 screen at the origin and a
    // 400x300 window give (760, 390).
    EXPECT_EQ(shownAt, QPoint(screen.left() + (screen.width() - FAbout->width()) / 2,
                              screen.top() + (screen.height() - FAbout->height()) / 2));
  }
  EXPECT_TRUE(sink.Shown.empty());
  // form is FAbout's parent and deletes it at the end of scope; clearing the global keeps it from
  // pointing at the deleted window.
  FAbout = nullptr;
}

TEST(EditorAbout, EachLinkOpensItsAddressWithALeftClick) {
  TScopedRecordingSink sink;
  TOpenedUrls urls;
  TFAbout about;
  about.show();
  // urls collects the addresses the program asks to open, so its empty list shows a right click
  // opens nothing.
  QTest::mouseClick(about.sWebLabel2, Qt::RightButton);
  EXPECT_TRUE(urls.Texts().isEmpty());
  for (const QLabel* link :
       {about.sWebLabel1, about.sWebLabel2, about.sWebLabel4, about.sWebLabel3})
    QTest::mouseClick(const_cast<QLabel*>(link), Qt::LeftButton);
  // The order follows the clicks; sWebLabel3 shows a caption rather than an address, so the mail
  // constant stands in its place.
  EXPECT_EQ(urls.Texts(), (QStringList{about.sWebLabel1->text(), about.sWebLabel2->text(),
                                       about.sWebLabel4->text(), QString(kProgrammerMail)}));
  EXPECT_TRUE(sink.Shown.empty());
}
