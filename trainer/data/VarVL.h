#pragma once
// The shared state of the training program (one instance of each variable, read and written
// by the windows in the order their actions run), the numbered exercise and set folders and
// the set answer file Набор.txt.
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

extern std::string ProgramFolder;  // the executable's folder, ending with "/"
extern TIniFile* IniFile;          // Config.ini; owned by the main window
extern TUserFile* UserFile;        // Users.dat; owned by the main window
extern std::string CurrentUserName;
extern TUserRecord CurrentUser;
extern TUserRecord ListedUser;
extern TExerciseHeader CurrentHeader;
extern TAnswerRecord CurrentAnswer;
extern std::vector<TExerciseHeader> ExerciseHeaders;             // exercise k in cell k - 1
extern std::vector<std::vector<TAnswerRecord>> ExerciseAnswers;  // answer j of k: [k-1][j-1]
extern std::vector<TRecordN> Items;                              // item k in cell k - 1
extern int32_t ItemCount;
extern int32_t CurrentExercise;
extern int32_t SetsDone;
extern int32_t SetFolderCount;
extern int32_t ExerciseFolderCount;
extern std::vector<int32_t> ExerciseNumbers;
extern std::vector<int32_t> SetNumbers;
extern bool WarmUp;

// Puts every variable back to its start value (zero, empty, false, no object).
void ResetSharedState();

// Copies CurrentUser's exercise blocks out of UserFile; call right after UserFile->ReadUser.
void LoadUserResults();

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

int32_t ListNumberedFolders(std::vector<int32_t>& numbers, int32_t maxCount,
                            const std::string& subfolder, const std::string& prefix,
                            TSearchAttr attr);
int32_t CountNumberedFolders(std::vector<int32_t>& numbers, int32_t maxCount,
                             const std::string& subfolder, const std::string& prefix);

void ParseSetLine(const std::string& line, TRecordN& item);

// Loads `folder` + "Набор.txt" into Items and ItemCount. False after its own message; an
// input/output failure is thrown as EInOutError after the message.
bool LoadSet(const std::string& folder);
