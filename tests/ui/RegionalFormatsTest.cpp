// Regional formats: the seconds text of the results and the start of an exercise block as
// Users.dat stores it follow the system's regional settings, and are Russian where the
// system gives none.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>

#include <string>

#include "fixtures/LocaleVariables.h"
#include "platform/core/Cp1251.h"
#include "platform/qt/Regional.h"
#include "trainer/logic/ResultTables.h"
#include "trainer/ui/TestVL.h"

namespace {

TEST(RegionalFormats, SecondsTextAndStoredStartFollowTheSystemOrElseAreRussian) {
  struct Case {
    const char* what;
    const char* all;
    const char* numeric;
    const char* time;
    const char* lang;
    const char* seconds;  // 55.6 tenths
    const char* started;  // 14 December 2026, 9:05:03
  };
  const char* const russian = "14.12.2026 09:05:03";
  const Case cases[] = {
      {"the default C.UTF-8", nullptr, nullptr, nullptr, "C.UTF-8", "5,56", russian},
      {"POSIX", nullptr, nullptr, nullptr, "POSIX", "5,56", russian},
      {"nothing set", nullptr, nullptr, nullptr, nullptr, "5,56", russian},
      {"empty LANG", nullptr, nullptr, nullptr, "", "5,56", russian},
      {"Russian", nullptr, nullptr, nullptr, "ru_RU.UTF-8", "5,56", russian},
      {"American", nullptr, nullptr, nullptr, "en_US.UTF-8", "5.56", "12/14/26 9:05:03 AM"},
      {"German", nullptr, nullptr, nullptr, "de_DE.UTF-8", "5,56", "14.12.26 09:05:03"},
      {"LC_ALL=C over LANG", "C", nullptr, nullptr, "en_US.UTF-8", "5,56", russian},
      {"LC_ALL over the rest", "en_US.UTF-8", "C", "C", "C", "5.56", "12/14/26 9:05:03 AM"},
      {"numbers and times apart", nullptr, "en_US.UTF-8", "POSIX", "de_DE.UTF-8", "5.56", russian},
      // Texts that the 20 cp1251 characters of the field cannot hold whole.
      {"Japanese: no cp1251 codes", nullptr, nullptr, nullptr, "ja_JP.UTF-8", "5.56", russian},
      {"Bulgarian: 23 characters", nullptr, nullptr, nullptr, "bg_BG.UTF-8", "5,56", russian},
      // An Arabic decimal separator has no cp1251 code: the exports would show "?".
      {"Egyptian Arabic", nullptr, nullptr, nullptr, "ar_EG.UTF-8", "5,56", russian},
  };
  const QDateTime when(QDate(2026, 12, 14), QTime(9, 5, 3));
  SetDecimalPoint("");  // nothing pinned: the regional separator
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TLocaleVariables variables;
    variables.Use(c.all, c.numeric, c.time, c.lang);
    const std::string separator = DecimalPoint();
    EXPECT_EQ(SecondsText(55.6, separator), c.seconds);
    EXPECT_EQ(SecondsText(12345, separator), std::string("1") + (c.seconds[1]) + "23E03");
    EXPECT_DOUBLE_EQ(SecondsValue(SecondsText(55.6, separator), separator), 5.56);
    const std::string started = StoredDateTimeText(when, 20);
    EXPECT_EQ(started, c.started);
    EXPECT_EQ(Cp1251ToUtf8(Utf8ToCp1251(started)), started);
  }
}

TEST(RegionalFormats, TheRunRecordsTheStartInTheStoredForm) {
  TLocaleVariables variables;
  variables.Use(nullptr, nullptr, nullptr, "C.UTF-8");
  TSharedState state;
  TFTest window{state};
  const QString started = QString::fromStdString(window.Run.Env.Now());
  EXPECT_TRUE(QRegularExpression("^\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$")
                  .match(started)
                  .hasMatch())
      << started.toStdString();
}

}  // namespace
