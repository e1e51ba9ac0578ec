/*
 * Answers-editor logic over the shared state with no widgets involved. It reads set sizes and
 * complete-set counts from ExerciseHeaders and finds a stored answer in the flat per-exercise
 * ExerciseAnswers list. It gets loaded items from Items and ItemCount and builds the editor's list
 * and row texts. It appends a variant to a set's answer file and names the set folders.
 */
#include "trainer/logic/EditLogic.h"

#include "platform/core/Cp1251.h"
#include "platform/core/Errors.h"
#include "platform/core/Files.h"
#include "platform/core/SetFile.h"
#include "trainer/logic/ResultTables.h"

int32_t EditSetCountOf(const TSharedState& state, int32_t exercise) {
  // Exercise numbers start at 1 and must have a header; anything else gives 0 sets.
  if (exercise < 1 || exercise > static_cast<int32_t>(state.ExerciseHeaders.size())) return 0;
  return CompleteSets(state, exercise);
}

int32_t EditSetSizeOf(const TSharedState& state, int32_t exercise) {
  if (exercise < 1 || exercise > static_cast<int32_t>(state.ExerciseHeaders.size())) return 0;
  return state.ExerciseHeaders[static_cast<size_t>(exercise - 1)].PicturesPerSet;
}

const TAnswerRecord* AnswerAt(const TSharedState& state, int32_t exercise, int32_t set,
                              int32_t row) {
  const int32_t size = EditSetSizeOf(state, exercise);
  // Without a positive set size no row can be placed, and row must lie inside one set.
  if (size <= 0 || set < 1 || row < 0 || row >= size) return nullptr;
  if (exercise > static_cast<int32_t>(state.ExerciseAnswers.size())) return nullptr;
  const auto& answers = state.ExerciseAnswers[static_cast<size_t>(exercise - 1)];
  // Answers of one exercise lie set after set: with 10 per set, set 3 row 4 is cell 24; 64-bit so
  // a large set number cannot overflow.
  const int64_t index = static_cast<int64_t>(set - 1) * size + row;
  if (index >= static_cast<int64_t>(answers.size())) return nullptr;
  return &answers[static_cast<size_t>(index)];
}

const TRecordN* LoadedItem(const TSharedState& state, int32_t itemNo, bool setLoaded) {
  // Both the count and the vector's real size bound the number, so an ItemCount larger than Items
  // still yields null.
  if (!setLoaded || itemNo < 1 || itemNo > state.ItemCount ||
      itemNo > static_cast<int32_t>(state.Items.size()))
    return nullptr;
  return &state.Items[static_cast<size_t>(itemNo - 1)];
}

std::vector<std::string> VariantList(const TRecordN& item) {
  std::vector<std::string> list;
  for (int32_t v = 1; v <= kMaxItemVariants; ++v) {
    // The empty variant is pushed before the loop stops, so the list ends with it unless all 30
    // are filled.
    list.push_back(item.Variants[static_cast<size_t>(v)]);
    if (list.back().empty()) break;
  }
  return list;
}

std::vector<std::string> AnswerRowCells(int32_t number, const TAnswerRecord& answer,
                                        const TRecordN* item, const std::string& separator) {
  return {std::to_string(number),
          answer.DoublePicture,
          SecondsText(answer.AnswerTime, separator),
          answer.AnswerText,
          answer.Correct ? "Верно" : "Неверно",
          item ? item->Variants[1] : std::string()};
}

int32_t LineVariantCount(const std::string& line) {
  // As the training program reads the line; its separators are ASCII, so cp1251 bytes do.
  const TItemLine fields = CutItemLine(line, TSetReader::Training);
  // A line with no word part yields 0 variants.
  return fields.Words ? static_cast<int32_t>(SplitWords(*fields.Words).size()) : 0;
}

TAddVariant AppendVariant(const std::string& path, int32_t itemNo, const std::string& text) {
  // Worked on as cp1251 bytes, so every other byte of the file comes back as it was.
  std::vector<std::string> lines = SplitLines(ReadWholeFile(path));
  if (itemNo < 1 || itemNo >= static_cast<int32_t>(lines.size()))
    throw EError("В файле " + path + " нет строки для картинки №" + std::to_string(itemNo) + "!");
  std::string& line = lines[static_cast<size_t>(itemNo)];
  const std::string extended = line + ", " + Utf8ToCp1251(text);
  // Checked on the extended text before anything is written, so TooMany leaves the file untouched.
  if (LineVariantCount(extended) > kMaxItemVariants) return TAddVariant::TooMany;
  line = extended;
  std::string bytes;
  // Every line, the last included, is written back ending in CR LF.
  for (const auto& l : lines) bytes += l + "\r\n";
  WriteFileAtomic(path, bytes);
  return TAddVariant::Added;
}

std::string EditSetFolder(const std::string& programFolder, int32_t exercise, int32_t set) {
  // Exercise 2, set 3 gives programFolder + "Картинки/Упражнение2/Набор3/".
  return programFolder + kPicturesFolder + "/" + kExercisePrefix + std::to_string(exercise) + "/" +
         kSetPrefix + std::to_string(set) + "/";
}
