#pragma once
// Where a user stands in the numbered exercises: the arithmetic behind the user's menu,
// kept apart from the widgets. The folder counts and the messages come in through
// callbacks, so the messages of the counting and of this computation keep their order.
#include <cstdint>
#include <functional>
#include <string>

#include "trainer/data/FileVL.h"

struct TMenuSources {
  // Number of set folders of exercise n (may show its own messages).
  std::function<int32_t(int32_t n)> SetCount;
  // Number of exercise folders (may show its own messages).
  std::function<int32_t()> ExerciseCount;
  // A plain message window.
  std::function<void(const std::string&)> Show;
};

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

inline constexpr const char* kUnfinishedSetMessage =
    "Последнее упражнение было некоректно завершенo!";
inline constexpr const char* kNoMoreExercisesMessage = "Больше нет новых упражнений!";
inline constexpr const char* kDamagedStoreMessage = "Файл с данными пользователей поврежден!";

// exerciseCount: the user's ExerciseCount; lastHeader: the header of the user's last block
// (null when the user has none or the store held fewer blocks than counted).
TMenuOutcome ComputeMenu(int32_t exerciseCount, const TExerciseHeader* lastHeader,
                         const TMenuSources& sources);
