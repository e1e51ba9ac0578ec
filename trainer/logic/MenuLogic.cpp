/*
 * Works out the user's menu from the stored exercise count and the last exercise's header. It asks
 * `sources` for folder counts and messages and reports each stage through the optional Progress
 * callback.
 */
#include "trainer/logic/MenuLogic.h"

TMenuOutcome ComputeMenu(int32_t exerciseCount, const TExerciseHeader* lastHeader,
                         const TMenuSources& sources) {
  const int32_t e = exerciseCount;
  TMenuOutcome out;
  const auto progress = [&](TMenuStep step) {
    if (sources.Progress) sources.Progress(step, out);
  };
  out.ResultEnabled = e > 0;
  out.CurrentExercise = e;
  progress(TMenuStep::Results);

  if (e > 0) {
    if (lastHeader == nullptr || lastHeader->PicturesPerSet < 1) {
      // A damaged store: never divide by a bad set size; count the exercise as finished so
      // the user is moved on rather than sent into a set that cannot be recorded properly.
      sources.Show(kDamagedStoreMessage);
      out.SetFolderCount = sources.SetCount(out.CurrentExercise);
      out.SetsDone = out.SetFolderCount;
    } else {
      const int32_t a = lastHeader->AnswerCount;
      const int32_t p = lastHeader->PicturesPerSet;
      // With 25 answers and 10 per set, two sets are done and the 5 left over trigger the
      // unfinished-set message.
      out.SetsDone = a / p;
      if (a % p > 0) sources.Show(kUnfinishedSetMessage);
      out.SetFolderCount = sources.SetCount(out.CurrentExercise);
    }
  }

  out.ExerciseFolderCount = sources.ExerciseCount();
  progress(TMenuStep::Exercises);

  // With no exercises yet (e = 0) this holds, no set is unfinished, and the user moves on to
  // exercise 1.
  if (out.ExerciseFolderCount >= e) {
    out.TestEnabled = true;
    const bool unfinished = out.SetFolderCount > out.SetsDone;
    out.Panel = unfinished ? TPanelState::Shown : TPanelState::Hidden;
    progress(TMenuStep::Panel);
    // Moves on when more exercise folders exist or every set folder is done, but never past a set
    // left unfinished.
    if ((out.ExerciseFolderCount > e || out.SetsDone == out.SetFolderCount) && !unfinished) {
      ++out.CurrentExercise;
      out.SetsDone = 0;
      out.SetFolderCount = sources.SetCount(out.CurrentExercise);
    }
    out.SetLabelsUpdated = true;
    progress(TMenuStep::Labels);
  }

  // Advancing past the last exercise folder, or a store counting more exercises than there are
  // folders, disables the test.
  if (out.ExerciseFolderCount < out.CurrentExercise) {
    out.TestEnabled = false;
    progress(TMenuStep::NoMore);
    sources.Show(kNoMoreExercisesMessage);
  }
  return out;
}
