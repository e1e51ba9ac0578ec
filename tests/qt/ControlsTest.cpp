// The controls of our own, apart from the windows that use them: a check box whose caption
// breaks into lines.
#include <gtest/gtest.h>

#include <QTest>

#include "platform/qt/Controls.h"

namespace {

// A caption broken into lines is whole and takes clicks on every line of it.
TEST(WrapCheckBox, ABrokenCaptionStandsWholeAndEveryLineOfItTakesClicks) {
  TWrapCheckBox box("Показывать текущую информацию об упражнении");
  const int oneLine = box.sizeHint().width();
  box.resize(oneLine, box.heightForWidth(oneLine));
  EXPECT_EQ(box.ShownCaption(box.width()), box.text());  // room for one line: no break

  const int narrow = oneLine * 2 / 3;
  box.resize(narrow, box.heightForWidth(narrow));
  box.show();
  const QString shown = box.ShownCaption(narrow);
  EXPECT_EQ(shown.count('\n'), 1) << shown.toStdString();
  EXPECT_EQ(QString(shown).replace('\n', ' '), box.text());
  EXPECT_GT(box.height(), box.sizeHint().height());
  EXPECT_LE(box.minimumSizeHint().width(), narrow);

  // A click on the second line, well right of the mark.
  QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(narrow / 2, box.height() - 3));
  EXPECT_TRUE(box.isChecked());
}

}  // namespace
