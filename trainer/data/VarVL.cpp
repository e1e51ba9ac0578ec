#include "trainer/data/VarVL.h"

std::string ProgramFolder;
TIniFile* IniFile = nullptr;
TUserFile* UserFile = nullptr;
std::string CurrentUserName;
TUserRecord CurrentUser;
TUserRecord ListedUser;
TExerciseHeader CurrentHeader;
TAnswerRecord CurrentAnswer;
std::vector<TExerciseHeader> ExerciseHeaders;
std::vector<std::vector<TAnswerRecord>> ExerciseAnswers;
std::vector<TRecordN> Items;
int32_t ItemCount = 0;
int32_t CurrentExercise = 0;
int32_t SetsDone = 0;
int32_t SetFolderCount = 0;
int32_t ExerciseFolderCount = 0;
std::vector<int32_t> ExerciseNumbers;
std::vector<int32_t> SetNumbers;
bool WarmUp = false;

void ResetSharedState() {
  ProgramFolder.clear();
  IniFile = nullptr;
  UserFile = nullptr;
  CurrentUserName.clear();
  CurrentUser = {};
  ListedUser = {};
  CurrentHeader = {};
  CurrentAnswer = {};
  ExerciseHeaders.clear();
  ExerciseAnswers.clear();
  Items.clear();
  ItemCount = 0;
  CurrentExercise = 0;
  SetsDone = 0;
  SetFolderCount = 0;
  ExerciseFolderCount = 0;
  ExerciseNumbers.clear();
  SetNumbers.clear();
  WarmUp = false;
}
