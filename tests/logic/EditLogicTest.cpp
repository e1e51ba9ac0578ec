// The answers editor's plain logic: which answer and item a row stands for, the variants
// listed, and the appending of a variant to a set's answer file.
#include <gtest/gtest.h>

#include "fixtures/SetFixture.h"
#include "fixtures/TempFolder.h"
#include "fixtures/UsersFixture.h"
#include "platform/core/Cp1251.h"
#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "trainer/logic/EditLogic.h"

namespace {

class EditLogicTest : public ::testing::Test {
protected:
  void Load(const std::vector<std::pair<int32_t, int32_t>>& blocks) {  // (P, answers)
    state.CurrentUser = MakeUser("Оля");
    state.CurrentUser.ExerciseCount = static_cast<int32_t>(blocks.size());
    for (auto [p, n] : blocks) {
      TExerciseHeader h = MakeHeader(p);
      h.AnswerCount = n;
      state.ExerciseHeaders.push_back(h);
      std::vector<TAnswerRecord> answers;
      for (int32_t i = 0; i < n; ++i)
        answers.push_back(MakeAnswer(i + 1, "a" + std::to_string(i), false));
      state.ExerciseAnswers.push_back(answers);
    }
  }
  TSharedState state;
};

TEST_F(EditLogicTest, SetsAndRowsWithoutAnAnswerGiveNothing) {
  Load({{3, 7}, {0, 4}, {5, 3}});
  EXPECT_EQ(EditSetCountOf(state, 1), 2);  // the broken-off third set is not offered
  EXPECT_EQ(EditSetCountOf(state, 2), 0);  // no set size: a damaged header
  EXPECT_EQ(EditSetCountOf(state, 3), 0);  // fewer answers than one set
  EXPECT_EQ(EditSetCountOf(state, 4), 0);  // no header at all
  EXPECT_EQ(EditSetCountOf(state, 0), 0);

  struct {
    int32_t exercise, set, row;
    const char* text;  // nullptr: no answer
  } cases[] = {
      {1, 1, 0, "a0"},    {1, 2, 2, "a5"},     {1, 3, 0, "a6"},  // a broken-off set's record exists
      {1, 3, 1, nullptr},                                        // ... but not beyond it
      {1, 1, 3, nullptr}, {1, 1, -1, nullptr}, {1, 0, 0, nullptr},
      {2, 1, 0, nullptr}, {4, 1, 0, nullptr},
  };
  for (const auto& c : cases) {
    const TAnswerRecord* a = AnswerAt(state, c.exercise, c.set, c.row);
    if (c.text) {
      ASSERT_NE(a, nullptr) << c.exercise << "/" << c.set << "/" << c.row;
      EXPECT_EQ(a->AnswerText, c.text);
    } else {
      EXPECT_EQ(a, nullptr) << c.exercise << "/" << c.set << "/" << c.row;
    }
  }
}

TEST_F(EditLogicTest, ItemsCountOnlyAfterASuccessfulLoad) {
  state.Items.resize(2);
  state.ItemCount = 2;
  state.Items[0].Variants[1] = "кот";
  EXPECT_EQ(LoadedItem(state, 1, false), nullptr);
  EXPECT_EQ(LoadedItem(state, 0, true), nullptr);
  EXPECT_EQ(LoadedItem(state, 3, true), nullptr);
  ASSERT_NE(LoadedItem(state, 1, true), nullptr);

  const TAnswerRecord a = MakeAnswer(1, "кит", false, 53);
  EXPECT_EQ(AnswerRowCells(4, a, LoadedItem(state, 1, true), ","),
            (std::vector<std::string>{"4", "d1.jpg", "5,30", "кит", "Неверно", "кот"}));
  EXPECT_EQ(AnswerRowCells(4, a, nullptr, ",")[5], "");
}

TEST_F(EditLogicTest, VariantListEndsWithTheFirstEmptyVariant) {
  TRecordN item;
  item.Variants[1] = "кот";
  item.Variants[2] = "кошка";
  EXPECT_EQ(VariantList(item), (std::vector<std::string>{"кот", "кошка", ""}));
  for (int v = 1; v <= 30; ++v) item.Variants[static_cast<size_t>(v)] = "в" + std::to_string(v);
  EXPECT_EQ(VariantList(item).size(), 30u);
  EXPECT_EQ(VariantList(item).back(), "в30");
}

TEST(EditVariantTest, LineVariantCountReadsTheReadersSeparators) {
  const std::pair<const char*, int32_t>
      cases[] =
          {
              {"1.jpg, 2.jpg: кот", 1},   {"1.jpg, 2.jpg: кот, кошка", 2},
              {"1.jpg, 2.jpg", 0},        {"1.jpg, 2.jpg: кот; пёс: ёж", 3},
              {",1.jpg, 2.jpg: кот", 1},   // a separator as the first character is part of the name
              {"1.jpg, 2.jpg: кот, ", 2},  // an empty last variant still counts
          };
  for (auto [line, n] : cases) EXPECT_EQ(LineVariantCount(line), n) << line;
}

class AppendVariantTest : public ::testing::Test {
protected:
  TTempFolder temp;
  std::string path;
  void SetUp() override {
    // The last line has no line end; the 0x98 byte (no character) must come back as it was.
    path =
        temp.WriteFile("Набор.txt", Utf8ToCp1251("Картинок в наборе :2\r\n1.jpg, 2.jpg: кот\r\n") +
                                        "3.jpg, 4.jpg: \x98" + Utf8ToCp1251("дом"));
  }
};

TEST_F(AppendVariantTest, AppendsToTheItemsLineAsTypedAndKeepsTheRest) {
  EXPECT_EQ(AppendVariant(path, 1, "Кошка, киса"), TAddVariant::Added);
  EXPECT_EQ(ReadWholeFile(path),
            Utf8ToCp1251("Картинок в наборе :2\r\n1.jpg, 2.jpg: кот, Кошка, киса\r\n") +
                "3.jpg, 4.jpg: \x98" + Utf8ToCp1251("дом") + "\r\n");
  TRecordN item;
  ParseSetLine(Cp1251ToUtf8(SplitLines(ReadWholeFile(path))[1]), item);
  EXPECT_EQ(item.VariantCount, 3);
  EXPECT_EQ(item.Variants[3], "киса");
}

TEST_F(AppendVariantTest, RefusalsLeaveTheFileUnchanged) {
  const std::string before = ReadWholeFile(path);
  EXPECT_THROW(AppendVariant(path, 3, "ёж"), EError);  // no line for item 3
  EXPECT_THROW(AppendVariant(path, 0, "ёж"), EError);  // the caption line is no item
  EXPECT_EQ(ReadWholeFile(path), before);
  EXPECT_THROW(AppendVariant(temp / "нет/Набор.txt", 1, "ёж"), EInOutError);

  std::string full = Utf8ToCp1251("Картинок в наборе :1\r\n1.jpg, 2.jpg: в1");
  for (int v = 2; v <= 29; ++v) full += ", v" + std::to_string(v);
  temp.WriteFile("Полный.txt", full + "\r\n");
  EXPECT_EQ(AppendVariant(temp / "Полный.txt", 1, "a, b"), TAddVariant::TooMany);  // 31
  EXPECT_EQ(ReadWholeFile(temp / "Полный.txt"), full + "\r\n");
  EXPECT_EQ(AppendVariant(temp / "Полный.txt", 1, "v30"), TAddVariant::Added);  // 30 exactly
  EXPECT_EQ(AppendVariant(temp / "Полный.txt", 1, "v31"), TAddVariant::TooMany);
}

}  // namespace
