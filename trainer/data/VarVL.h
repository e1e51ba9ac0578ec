#pragma once
// The shared state of the training program, the numbered exercise and set folders and the
// set answer file Набор.txt.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "trainer/data/FileVL.h"

class TIniFile;

// One item of the loaded set.
struct TRecordN {
  std::string DoublePicture;    // shown in the display phase
  std::string StimulusPicture;  // shown when the question is asked
  int32_t VariantCount = 0;
  std::array<std::string, 31> Variants;  // numbered from 1; [0] is unused
};

// The shared state of the training program: the current user, that user's results, the
// loaded set and where the user stands in the exercises. The application makes one and hands
// it to every window; the logic gets it, or the part of it that it needs, as an argument. A
// window reads it when it acts, and the order of the windows' actions keeps it consistent:
// - the main window sets ProgramFolder, makes and frees IniFile and UserFile, and sets
//   CurrentUserName and CurrentUser for the user chosen in the list;
// - the questionnaire sets CurrentUserName and CurrentUser for a user created or changed;
// - the user's menu reads CurrentUser and its results (LoadUserResults) at every refresh and
//   works out CurrentExercise, SetsDone, SetFolderCount, ExerciseFolderCount, WarmUp and the
//   folder numbers; LoadSet fills Items and ItemCount;
// - the run (TTestRun) raises SetsDone after each set, fills CurrentHeader and CurrentAnswer
//   and adds them to the store, which raises CurrentUser.ExerciseCount;
// - the administrator frame reads each user into ListedUser for its grid;
// - the answers editor loads a set into Items and ItemCount.
// Settings are not here: they live in the administrator frame's controls.
struct TSharedState {
  std::string ProgramFolder;      // the executable's folder, ending with "/"
  TIniFile* IniFile = nullptr;    // Config.ini; owned by the main window
  TUserFile* UserFile = nullptr;  // Users.dat; owned by the main window
  std::string CurrentUserName;
  TUserRecord CurrentUser;
  TUserRecord ListedUser;
  TExerciseHeader CurrentHeader;
  TAnswerRecord CurrentAnswer;
  std::vector<TExerciseHeader> ExerciseHeaders;             // exercise k in cell k - 1
  std::vector<std::vector<TAnswerRecord>> ExerciseAnswers;  // answer j of k: [k-1][j-1]
  std::vector<TRecordN> Items;                              // item k in cell k - 1
  int32_t ItemCount = 0;
  int32_t CurrentExercise = 0;
  int32_t SetsDone = 0;
  int32_t SetFolderCount = 0;
  int32_t ExerciseFolderCount = 0;
  std::vector<int32_t> ExerciseNumbers;
  std::vector<int32_t> SetNumbers;
  bool WarmUp = false;
};

// One user's results, as read from the store.
struct TUserResults {
  std::vector<TExerciseHeader> ExerciseHeaders;             // exercise k in cell k - 1
  std::vector<std::vector<TAnswerRecord>> ExerciseAnswers;  // answer j of k: [k-1][j-1]
};

// Reads `exerciseCount` exercise blocks at the store's cursor (where ReadUser leaves it) into
// `results`, whose lists are refilled in place, so that reading user after user reuses their
// memory. A read that fails leaves both lists empty and is thrown on; a count the store
// cannot hold is thrown as damage.
void ReadUserResults(TUserFile& store, int32_t exerciseCount, TUserResults& results);

// Copies state.CurrentUser's exercise blocks out of state.UserFile into ExerciseHeaders and
// ExerciseAnswers; call right after UserFile->ReadUser. A user without blocks leaves both
// lists as they were; a read that fails empties them.
void LoadUserResults(TSharedState& state);

// Folder names and the answer file, as the material on disk names them.
inline constexpr const char* kPicturesFolder = "Картинки";
inline constexpr const char* kExercisePrefix = "Упражнение";
inline constexpr const char* kSetPrefix = "Набор";
inline constexpr const char* kWarmUpFolder = "Разминка";
inline constexpr const char* kAnswerFileName = "Набор.txt";

// Directory search flags: folders only, or every entry (folders and files).
enum class TSearchAttr { Directory, Any };

// The entries of `folder` whose names start with `prefix` (letter case not counting, for
// Cyrillic and Latin letters alike), sorted by name ignoring letter case; "." and ".." are
// never returned.
std::vector<std::string> FindEntries(const std::string& folder, const std::string& prefix,
                                     const std::string& suffix, TSearchAttr attr);

// Folders and files of programFolder + subfolder, as the two functions below find them.
int32_t ListNumberedFolders(const std::string& programFolder, std::vector<int32_t>& numbers,
                            int32_t maxCount, const std::string& subfolder,
                            const std::string& prefix, TSearchAttr attr);
int32_t CountNumberedFolders(const std::string& programFolder, std::vector<int32_t>& numbers,
                             int32_t maxCount, const std::string& subfolder,
                             const std::string& prefix);

void ParseSetLine(const std::string& line, TRecordN& item);

// Loads `folder` + "Набор.txt" into state.Items and state.ItemCount. False after its own
// message; an input/output failure is thrown as EInOutError after the message.
bool LoadSet(TSharedState& state, const std::string& folder);
