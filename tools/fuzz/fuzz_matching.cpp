// Answers and variants through the normaliser and both comparisons. The input is split at
// the first NUL byte into an answer and a line of variants.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/Messages.h"
#include "trainer/data/VarVL.h"
#include "trainer/data/WordVL.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TScopedRecordingSink messages;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = input.find('\0');
  const std::string answer = input.substr(0, nul);
  const std::string variants = nul == std::string::npos ? std::string() : input.substr(nul + 1);
  for (int rules = 0; rules < 8; ++rules) NormalizeAnswer(answer, rules & 1, rules & 2, rules & 4);
  std::vector<TRecordN> items(1);
  ParseSetLine("1.jpg, 2.jpg: " + variants, items[0]);
  for (int rules = 0; rules < 8; ++rules) {
    const bool ok = IsAnswerCorrectEx(items, answer, 1, rules & 1, rules & 2, rules & 4);
    if (answer.empty() && ok) __builtin_trap();  // an empty answer never matches
  }
  IsAnswerCorrect(items, answer, 1);
  IsAnswerCorrect(items, answer, 0);
  IsAnswerCorrect(items, answer, 2);
  return 0;
}
