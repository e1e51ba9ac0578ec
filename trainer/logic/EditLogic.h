#pragma once
// The answers editor without widgets: which stored answer and which item a table row
// stands for, the variants it lists, its table rows, and the appending of a variant to
// the set's answer file. Reads the shared state's ExerciseHeaders, ExerciseAnswers, Items and
// ItemCount.
#include <cstdint>
#include <string>
#include <vector>

#include "trainer/data/FileVL.h"
#include "trainer/data/VarVL.h"

inline constexpr int32_t kMaxItemVariants = 30;

// Complete sets of exercise `exercise` (from 1): none without a header, without a positive
// set size, or with fewer answers than one set.
int32_t EditSetCountOf(const TSharedState& state, int32_t exercise);
int32_t EditSetSizeOf(const TSharedState& state, int32_t exercise);

// The stored answer at place `row` (from 0) of set `set` of `exercise`; null when that
// place holds no answer of the set.
const TAnswerRecord* AnswerAt(const TSharedState& state, int32_t exercise, int32_t set,
                              int32_t row);

// The loaded item `itemNo` (from 1); null when the set is not loaded or the number lies
// outside the loaded items.
const TRecordN* LoadedItem(const TSharedState& state, int32_t itemNo, bool setLoaded);

// The variants the list shows: Variants[1], [2], ... up to and including the first empty
// one, never more than 30.
std::vector<std::string> VariantList(const TRecordN& item);

// The six cells of a table row for a stored answer, its time written with `separator`; the
// last one only with a loaded item.
std::vector<std::string> AnswerRowCells(int32_t number, const TAnswerRecord& answer,
                                        const TRecordN* item, const std::string& separator);

// The number of variants an item line holds (its fields after the two pictures), read with
// the answer file reader's separators.
int32_t LineVariantCount(const std::string& line);

enum class TAddVariant { Added, TooMany };

// Appends ", " + text to item `itemNo`'s line of the answer file `path` (cp1251, CR LF) and
// writes the whole file back atomically. TooMany (file unchanged) when the line would then
// hold more than 30 variants. Throws EInOutError when the file cannot be read or written
// and EError when it has no line for the item; the file is then unchanged.
TAddVariant AppendVariant(const std::string& path, int32_t itemNo, const std::string& text);

// The folder of set `set` of exercise `exercise`, ending with "/".
std::string EditSetFolder(const std::string& programFolder, int32_t exercise, int32_t set);
