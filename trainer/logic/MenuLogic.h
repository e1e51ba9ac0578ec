#pragma once
// Where a user stands in the numbered exercises: the arithmetic behind the user's menu,
// kept apart from the widgets. The folder counts and the messages come in through
// callbacks, so the messages of the counting and of this computation keep their order.
#include <cstdint>
#include <functional>
#include <string>

#include "trainer/data/FileVL.h"

enum class TPanelState { Hidden, Shown, Unchanged };

struct TMenuOutcome {
  int32_t CurrentExercise = 0;
  int32_t SetsDone = 0;
  int32_t SetFolderCount = 0;
  int32_t ExerciseFolderCount = 0;
  bool ResultEnabled = false;
  bool TestEnabled = false;
  TPanelState Panel = TPanelState::Unchanged;
  // False when the exercise folders are fewer than the user's blocks: the set labels
  // keep what they showed.
  bool SetLabelsUpdated = false;
};

// The points at which the menu shows what is decided so far, so that a message comes up
// over the menu as it stands at that moment.
enum class TMenuStep {
  Results,    // ResultEnabled and CurrentExercise from the user's block count
  Exercises,  // SetsDone, SetFolderCount of the last block and ExerciseFolderCount
  Panel,      // the test button enabled and the panel (skipped when folders are few)
  Labels,     // the move to the next exercise and the set labels (skipped likewise)
  NoMore,  // the test button disabled, right before "Больше нет новых упражнений!"
};

struct TMenuSources {
  // Number of set folders of exercise n (may show its own messages).
  std::function<int32_t(int32_t n)> SetCount;
  // Number of exercise folders (may show its own messages).
  std::function<int32_t()> ExerciseCount;
  // A plain message window.
  std::function<void(const std::string&)> Show;
  // Optional: told the outcome so far at each step.
  std::function<void(TMenuStep, const TMenuOutcome&)> Progress;
};

inline constexpr const char* kUnfinishedSetMessage =
    "Последнее упражнение было некоректно завершенo!";
inline constexpr const char* kNoMoreExercisesMessage = "Больше нет новых упражнений!";
inline constexpr const char* kDamagedStoreMessage = "Файл с данными пользователей поврежден!";

// exerciseCount: the user's ExerciseCount; lastHeader: the header of the user's last block
// (null when the user has none or the store held fewer blocks than counted).
TMenuOutcome ComputeMenu(int32_t exerciseCount, const TExerciseHeader* lastHeader,
                         const TMenuSources& sources);
