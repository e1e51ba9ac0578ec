// The current user's results copied out of the store into the shared lists.
#include <gtest/gtest.h>

#include "fixtures/UsersFixture.h"
#include "platform/core/Errors.h"
#include "platform/core/Messages.h"
#include "trainer/data/FileVL.h"
#include "trainer/data/VarVL.h"

namespace {

TFixtureBlock Block(int32_t picturesPerSet, int32_t answers, const std::string& prefix) {
  TFixtureBlock block;
  block.Header = MakeHeader(picturesPerSet, "14.12.2026 " + prefix);
  for (int32_t j = 1; j <= answers; ++j)
    block.Answers.push_back(
        MakeAnswer((j - 1) % picturesPerSet + 1, prefix + std::to_string(j), j % 2 == 0));
  return block;
}

}  // namespace

TEST(LoadUserResults, CopiesEveryBlockInStoredOrderAndLeavesTheListsForAUserWithout) {
  TFixtureUser anna{MakeUser("Анна"), {Block(10, 20, "a"), Block(7, 7, "b")}};
  TFixtureUser boris{MakeUser("Борис"), {}};
  TFixtureUser vera{MakeUser("Вера"), {Block(5, 3, "c")}};
  TUserFile store;
  store.LoadFromBytes(BuildUsersDat({anna, boris, vera}));
  TSharedState state;
  state.UserFile = &store;

  store.ReadUser("Анна", state.CurrentUser);
  LoadUserResults(state);
  ASSERT_EQ(state.ExerciseHeaders.size(), 2u);
  ASSERT_EQ(state.ExerciseAnswers.size(), 2u);
  EXPECT_EQ(state.ExerciseHeaders[0].AnswerCount, 20);
  EXPECT_EQ(state.ExerciseHeaders[0].PicturesPerSet, 10);
  EXPECT_EQ(state.ExerciseHeaders[1].Started, "14.12.2026 b");
  ASSERT_EQ(state.ExerciseAnswers[0].size(), 20u);
  ASSERT_EQ(state.ExerciseAnswers[1].size(), 7u);
  for (int32_t j = 0; j < 20; ++j) {
    EXPECT_EQ(state.ExerciseAnswers[0][j].AnswerText, "a" + std::to_string(j + 1));
    EXPECT_EQ(state.ExerciseAnswers[0][j].ItemNo, j % 10 + 1);
  }
  EXPECT_EQ(state.ExerciseAnswers[1][6].AnswerText, "b7");
  EXPECT_TRUE(state.ExerciseAnswers[1][1].Correct);
  // The cursor is behind Анна's last block: on Борис's record.
  const int64_t behind = TUserRecord::Size + 2 * TExerciseHeader::Size + 27 * TAnswerRecord::Size;
  EXPECT_EQ(store.Position(), behind);

  store.ReadUser("Борис", state.CurrentUser);
  LoadUserResults(state);
  ASSERT_EQ(state.ExerciseHeaders.size(), 2u);  // Анна's, as they were
  EXPECT_EQ(state.ExerciseAnswers[1].size(), 7u);

  store.ReadUser("Вера", state.CurrentUser);
  LoadUserResults(state);
  ASSERT_EQ(state.ExerciseHeaders.size(), 1u);
  ASSERT_EQ(state.ExerciseAnswers.size(), 1u);
  EXPECT_EQ(state.ExerciseAnswers[0].size(), 3u);
  EXPECT_EQ(state.ExerciseAnswers[0][2].AnswerText, "c3");
}

// The menu and the export read user after user; a failed read must leave no results at all,
// never those of the user read before (the windows would show them under this user's name).
TEST(LoadUserResults, AFailedReadLeavesTheListsEmpty) {
  TFixtureUser vera{MakeUser("Вера"), {Block(5, 3, "c")}};
  TFixtureUser anna{MakeUser("Анна"), {Block(10, 20, "a"), Block(7, 7, "b")}};
  TFixtureUser boris{MakeUser("Борис"), {}};
  for (int k = 0; k < 1001; ++k) boris.Blocks.push_back(Block(1, 0, "d"));
  struct TCase {
    const char* What;
    std::string Bytes;
  };
  std::string cut = BuildUsersDat({vera, anna});
  cut.resize(cut.size() - 50);  // into Анна's last answer
  // Анна claims 1001 blocks; Борис's 1001 whole blocks follow her two, so the bytes are there.
  std::string claims = BuildUsersDat({vera, anna, boris});
  PutInt32At(claims, TUserRecord::Size + TExerciseHeader::Size + 3 * TAnswerRecord::Size + 56,
             1001);
  const TCase cases[] = {{"store cut short", cut}, {"over 1000 blocks", claims}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TUserFile store;
    store.LoadFromBytes(c.Bytes);
    TSharedState state;
    state.UserFile = &store;
    TScopedRecordingSink messages;

    auto expectVera = [&] {
      ASSERT_EQ(state.ExerciseHeaders.size(), 1u);
      ASSERT_EQ(state.ExerciseAnswers.size(), 1u);
      ASSERT_EQ(state.ExerciseAnswers[0].size(), 3u);
      for (int32_t j = 0; j < 3; ++j)
        EXPECT_EQ(state.ExerciseAnswers[0][j].AnswerText, "c" + std::to_string(j + 1));
    };
    store.ReadUser("Вера", state.CurrentUser);
    LoadUserResults(state);
    expectVera();
    store.ReadUser("Анна", state.CurrentUser);
    EXPECT_THROW(LoadUserResults(state), EError);
    EXPECT_TRUE(state.ExerciseHeaders.empty());
    EXPECT_TRUE(state.ExerciseAnswers.empty());
    // Read again after the failure: nothing of Анна's partial read comes along.
    store.ReadUser("Вера", state.CurrentUser);
    LoadUserResults(state);
    expectVera();
  }
}
