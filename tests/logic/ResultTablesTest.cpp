// The results view's logic: seconds text, bar colours, the tables and bars of each node,
// the copies and the export of all users.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/UsersFixture.h"
#include "platform/core/Cp1251.h"
#include "trainer/data/VarVL.h"
#include "trainer/logic/ResultTables.h"

namespace {

using TRows = std::vector<std::vector<std::string>>;

// Loads a user's blocks into the shared results as LoadUserResults leaves them.
void LoadBlocks(TSharedState& state, const std::string& name,
                const std::vector<TFixtureBlock>& blocks) {
  // Sets ExerciseCount to the number of blocks and rewrites each header's AnswerCount to its
  // block's real answer count, so each header agrees with its answers.
  state.CurrentUser = MakeUser(name);
  state.CurrentUser.ExerciseCount = static_cast<int32_t>(blocks.size());
  state.ExerciseHeaders.clear();
  state.ExerciseAnswers.clear();
  for (const auto& b : blocks) {
    TExerciseHeader h = b.Header;
    h.AnswerCount = static_cast<int32_t>(b.Answers.size());
    state.ExerciseHeaders.push_back(h);
    state.ExerciseAnswers.push_back(b.Answers);
  }
}

// Block 1: sets of two, the third set broken off after one answer; one skipped answer.
// Block 2: sets of three, broken off in its first set.
std::vector<TFixtureBlock> TwoBlocks() {
  // The fourth MakeAnswer argument is the answer time and the fifth the show time, both in tenths:
  // 20 and 30 export as 2,00 and 3,00. At two pictures a set, block 1's five answers split into
  // кот with the skipped answer, then дом and лес, then нос alone.
  return {{MakeHeader(2, "01.12.2026 9:00:00"),
           {MakeAnswer(1, "кот", true, 20, 30), MakeAnswer(2, "", false, 90, 30),
            MakeAnswer(1, "дом", true, 31, 40), MakeAnswer(2, "лес", false, 45, 40),
            MakeAnswer(1, "нос", true, 12345, 50)}},
          {MakeHeader(3, "02.12.2026 9:00:00"), {MakeAnswer(1, "сад", true, 7, 10)}}};
}

class ResultTablesTest : public ::testing::Test {
protected:
  TSharedState state;
};

// The value is in tenths, shown as seconds to three significant digits: 265 tenths is 26.5 s,
// shown 26,50; 12345 tenths is 1234.5 s, more than three digits before the separator, so 1,23E03.
// A carry picks the form by the rounded figure: 9995 tenths is 999.5 s, rounds to 1000 and shows
// 1E03.
TEST(SecondsTextTest, RoundsToThreeDigitsAndTwoDecimals) {
  struct {
    double tenths;
    const char* sep;
    const char* text;
  } cases[] = {
      {7, ",", "0,70"},          {265, ",", "26,50"},    {1234, ",", "123,00"},
      {12345, ",", "1,23E03"},   {10000, ",", "1E03"},   {0, ",", "0,00"},
      {265, ".", "26.50"},       {12.35, ",", "1,24"},    // a half goes up
      {1235.5, ",", "124,00"},   {99.95, ",", "10,00"},   // rounding into the next decade
      {999.5, ",", "100,00"},    {9995, ",", "1E03"},     // ... and into the exponent form
      {12350, ",", "1,24E03"},   {12005, ",", "1,2E03"},  // trailing zeros dropped
      {1234567, ",", "1,23E05"}, {1.0 / 3, ",", "0,03"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SecondsText(c.tenths, c.sep), c.text) << c.tenths << " " << c.sep;
}

TEST(SecondsTextTest, ReadsBackAsTheRoundedFigure) {
  EXPECT_EQ(SecondsText(12345, ","), "1,23E03");
  // The exponent form reads back as 1230 seconds, the figure written and not the stored 1234.5;
  // text that is no number reads as 0.
  EXPECT_DOUBLE_EQ(SecondsValue(SecondsText(12345, ","), ","), 1230);
  EXPECT_DOUBLE_EQ(SecondsValue("26,50", ","), 26.5);
  EXPECT_DOUBLE_EQ(SecondsValue("0,00", ","), 0);
  EXPECT_DOUBLE_EQ(SecondsValue("1E03", ","), 1000);
  EXPECT_DOUBLE_EQ(SecondsValue("кот", ","), 0);
}

TEST(BarColourTest, CorrectAnswersMoveRedToGreenThenOverflowIntoBlue) {
  const std::pair<int, uint32_t> cases[] = {{0, 255},    {1, 4335},   {7, 28815},   {8, 53408},
                                            {10, 61600}, {11, 65696}, {20, 102560}, {30, 143520}};
  for (auto [c, colour] : cases) EXPECT_EQ(SetBarColour(c), colour) << c;
}

TEST_F(ResultTablesTest, UserNodeCountsEveryRecordOfABlock) {
  LoadBlocks(state, "Иванов", TwoBlocks());
  // One row per block: number, name, complete sets, start time, average answer time and correct
  // answers out of all. Block 1 has 2 complete sets from 5 answers at 2 a set; block 2, one answer
  // at 3 a set, has none.
  TResultView v = UserView(state, false, ",");
  EXPECT_EQ(v.Headings,
            (std::vector<std::string>{" №", " Упражнение", "Кол-во наборов", "  Дата и время",
                                      "Ср. время на ответ", " Правильно"}));
  // Block 1 without the skipped answer: (20 + 31 + 45 + 12345) / 4 tenths.
  EXPECT_EQ(v.Rows, (TRows{{"1", "Упражнение 1", "2", "01.12.2026 9:00:00", "311,00", "3 (из 5)"},
                           {"2", "Упражнение 2", "0", "02.12.2026 9:00:00", "0,70", "1 (из 1)"}}));
  ASSERT_EQ(v.Bars.size(), 2u);
  // The bar holds the figure as rounded for the row: 12441 / 4 = 3110.25 tenths, 311.025 s, shown
  // and charted as 311.
  EXPECT_DOUBLE_EQ(v.Bars[0].Value, 311);
  EXPECT_EQ(v.Bars[0].Label, "Упражнение 1");
  EXPECT_EQ(v.Bars[1].Colour, 8421376u);
  EXPECT_EQ(v.Title, "Время затраченное на ответ");
  EXPECT_EQ(v.SelExercise, 1);
  EXPECT_EQ(v.SelSet, 1);

  // Counting the skipped answer too; the correct answers stay.
  EXPECT_EQ(UserView(state, true, ",").Rows[0][4], "251,00");
  EXPECT_EQ(UserView(state, true, ",").Rows[0][5], "3 (из 5)");
}

TEST_F(ResultTablesTest, ExerciseNodeListsCompleteSetsOnly) {
  LoadBlocks(state, "Иванов", TwoBlocks());
  // Only complete sets get a row: set 3 holds one answer and is left out. The fourth column sums
  // the show times (30 + 30 = 60 tenths, 6,00; 40 + 40, 8,00); the fifth averages answer times,
  // 2,00 without the skipped answer and (20 + 90) / 2 = 55 tenths, 5,50, with it.
  TResultView v = ExerciseView(state, 1, false, ",");
  EXPECT_EQ(v.Headings[4], "Cр. время ответа");
  EXPECT_EQ(v.Headings[4].substr(0, 1), "C");  // Latin
  EXPECT_EQ(v.Headings[1], " Набор");
  EXPECT_EQ(v.Rows, (TRows{{"1", "Набор 1", "2", "6,00", "2,00", "1"},
                           {"2", "Набор 2", "2", "8,00", "3,80", "1"}}));
  EXPECT_EQ(ExerciseView(state, 1, true, ",").Rows[0][4], "5,50");
  ASSERT_EQ(v.Bars.size(), 2u);
  // Here the bars chart correct answers, coloured as SetBarColour gives for that count.
  EXPECT_DOUBLE_EQ(v.Bars[1].Value, 1);
  EXPECT_EQ(v.Bars[1].Colour, 4335u);
  EXPECT_EQ(v.Title, "Количество правильных ответов");
  EXPECT_EQ(v.SelExercise, 1);
  EXPECT_EQ(v.SelSet, 1);

  // Block 2 has no complete set: no rows or bars, the title falls back to the answer-time one, and
  // the grid still holds its heading row and eight blank rows.
  TResultView broken = ExerciseView(state, 2, false, ",");
  EXPECT_TRUE(broken.Rows.empty());
  EXPECT_TRUE(broken.Bars.empty());
  EXPECT_EQ(broken.Title, "Время затраченное на ответ");
  EXPECT_EQ(broken.SelExercise, 2);
  EXPECT_EQ(GridCells(broken).size(), 9u);  // headings and 8 blank rows
}

TEST_F(ResultTablesTest, SetNodeShowsEachAnswerAndSkippedOnesAsZero) {
  LoadBlocks(state, "Иванов", TwoBlocks());
  // One row per answer, picture names built from the item number; with skipped answers not
  // counted, the skipped one shows 0,00 and charts 0.
  TResultView off = SetView(state, 1, 1, false, ",");
  EXPECT_EQ(off.Headings, (std::vector<std::string>{" №", "Картинка", "Стимул", "Время показа",
                                                    "Время ответа", " Ответ", "Результат"}));
  EXPECT_EQ(off.Rows, (TRows{{"1", "d1.jpg", "s1.jpg", "3,00", "2,00", "кот", "Верно"},
                             {"2", "d2.jpg", "s2.jpg", "3,00", "0,00", "", "Неверно"}}));
  ASSERT_EQ(off.Bars.size(), 2u);
  EXPECT_EQ(off.Bars[0].Label, "Ответ 1");
  EXPECT_EQ(off.Bars[0].Colour, 65280u);
  EXPECT_EQ(off.Bars[1].Colour, 255u);
  EXPECT_DOUBLE_EQ(off.Bars[1].Value, 0);
  EXPECT_EQ(off.SelExercise, 1);
  EXPECT_EQ(off.SelSet, 1);

  // Counting skipped answers, its stored 90 tenths come through as 9,00.
  TResultView on = SetView(state, 1, 1, true, ",");
  EXPECT_EQ(on.Rows[1][4], "9,00");
  EXPECT_DOUBLE_EQ(on.Bars[1].Value, 9);

  TResultView second = SetView(state, 1, 2, false, ",");
  EXPECT_EQ(second.SelSet, 2);
  EXPECT_EQ(second.Rows[0][5], "дом");
}

TEST_F(ResultTablesTest, BlockWithoutSetSizeIsShownWithoutSets) {
  // Only a damaged store holds such a header: no division by it anywhere.
  LoadBlocks(state, "Иванов",
             {{MakeHeader(0), {MakeAnswer(1, "кот", true, 20), MakeAnswer(2, "", false)}}});
  // With no set size there are no complete sets, so the exercise and set views are empty, while
  // the user row still counts correct answers, 1 of 2.
  EXPECT_EQ(CompleteSets(state, 1), 0);
  EXPECT_EQ(UserView(state, false, ",").Rows[0][2], "0");
  EXPECT_EQ(UserView(state, false, ",").Rows[0][5], "1 (из 2)");
  EXPECT_TRUE(ExerciseView(state, 1, false, ",").Rows.empty());
  EXPECT_TRUE(SetView(state, 1, 1, false, ",").Rows.empty());

  std::vector<std::string> lines;
  // The export still lists every answer, all under one set heading; answers made without times
  // show 3,00 and 2,50. Each user's part ends with a rule of 57 underscores and an empty line.
  AppendUserResults(state, lines, "Иванов", ",");
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "   Пользователь Иванов", "Упражнение №1\t      Дата:14.12.2026 10:00:00",
                       "   Набор №1", "Картинка: \tСтимул: \tВремя показа\tВремя ответа\tОтвет",
                       "d1.jpg\ts1.jpg\t3,00\t2,00\tкот\tВерно",
                       "d2.jpg\ts2.jpg\t3,00\t2,50\t\tНеверно", std::string(57, '_'), ""}));
}

TEST_F(ResultTablesTest, TableLinesStopAtTheFirstEmptyRow) {
  std::vector<TAnswerRecord> five, twelve;
  for (int i = 1; i <= 5; ++i) five.push_back(MakeAnswer(i, "x", true));
  for (int i = 1; i <= 12; ++i) twelve.push_back(MakeAnswer(i, "x", true));
  LoadBlocks(state, "Петров", {{MakeHeader(5), five}, {MakeHeader(12), twelve}});

  // Five answers are padded with three blank rows to the grid's nine, and TableLines drops
  // everything from the first blank row on.
  auto cells5 = GridCells(SetView(state, 1, 1, false, ","));
  EXPECT_EQ(cells5.size(), 9u);
  auto lines5 = TableLines(cells5);
  ASSERT_EQ(lines5.size(), 6u);  // headings and 5 answers
  // Every line, heading included, ends in a tab after its last cell.
  EXPECT_EQ(lines5[0], " №\tКартинка\tСтимул\tВремя показа\tВремя ответа\t Ответ\tРезультат\t");
  EXPECT_EQ(lines5[5], "5\td5.jpg\ts5.jpg\t3,00\t2,50\tx\tВерно\t");

  auto cells12 = GridCells(SetView(state, 2, 1, false, ","));
  EXPECT_EQ(cells12.size(), 13u);
  // Twelve answers fill more than eight rows, so nothing is padded and all 13 rows become lines.
  EXPECT_EQ(TableLines(cells12).size(), 13u);

  // The copy names the user and the node; a node's text keeps its leading blank.
  const std::string copy = TableCopyText("Петров", " Упражнение 1", cells5);
  EXPECT_EQ(copy.substr(0, copy.find("\r\n") + 2), "Пользователь: Петров     Упражнение 1\r\n");
  EXPECT_EQ(copy.substr(copy.size() - 3), "\t\r\n");
  // File text is converted to cp1251 and every line, the empty last one too, gets a CRLF.
  EXPECT_EQ(TextFileBytes({"Набор", ""}), Utf8ToCp1251("Набор") + "\r\n\r\n");
}

TEST(ResultFileNameTest, ExportAddsXlsOnlyWithoutExtensionSavedTableAlwaysTxt) {
  const std::pair<const char*, const char*> exportCases[] = {
      {"/tmp/Итог", "/tmp/Итог.xls"},
      {"/tmp/Итог.txt", "/tmp/Итог.txt"},
      {"/tmp/Итог.csv", "/tmp/Итог.csv"},
      {"/tmp/папка.2026/Итог", "/tmp/папка.2026/Итог.xls"},  // a dot in a folder counts not
  };
  // The .xls goes on only when the last path component has no extension.
  for (auto [in, out] : exportCases) EXPECT_EQ(ExportFileName(in), out);
  EXPECT_EQ(SavedTableFileName("/tmp/Итог"), "/tmp/Итог.txt");
  // The saved table always gets .txt added, even after an existing .txt.
  EXPECT_EQ(SavedTableFileName("/tmp/Итог.txt"), "/tmp/Итог.txt.txt");
}

TEST_F(ResultTablesTest, ExportWritesEveryUserAndLeavesTheCurrentOneAlone) {
  TUserFile store;
  store.LoadFromBytes(BuildUsersDat(
      {{MakeUser("Иванов"), TwoBlocks()},
       {MakeUser("Пустой"), {}},
       {MakeUser("Петров"),
        {{MakeHeader(1, "03.12.2026 8:00:00"), {MakeAnswer(4, "ёж", false, 5, 6)}}}}}));
  state.UserFile = &store;
  store.ReadUser("Петров", state.CurrentUser);
  LoadUserResults(state);

  // Each block is split into sets by its own pictures per set, so Иванов's first block exports as
  // three sets, the last holding one answer; a skipped answer exports with its stored time, 9,00,
  // and an empty answer; a user with no blocks gets only the heading and the rule.
  const auto lines = AllUsersResults(store, ",");
  const std::string text = TextFileBytes(lines);
  const std::string expected =
      "   Пользователь Иванов\r\n"
      "Упражнение №1\t      Дата:01.12.2026 9:00:00\r\n"
      "   Набор №1\r\n"
      "Картинка: \tСтимул: \tВремя показа\tВремя ответа\tОтвет\r\n"
      "d1.jpg\ts1.jpg\t3,00\t2,00\tкот\tВерно\r\n"
      "d2.jpg\ts2.jpg\t3,00\t9,00\t\tНеверно\r\n"
      "   Набор №2\r\n"
      "Картинка: \tСтимул: \tВремя показа\tВремя ответа\tОтвет\r\n"
      "d1.jpg\ts1.jpg\t4,00\t3,10\tдом\tВерно\r\n"
      "d2.jpg\ts2.jpg\t4,00\t4,50\tлес\tНеверно\r\n"
      "   Набор №3\r\n"
      "Картинка: \tСтимул: \tВремя показа\tВремя ответа\tОтвет\r\n"
      "d1.jpg\ts1.jpg\t5,00\t1,23E03\tнос\tВерно\r\n"
      "Упражнение №2\t      Дата:02.12.2026 9:00:00\r\n"
      "   Набор №1\r\n"
      "Картинка: \tСтимул: \tВремя показа\tВремя ответа\tОтвет\r\n"
      "d1.jpg\ts1.jpg\t1,00\t0,70\tсад\tВерно\r\n"
      "_________________________________________________________\r\n"
      "\r\n"
      "   Пользователь Пустой\r\n"
      "_________________________________________________________\r\n"
      "\r\n"
      "   Пользователь Петров\r\n"
      "Упражнение №1\t      Дата:03.12.2026 8:00:00\r\n"
      "   Набор №1\r\n"
      "Картинка: \tСтимул: \tВремя показа\tВремя ответа\tОтвет\r\n"
      "d4.jpg\ts4.jpg\t0,60\t0,50\tёж\tНеверно\r\n"
      "_________________________________________________________\r\n"
      "\r\n";
  EXPECT_EQ(text, Utf8ToCp1251(expected));
  // The export button's way, straight to the file's bytes.
  EXPECT_EQ(AllUsersResultsText(store, ","), text);

  // Exporting reads every user through the store but leaves the current user and the loaded
  // headers and answers as they were.
  EXPECT_EQ(state.CurrentUser.Name, "Петров");
  EXPECT_EQ(state.CurrentUser.ExerciseCount, 1);
  ASSERT_EQ(state.ExerciseAnswers.size(), 1u);
  EXPECT_EQ(state.ExerciseAnswers[0][0].AnswerText, "ёж");
  EXPECT_EQ(state.ExerciseHeaders[0].Started, "03.12.2026 8:00:00");
}

TEST_F(ResultTablesTest, ExportWritesEveryUserThatCanBeReadAndMarksTheOneThatCannot) {
  // Петров's only block ends in the middle of its second answer: the store is cut there.
  std::string bytes = BuildUsersDat(
      {{MakeUser("Иванов"),
        {{MakeHeader(1, "01.12.2026 9:00:00"), {MakeAnswer(1, "кот", true, 20, 30)}}}},
       {MakeUser("Пустой"), {}},
       {MakeUser("Петров"),
        {{MakeHeader(2), {MakeAnswer(1, "ёж", true), MakeAnswer(2, "уж", true)}}}}});
  // Cutting half an answer record off the end leaves Петров's second answer incomplete.
  bytes.resize(bytes.size() - TAnswerRecord::Size / 2);
  TUserFile store;
  store.LoadFromBytes(bytes);
  state.UserFile = &store;
  store.ReadUser("Иванов", state.CurrentUser);
  LoadUserResults(state);

  std::vector<std::string> unread;
  // A user whose results cannot be read gets a damage line in place of the blocks and the name
  // added to the list; the users before export as usual.
  const std::string text = AllUsersResultsText(store, ",", &unread);
  const std::string expected =
      "   Пользователь Иванов\r\n"
      "Упражнение №1\t      Дата:01.12.2026 9:00:00\r\n"
      "   Набор №1\r\n"
      "Картинка: \tСтимул: \tВремя показа\tВремя ответа\tОтвет\r\n"
      "d1.jpg\ts1.jpg\t3,00\t2,00\tкот\tВерно\r\n"
      "_________________________________________________________\r\n"
      "\r\n"
      "   Пользователь Пустой\r\n"
      "_________________________________________________________\r\n"
      "\r\n"
      "   Пользователь Петров\r\n"
      "Данные пользователя Петров не удалось прочитать: файл с данными пользователей поврежден!\r\n"
      "_________________________________________________________\r\n"
      "\r\n";
  EXPECT_EQ(Cp1251ToUtf8(text), expected);
  EXPECT_EQ(unread, std::vector<std::string>{"Петров"});
  std::vector<std::string> unreadToo;
  EXPECT_EQ(TextFileBytes(AllUsersResults(store, ",", &unreadToo)), text);
  EXPECT_EQ(unreadToo, unread);

  // The current user's results are left as they were.
  EXPECT_EQ(state.CurrentUser.Name, "Иванов");
  ASSERT_EQ(state.ExerciseAnswers.size(), 1u);
  EXPECT_EQ(state.ExerciseAnswers[0][0].AnswerText, "кот");
}

TEST_F(ResultTablesTest, ExportWritesEveryStoredTimeAsItsSecondsText) {
  // The times a run records, the edges where rounding and the exponent form begin, and the
  // negative and extreme counts only a damaged store holds; under a comma, a point and a
  // separator cp1251 cannot hold.
  const int32_t times[] = {0,    5,     9,     10,    99,     100,        999,
                           1000, 1005,  9995,  9999,  10000,  12345,      -1,
                           -999, -1000, -9995, 99999, 100000, 2147483647, -2147483647 - 1};
  for (const char* separator : {",", ".", "\u066B"}) {
    SCOPED_TRACE(separator);
    std::vector<TAnswerRecord> answers;
    // Each time goes in as both answer and show time, so both columns of its line carry the same
    // seconds text.
    for (int32_t t : times) answers.push_back(MakeAnswer(1, "кот", true, t, t));
    TUserFile store;
    store.LoadFromBytes(BuildUsersDat({{MakeUser("Иванов"), {{MakeHeader(100), answers}}}}));
    state.UserFile = &store;
    store.ReadUser("Иванов", state.CurrentUser);
    LoadUserResults(state);

    std::vector<std::string> lines;
    AppendUserResults(state, lines, "Иванов", separator);
    // Four lines come before the answers (user, exercise, set and column headings) and two after
    // (rule and empty line); 100 pictures per set keep all 21 answers in one set.
    ASSERT_EQ(lines.size(), std::size(times) + 6);
    for (size_t i = 0; i < std::size(times); ++i) {
      const std::string seconds = SecondsText(times[i], separator);
      EXPECT_EQ(lines[4 + i], "d1.jpg\ts1.jpg\t" + seconds + "\t" + seconds + "\tкот\tВерно");
    }
    EXPECT_EQ(AllUsersResultsText(store, separator), TextFileBytes(lines));
  }
}

TEST_F(ResultTablesTest, ExportOfTwoUsersSharingANameRepeatsTheFirstOnesResults) {
  TUserFile store;
  store.LoadFromBytes(
      BuildUsersDat({{MakeUser("Оля"), {{MakeHeader(1), {MakeAnswer(1, "кот", true)}}}},
                     {MakeUser("Оля"), {{MakeHeader(1), {MakeAnswer(2, "пёс", true)}}}}}));
  state.UserFile = &store;
  store.ReadUser("Оля", state.CurrentUser);
  LoadUserResults(state);
  // The second section repeats the first user's answer, item 1 with d1.jpg, rather than item 2:
  // seven lines a section, so lines[4] and lines[11] are the two answer lines.
  const auto lines = AllUsersResults(store, ",");
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[4], lines[11]);
  EXPECT_EQ(lines[11].substr(0, 6), "d1.jpg");
}

}  // namespace
