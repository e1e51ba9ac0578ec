// The about window as shown: it closes by itself, holds for a click, takes clicks only on the
// picture, the background and the credits, and highlights the link labels.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>

#include "fixtures/OpenedUrls.h"
#include "platform/core/Messages.h"
#include "trainer/ui/AboutVL.h"
#include "trainer/ui/AdminVL.h"

namespace {

// The offscreen platform warns at every opacity step; nothing to learn from that here.
QtMessageHandler previousHandler = nullptr;
void QuietOpacity(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (text.contains("does not support setting window")) return;
  if (previousHandler) previousHandler(type, context, text);
}

class AboutWindowTest : public ::testing::Test {
protected:
  AboutWindowTest() {
    previousHandler = qInstallMessageHandler(QuietOpacity);
    admin.Track->setValue(15);  // 1 ms ticks
  }
  ~AboutWindowTest() override { qInstallMessageHandler(previousHandler); }
  // Shows the window modally; returns the milliseconds until it closed by itself, or -1
  // when it was still open after `limitMs` (then it is closed from outside).
  qint64 ShowUntilClosed(int limitMs, std::function<void()> whileOpen = {}) {
    QElapsedTimer clock;
    bool forced = false;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
      forced = true;
      about.done(QDialog::Rejected);
    });
    guard.start(limitMs);
    if (whileOpen) QTimer::singleShot(0, whileOpen);
    clock.start();
    about.exec();
    return forced ? -1 : clock.elapsed();
  }

  TScopedRecordingSink sink;
  TSharedState state;
  TFmAdmin admin{state};
  TAbout about;
};

TEST_F(AboutWindowTest, ShapeAndContent) {
  EXPECT_EQ(about.size(), QSize(545, 380));
  EXPECT_TRUE(about.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(about.windowOpacity(), 0.0);
  // Rounded corners: the very corner pixels are cut away, the middle of the edges is not.
  EXPECT_FALSE(about.mask().contains(QPoint(0, 0)));
  EXPECT_FALSE(about.mask().contains(QPoint(544, 379)));
  EXPECT_TRUE(about.mask().contains(QPoint(272, 0)));
  EXPECT_TRUE(about.mask().contains(QPoint(0, 190)));
  EXPECT_EQ(about.Label1->text(), "Версия: 1.0");
  EXPECT_EQ(about.Label2->text(), "Письмо программисту ");
  EXPECT_EQ(about.Image1->geometry(), QRect(0, 380 - 228, 545, 228));
  EXPECT_EQ(about.Prodaction->text().count('\n'), 3);
  EXPECT_EQ(about.FIO->text().count('\n'), 3);
}

TEST_F(AboutWindowTest, FadesAndClosesByItselfAndAgainWhenShownLater) {
  EXPECT_GE(ShowUntilClosed(20000), 0);
  EXPECT_FALSE(about.isVisible());
  EXPECT_FALSE(about.TimerTransparent->isActive());
  EXPECT_LE(about.Cycle.Opacity(), 3);
  EXPECT_GE(ShowUntilClosed(20000), 0);
}

TEST_F(AboutWindowTest, SplashOffClosesAtTheFirstTick) {
  admin.ChAbout->setChecked(false);
  admin.Track->setValue(0);  // 64 ms
  const qint64 ms = ShowUntilClosed(5000);
  EXPECT_GE(ms, 0);
  EXPECT_LT(ms, 1000);
  EXPECT_EQ(about.Cycle.Counter(), 3);
  EXPECT_EQ(about.windowOpacity(), 0.0);
}

TEST_F(AboutWindowTest, HoldsUntilAClickOnThePictureOrTheCredits) {
  admin.ChClick->setChecked(true);
  // Clicks on the version, the year and a link do not end the hold; one on the credits does.
  int counterBeforeCredits = 0;
  const qint64 ms = ShowUntilClosed(20000, [&] {
    QTimer::singleShot(1500, [&] {
      QTest::mouseClick(about.Label1, Qt::LeftButton);
      QTest::mouseClick(about.sLabelFX1, Qt::LeftButton);
      counterBeforeCredits = about.Cycle.Counter();
      QTest::mouseClick(about.FIO, Qt::LeftButton);
    });
  });
  EXPECT_GE(ms, 1500);
  EXPECT_GE(counterBeforeCredits, 455);
  EXPECT_LE(counterBeforeCredits, 456);
}

TEST_F(AboutWindowTest, LinkLabelsAreHighlightedUnderTheMouse) {
  about.show();
  QTest::mouseMove(about.LInet2, QPoint(5, 5));
  EXPECT_TRUE(about.LInet2->font().bold());
  EXPECT_TRUE(about.LInet2->font().underline());
  // Highlighted (bold, wider) captions still fit their labels and stay inside the window.
  for (QLabel* link : {about.LInet1, about.LInet2, about.Label2, about.Label3}) {
    about.Label2MouseMove(link);
    EXPECT_LE(link->sizeHint().width(), link->width()) << link->text().toStdString();
    EXPECT_LE(link->geometry().right(), about.width() - 1) << link->text().toStdString();
  }
  about.Label2MouseMove(about.Label2);
  about.FormMouseMove();
  for (QLabel* link : {about.LInet1, about.LInet2, about.Label2, about.Label3}) {
    EXPECT_FALSE(link->font().bold());
    EXPECT_TRUE(link->font().italic());
    EXPECT_FALSE(link->font().underline());
  }
  about.hide();
}

// The three link labels show the program's web addresses and open them; the letter label
// opens an e-mail address. None of them names a local file.
TEST_F(AboutWindowTest, LinksOpenWebAddressesAndTheLetterAnEMailAddress) {
  TOpenedUrls urls;
  about.show();
  for (QLabel* link : {about.LInet1, about.LInet2, about.Label3})
    EXPECT_TRUE(link->text().startsWith("https://vidolik.example.org"))
        << link->text().toStdString();
  for (QLabel* link : {about.LInet1, about.LInet2, about.Label3, about.Label2})
    QTest::mouseClick(link, Qt::LeftButton);
  ASSERT_EQ(urls.Texts().size(), 4);
  EXPECT_EQ(urls.Texts().mid(0, 3),
            (QStringList{about.LInet1->text(), about.LInet2->text(), about.Label3->text()}));
  EXPECT_TRUE(urls.Texts()[3].startsWith("mailto:")) << urls.Texts()[3].toStdString();
  EXPECT_TRUE(urls.Texts()[3].contains("@vidolik.example.org")) << urls.Texts()[3].toStdString();
  EXPECT_EQ(about.Label2->text(), "Письмо программисту ");
  EXPECT_TRUE(about.isVisible());  // the window stays and its cycle goes on
  about.hide();
}

}  // namespace
