#pragma once
// Lenient answer matching: the typed answer and every accepted variant are brought to a
// normal form by fixed text rules, and the answer is accepted when its form equals one.
// The rules work on the cp1251 letters; texts come and go as UTF-8.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "trainer/data/VarVL.h"

void NormalizeChars(std::string& text);
void NormalizeSpaces(std::string& text);
std::string ExtractWord(const std::string& text, int mode);  // 1 = penultimate, 2 = last
std::string NormalizeAnswer(const std::string& text, bool endRule, bool suffixRule, bool nounOnly);

// The four comparison settings as the administrator frame holds them.
struct TCompareSettings {
  bool RFul = false;    // strict comparison: all three rules off
  bool ROrfo = true;    // lenient comparison
  bool ChEnd = false;   // number rule
  bool ChSuff = false;  // suffix rule
  bool ChPril = true;   // last-word rule
};
using TCompareSettingsSource = std::function<TCompareSettings()>;

// The administrator frame installs a source that reads its controls; an empty function
// puts back the settings' defaults.
void SetCompareSettingsSource(TCompareSettingsSource source);
TCompareSettings CurrentCompareSettings();

// Whether `answer` matches a variant of item `itemNo` (from 1) of `items`, the loaded set.
bool IsAnswerCorrect(const std::vector<TRecordN>& items, const std::string& answer, int32_t itemNo);
bool IsAnswerCorrectEx(const std::vector<TRecordN>& items, const std::string& answer,
                       int32_t itemNo, bool endRule, bool suffixRule, bool nounOnly);
