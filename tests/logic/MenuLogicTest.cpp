// Where the user stands: one row per situation a user can meet, with the folder counts and
// the messages checked in the order they appear.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "trainer/logic/MenuLogic.h"

namespace {

// One situation the menu can meet: what goes into ComputeMenu and the fake folder sources, then
// each outcome field the row expects and the log the call leaves.
struct TRow {
  const char* Name;
  // Passed to ComputeMenu as its first argument; the test expects ResultEnabled exactly when it is
  // above zero.
  int32_t E;
  bool HasHeader;
  int32_t Answers;
  int32_t PicturesPerSet;
  int32_t Folders;                  // exercise folders on disk
  // Looked up by the number SetCount is asked for; a number absent from the map counts as zero set
  // folders.
  std::map<int32_t, int32_t> Sets;  // set folders per exercise (missing: 0)
  // expected
  int32_t Current;
  int32_t Done;
  int32_t SetFolders;
  TPanelState Panel;
  bool Test;
  // Bracketed entries come from SetCount and ExerciseCount, plain strings from Show, so the order
  // of counting and messages is compared as one sequence.
  std::vector<std::string> Log;  // messages and folder counts, in order
};

// Copied into std::string so they can stand in the row initialisers beside the bracketed entries.
const std::string kRem = kUnfinishedSetMessage;
const std::string kNoMore = kNoMoreExercisesMessage;
const std::string kDamaged = kDamagedStoreMessage;
using P = TPanelState;

// Sets done follow from answers over pictures per set. 25 at 10 a set is 2 done of 3 folders, so
// the exercise stays with the unfinished message. 30 is 3 of 3, so the menu moves on and asks
// exercise 3's set count; with 2 exercise folders that ends in no-more. 50 is 5 done against 3
// folders; with no next folder the row keeps exercise 2 with 5 done and the test enabled. A set
// size of zero or below, or no header, gives the damaged message and a move on.
const TRow kRows[] = {
    {"new user, folders exist",
     0,
     false,
     0,
     0,
     2,
     {{1, 3}},
     1,
     0,
     3,
     P::Hidden,
     true,
     {"[exercises]", "[sets 1]"}},
    {"new user, no folders",
     0,
     false,
     0,
     0,
     0,
     {},
     1,
     0,
     0,
     P::Hidden,
     false,
     {"[exercises]", "[sets 1]", kNoMore}},
    {"exercise unfinished, half a set",
     2,
     true,
     25,
     10,
     3,
     {{2, 3}},
     2,
     2,
     3,
     P::Shown,
     true,
     {kRem, "[sets 2]", "[exercises]"}},
    {"exercise done, next folder exists",
     2,
     true,
     30,
     10,
     3,
     {{2, 3}, {3, 4}},
     3,
     0,
     4,
     P::Hidden,
     true,
     {"[sets 2]", "[exercises]", "[sets 3]"}},
    {"more done than sets, next folder exists",
     1,
     true,
     50,
     10,
     2,
     {{1, 3}, {2, 2}},
     2,
     0,
     2,
     P::Hidden,
     true,
     {"[sets 1]", "[exercises]", "[sets 2]"}},
    {"last exercise on disk done",
     2,
     true,
     30,
     10,
     2,
     {{2, 3}},
     3,
     0,
     0,
     P::Hidden,
     false,
     {"[sets 2]", "[exercises]", "[sets 3]", kNoMore}},
    {"last exercise on disk, sets removed",
     2,
     true,
     50,
     10,
     2,
     {{2, 3}},
     2,
     5,
     3,
     P::Hidden,
     true,
     {"[sets 2]", "[exercises]"}},
    {"fewer exercise folders than blocks",
     3,
     true,
     10,
     10,
     2,
     {},
     3,
     1,
     0,
     P::Unchanged,
     false,
     {"[sets 3]", "[exercises]", kNoMore}},
    {"first set broken off",
     2,
     true,
     4,
     10,
     3,
     {{2, 3}},
     2,
     0,
     3,
     P::Shown,
     true,
     {kRem, "[sets 2]", "[exercises]"}},
    {"block opened, nothing answered",
     2,
     true,
     0,
     10,
     3,
     {{2, 3}},
     2,
     0,
     3,
     P::Shown,
     true,
     {"[sets 2]", "[exercises]"}},
    {"damaged header, more folders",
     2,
     true,
     7,
     0,
     3,
     {{2, 3}, {3, 2}},
     3,
     0,
     2,
     P::Hidden,
     true,
     {kDamaged, "[sets 2]", "[exercises]", "[sets 3]"}},
    {"damaged negative set size, last folder",
     2,
     true,
     7,
     -4,
     2,
     {{2, 3}},
     3,
     0,
     0,
     P::Hidden,
     false,
     {kDamaged, "[sets 2]", "[exercises]", "[sets 3]", kNoMore}},
    {"header missing from store",
     2,
     false,
     0,
     0,
     3,
     {{2, 1}, {3, 1}},
     3,
     0,
     1,
     P::Hidden,
     true,
     {kDamaged, "[sets 2]", "[exercises]", "[sets 3]"}},
};

// Each row gets a fresh log and fresh sources whose lambdas capture the row by reference, so the
// counts they return and the entries they log come from that row alone.
TEST(MenuLogic, OutcomeForEverySituation) {
  for (const TRow& row : kRows) {
    SCOPED_TRACE(row.Name);
    std::vector<std::string> log;
    TMenuSources sources;
    sources.SetCount = [&](int32_t n) {
      log.push_back("[sets " + std::to_string(n) + "]");
      auto it = row.Sets.find(n);
      return it == row.Sets.end() ? 0 : it->second;
    };
    sources.ExerciseCount = [&] {
      log.push_back("[exercises]");
      return row.Folders;
    };
    sources.Show = [&](const std::string& text) { log.push_back(text); };

    TExerciseHeader header;
    header.AnswerCount = row.Answers;
    header.PicturesPerSet = row.PicturesPerSet;
    // The header goes in only for rows that have one; its other fields keep the values a
    // default-constructed header holds.
    const TMenuOutcome out = ComputeMenu(row.E, row.HasHeader ? &header : nullptr, sources);

    EXPECT_EQ(out.CurrentExercise, row.Current);
    EXPECT_EQ(out.SetsDone, row.Done);
    EXPECT_EQ(out.SetFolderCount, row.SetFolders);
    EXPECT_EQ(out.ExerciseFolderCount, row.Folders);
    EXPECT_EQ(out.Panel, row.Panel);
    EXPECT_EQ(out.TestEnabled, row.Test);
    EXPECT_EQ(out.ResultEnabled, row.E > 0);
    // The set labels are expected to be refreshed whenever the panel state is Shown or Hidden, and
    // left alone when it is Unchanged.
    EXPECT_EQ(out.SetLabelsUpdated, row.Panel != P::Unchanged);
    EXPECT_EQ(log, row.Log);
  }
}

// The menu shows each decision before the next message comes up over it: the steps and the
// messages interleave as the menu works them out.
TEST(MenuLogic, StepsComeBetweenTheMessagesInOrder) {
  struct TCase {
    const char* Name;
    int32_t E;
    int32_t Answers;
    int32_t Folders;
    std::map<int32_t, int32_t> Sets;
    std::vector<std::string> Log;
  };
  // Pictures per set are 10 in every case, so the first case's 25 answers give 2 done of 3 set
  // folders: the exercise step logs 2/3 of 3, the panel is shown and the labels read 2: 2/3, with
  // no no-more step.
  const TCase cases[] = {
      {"unfinished exercise",
       2,
       25,
       3,
       {{2, 3}},
       {"(results 2 on)", kRem, "[sets 2]", "[exercises]", "(exercises 2/3 of 3)", "(panel shown)",
        "(labels 2: 2/3)"}},
      {"last exercise on disk done",
       2,
       30,
       2,
       {{2, 3}},
       {"(results 2 on)", "[sets 2]", "[exercises]", "(exercises 3/3 of 2)", "(panel hidden)",
        "[sets 3]", "(labels 3: 0/0)", "(no more)", kNoMore}},
      {"fewer folders than blocks",
       3,
       10,
       2,
       {},
       {"(results 3 on)", "[sets 3]", "[exercises]", "(exercises 1/0 of 2)", "(no more)", kNoMore}},
      {"new user, no folders",
       0,
       0,
       0,
       {},
       {"(results 0 off)", "[exercises]", "(exercises 0/0 of 0)", "(panel hidden)", "[sets 1]",
        "(labels 1: 0/0)", "(no more)", kNoMore}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> log;
    // The first test leaves Progress unset; here it is set, and its entries land in the same log
    // between the counts and the messages.
    TMenuSources sources;
    sources.SetCount = [&](int32_t n) {
      log.push_back("[sets " + std::to_string(n) + "]");
      auto it = c.Sets.find(n);
      return it == c.Sets.end() ? 0 : it->second;
    };
    sources.ExerciseCount = [&] {
      log.push_back("[exercises]");
      return c.Folders;
    };
    sources.Show = [&](const std::string& text) { log.push_back(text); };
    // Each step logs the outcome fields as they stand when it is reported; the Panel step is
    // checked to come with the test enabled and the NoMore step with it disabled.
    sources.Progress = [&](TMenuStep step, const TMenuOutcome& out) {
      const auto n = [](int32_t v) { return std::to_string(v); };
      switch (step) {
        case TMenuStep::Results:
          log.push_back("(results " + n(out.CurrentExercise) +
                        (out.ResultEnabled ? " on)" : " off)"));
          break;
        case TMenuStep::Exercises:
          log.push_back("(exercises " + n(out.SetsDone) + "/" + n(out.SetFolderCount) + " of " +
                        n(out.ExerciseFolderCount) + ")");
          break;
        case TMenuStep::Panel:
          EXPECT_TRUE(out.TestEnabled);
          log.push_back(out.Panel == P::Shown ? "(panel shown)" : "(panel hidden)");
          break;
        case TMenuStep::Labels:
          log.push_back("(labels " + n(out.CurrentExercise) + ": " + n(out.SetsDone) + "/" +
                        n(out.SetFolderCount) + ")");
          break;
        case TMenuStep::NoMore:
          EXPECT_FALSE(out.TestEnabled);
          log.push_back("(no more)");
          break;
      }
    };
    TExerciseHeader header;
    header.AnswerCount = c.Answers;
    header.PicturesPerSet = 10;
    // Only a positive exercise number gets a header here, so the new-user case passes null.
    ComputeMenu(c.E, c.E > 0 ? &header : nullptr, sources);
    EXPECT_EQ(log, c.Log);
  }
}

}  // namespace
