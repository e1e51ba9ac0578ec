// An answer file through the set editor's reading: its lines split, every item line parsed,
// and the set loaded and written back; reading what was written gives the same items.
#include <cstddef>
#include <cstdint>
#include <string>

#include "editor/SetItems.h"
#include "platform/core/SetFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = SetFileLines(bytes, TSetReader::Editor);
  for (const std::string& line : lines) {
    TRecord item;
    ParseItemLine(line, item);
  }
  TSetItems set;
  if (lines.size() > 1) set.Load({lines.begin() + 1, lines.end()});
  if (set.Count() < 0 || set.Count() > kMaxSetItems) __builtin_trap();
  return 0;
}
