// Users.dat bytes through the store: every scan, every user read with its results, an
// exercise and answers added, a correction, a deletion, and the whole saved and loaded again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Errors.h"
#include "platform/core/Messages.h"
#include "trainer/data/FileVL.h"
#include "trainer/data/VarVL.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TScopedRecordingSink messages;
  TUserFile store;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  store.LoadFromBytes(bytes);
  if (store.Bytes() != bytes) __builtin_trap();  // a loaded store holds the file unchanged

  TSharedState state;
  state.UserFile = &store;
  std::vector<std::string> names;
  store.GetUserNames(names);
  TUserRecord user;
  store.Rewind();
  // The guard caps the loop at 10000 reads, so a store whose reading never reports an end still
  // finishes.
  for (int guard = 0; guard < 10000 && store.ReadNextUser(user); ++guard) {
  }
  for (const std::string& name : names) {
    // An EError from a malformed user ends only that user's reading; the loop goes on with the
    // next name.
    try {
      store.ReadUser(name, state.CurrentUser);
      LoadUserResults(state);
    } catch (const EError&) {
    }
  }
  if (!names.empty()) {
    try {
      store.ReadUser(names.front(), state.CurrentUser);
      TExerciseHeader header;
      header.PicturesPerSet = 5;
      header.Started = "14.12.2026 10:00:00";
      // The exercise is added to the first user and the answers follow it, so the edits land
      // inside real data.
      store.AddExercise(state.CurrentUser, header);
      TAnswerRecord answer;
      answer.DoublePicture = "01_dv.jpg";
      answer.StimulusPicture = "01_st.jpg";
      answer.AnswerTime = 12;
      answer.ShowTime = 10;
      answer.ItemNo = 1;
      answer.AnswerText = "кот";
      store.AddAnswer(answer);
      store.AddAnswer(answer);
      store.CorrectAnswer(names.front(), "кошка", 1, 1, 0);
      // The second correction targets the user's last exercise, counted after the one just added.
      store.CorrectAnswer(names.front(), "кошка", state.CurrentUser.ExerciseCount, 2, 3);
    } catch (const EError&) {
    }
    try {
      // When the store has only one user, this deletes the user that was just changed.
      store.DeleteUser(names.back());
    } catch (const EError&) {
    }
  }
  TUserFile again;
  again.LoadFromBytes(store.Bytes());
  // Saving after the edits and loading again must reproduce the bytes exactly.
  if (again.Bytes() != store.Bytes()) __builtin_trap();
  return 0;
}
